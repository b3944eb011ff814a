/*
 * Checks Pointeur and Table_pointeurs, from loading out of a file to cutting, byte reversal,
 * formulas, sorting, listing and markers. Fichier_temporaire supplies real files, while liste,
 * valeurs and message_erreur turn a table or a failure into something easy to compare. Many tests
 * change a pointer through pointeur(i) after ajouter, because ajouter adapts the copy to the
 * table's size. Two tests use random input, one against the formula model and one against the
 * literal matcher correspond.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/error.hpp"
#include "data/fichier.hpp"
#include "modele_evaluateur.hpp"
#include "sortie_test.hpp"
#include "tables/pointeurs.hpp"

namespace {

// A temporary file holding the given bytes, removed at the end.
class Fichier_temporaire {
public:
    explicit Fichier_temporaire(const std::string& octets)
    {
        // mkstemp replaces the six X in chemin_ with a unique name, so the array must be writable
        // and must keep that ending.
        const int fd = mkstemp(chemin_);
        if (fd < 0) throw std::runtime_error("mkstemp");
        if (write(fd, octets.data(), octets.size()) != static_cast<ssize_t>(octets.size()))
            throw std::runtime_error("write");
        // The code under test opens the file by its name, so this descriptor is no longer needed.
        close(fd);
    }
    ~Fichier_temporaire() { std::remove(chemin_); }
    const char* chemin() const { return chemin_; }
    // Reads the file again through its name, so a Fichier that writes to it must be closed first
    // for its bytes to be seen.
    std::string contenu() const
    {
        std::string r;
        if (std::FILE* f = std::fopen(chemin_, "rb")) {
            // c is an int so that the byte FF stays distinct from EOF.
            for (int c; (c = std::fgetc(f)) != EOF;) r += static_cast<char>(c);
            std::fclose(f);
        }
        return r;
    }

private:
    char chemin_[32] = "/tmp/pointeursXXXXXX";
};

std::string liste(const Table_pointeurs& t)
{
    Output_buffer o;
    t.afficher(o);
    return texte_de(o);
}

std::vector<std::uint32_t> valeurs(const Table_pointeurs& t)
{
    std::vector<std::uint32_t> v;
    for (const Pointeur& p : t.pointeurs()) v.push_back(p.valeur);
    return v;
}

// Returns "aucune" when nothing is thrown, so a missing failure shows up as a difference in text.
// Exceptions outside error pass through.
std::string message_erreur(const std::function<void()>& f)
{
    try {
        f();
    } catch (const error& e) {
        return std::string(e.message());
    }
    return "aucune";
}

TEST(Pointeur, CouperEtComparer)
{
    // Keeps the given number of low bytes; a size outside 1 to 4 leaves the value whole.
    EXPECT_EQ(couper(0x12345678, 1), 0x78u);
    EXPECT_EQ(couper(0x12345678, 2), 0x5678u);
    EXPECT_EQ(couper(0x12345678, 3), 0x345678u);
    EXPECT_EQ(couper(0x12345678, 4), 0x12345678u);
    EXPECT_EQ(couper(0x12345678, 0), 0x12345678u);
    EXPECT_EQ(couper(0x12345678, 9), 0x12345678u);

    // The constructor cuts the value to two bytes, and both comparisons cut their argument in the
    // same way. 0xFF5678 is therefore equal to it, and 0x10000 becomes 0, which the pointer does
    // not precede.
    const Pointeur p(7, 0x15678, 2);
    EXPECT_EQ(p.valeur, 0x5678u);
    EXPECT_EQ(p.numero, 7u);
    EXPECT_EQ(p.taille, 2);
    EXPECT_TRUE(p.est_a(0x5678));
    EXPECT_TRUE(p.est_a(0xFF5678));
    EXPECT_FALSE(p.est_a(0x5679));
    EXPECT_TRUE(p.est_avant(0x15679));
    EXPECT_FALSE(p.est_avant(0x15678));
    EXPECT_FALSE(p.est_avant(0x10000));

    const Pointeur vide;
    EXPECT_EQ(vide.valeur, 0u);
    EXPECT_EQ(vide.numero, 0u);
}

TEST(Pointeur, Ecrire)
{
    Fichier_temporaire tmp("");
    {
        // The block closes the file before contenu reads it back.
        Fichier f(tmp.chemin(), "wb");
        Pointeur p;
        // Set directly, the value is not cut until ecrire writes its low bytes, highest first: 34,
        // then 23 34, then 12 23 34.
        p.valeur = 0x1122334;
        for (std::int32_t taille : {1, 2, 3, 4}) {
            p.taille = taille;
            p.ecrire(f);
        }
        // 300 is 0x12C, so one byte writes 2C.
        p.valeur = 300;
        p.taille = 1;
        p.ecrire(f);
        // A refused size must write nothing either, which the comparison of the whole content
        // confirms.
        for (std::int32_t taille : {0, 5, -1}) {
            p.taille = taille;
            EXPECT_EQ(message_erreur([&] { p.ecrire(f); }),
                      "Taille de pointeur invalide (" + std::to_string(taille) + ")");
        }
    }
    EXPECT_EQ(tmp.contenu(), "\x34"
                             "\x23\x34"
                             "\x12\x23\x34"
                             "\x01\x12\x23\x34"
                             "\x2C");
}

TEST(TablePointeurs, ChargerEtInverser)
{
    Fichier_temporaire tmp("\x12\x34\x56\x78\x9A\xBC\xDE\xF0");
    Fichier f(tmp.chemin(), "rb");
    // Moves away from the start to show that charger puts the reading position back where it found
    // it.
    f.seek(5, 0);
    Table_pointeurs t;
    t.charger(f, 0, 2, 2);
    EXPECT_EQ(f.tell(), 5);
    EXPECT_EQ(t.taille_pt(), 2);
    ASSERT_EQ(t.nb_pt(), 2u);
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{0x1234, 0x5678}));
    EXPECT_EQ(t.pointeur(0).numero, 1u);
    EXPECT_EQ(t.pointeur(1).numero, 2u);
    t.inverser();
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{0x3412, 0x7856}));

    // A second load appends with numbers from 1 again.
    t.charger(f, 1, 2, 3);
    // Three-byte pointers read from offset 1 take 34 56 78 and then 9A BC DE, and join the two
    // already there.
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{0x3412, 0x7856, 0x345678, 0x9ABCDE}));
    EXPECT_EQ(t.pointeur(3).numero, 2u);
    EXPECT_EQ(t.pointeur(3).taille, 3);
    EXPECT_EQ(t.taille_pt(), 3);
    // The earlier pointers keep their size.
    EXPECT_EQ(t.pointeur(0).taille, 2);
}

TEST(TablePointeurs, ChargerRefuse)
{
    Fichier_temporaire tmp("\x12\x34\x56\x78");
    Fichier f(tmp.chemin(), "rb");
    f.seek(1, 0);
    Table_pointeurs t;
    // One pointer already present shows that a refused load neither adds nor removes anything.
    t.ajouter(Pointeur(9, 9, 4));

    struct Cas {
        std::int32_t offset, nombre, taille;
        std::string message;
        // Size of the table after the refusal. A bad size or count leaves the 4 in place, but once
        // those pass the new size is kept even if the load then fails: three pointers of 2 bytes
        // exceed the 4 bytes of the file, and the table stays at 2. In the row with 0x7FFFFFFF
        // pointers, the 8589934588 bytes asked for do not fit in 32 bits.
        std::int32_t taille_pt;
    } cas[] = {
        {0, 1, 0, "Taille de pointeur invalide (0)", 4},
        {0, 1, 5, "Taille de pointeur invalide (5)", 4},
        {0, -1, 2, "Nombre de pointeurs invalide (-1)", 4},
        {0, 3, 2, std::string("Les pointeurs demandés dépassent la fin du fichier \"") + tmp.chemin() + "\"", 2},
        {3, 1, 2, std::string("Les pointeurs demandés dépassent la fin du fichier \"") + tmp.chemin() + "\"", 2},
        {0, 0x7FFFFFFF, 4, std::string("Les pointeurs demandés dépassent la fin du fichier \"") + tmp.chemin() + "\"", 4},
        {5, 1, 1, std::string("fseek_error : Impossible d'atteindre la position demandée dans le fichier \"") + tmp.chemin() + "\"", 1},
        {-1, 1, 3, std::string("fseek_error : Impossible d'atteindre la position demandée dans le fichier \"") + tmp.chemin() + "\"", 3},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(message_erreur([&] { t.charger(f, c.offset, c.nombre, c.taille); }), c.message);
        EXPECT_EQ(t.nb_pt(), 1u);
        EXPECT_EQ(t.taille_pt(), c.taille_pt);
        EXPECT_EQ(f.tell(), 1);
    }
    // Exactly up to the end, and no pointer at all, are fine.
    t.charger(f, 2, 1, 2);
    t.charger(f, 4, 0, 2);
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{9, 0x5678}));
}

TEST(TablePointeurs, TaillesEtAjout)
{
    Table_pointeurs t;
    EXPECT_EQ(t.taille_pt(), 4);
    EXPECT_EQ(t.lire_format(), "<PT%d>\n");
    t.fixer_taille_pt(2);
    const Pointeur p(1, 0x15678, 4);
    // The table takes a copy cut to its own size, 0x15678 becoming 0x5678, and leaves the caller's
    // pointer as it was.
    t.ajouter(p);
    EXPECT_EQ(t.pointeur(0).valeur, 0x5678u);
    EXPECT_EQ(t.pointeur(0).taille, 2);
    EXPECT_EQ(p.valeur, 0x15678u);
    EXPECT_EQ(p.taille, 4);

    // Same size: copied as it is, even a value wider than the size.
    Pointeur large;
    large.valeur = 0xABCDEF;
    large.taille = 2;
    large.numero = 2;
    t.ajouter(large);
    EXPECT_EQ(t.pointeur(1).valeur, 0xABCDEFu);

    // Changing the size cuts the pointers already stored: 0x5678 becomes 0x78 and 0xABCDEF becomes
    // 0xEF.
    t.fixer_taille_pt(1);
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{0x78, 0xEF}));
    EXPECT_EQ(t.pointeur(1).taille, 1);
    EXPECT_EQ(message_erreur([&] { t.fixer_taille_pt(0); }), "Taille de pointeur invalide (0)");
    EXPECT_EQ(t.taille_pt(), 1);

    EXPECT_EQ(message_erreur([&] { t.retirer(2); }), "Index invalide (2)");
    EXPECT_EQ(message_erreur([&] { t.retirer(-1); }), "Index invalide (-1)");
    // Takes a position, not the pointer's number: position 0 holds 0x78.
    t.retirer(0);
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{0xEF}));
    t.fixer_format("[%d]");
    // Emptying drops the pointers but keeps the format and the size.
    t.vider();
    EXPECT_EQ(t.nb_pt(), 0u);
    EXPECT_EQ(t.lire_format(), "[%d]");
    EXPECT_EQ(t.taille_pt(), 1);
}

TEST(TablePointeurs, Inverser)
{
    Table_pointeurs t;
    for (std::int32_t taille : {4, 3, 2, 1, 0, 7}) {
        Pointeur p;
        p.valeur = 0x12345678;
        p.taille = taille;
        p.numero = static_cast<std::uint32_t>(taille);
        t.ajouter(p);
        t.pointeur(t.nb_pt() - 1).taille = taille;  // each keeps its own size
    }
    // Reverses the low bytes covered by each size and leaves those above: with size 3, 0x12345678
    // becomes 0x12785634. Sizes 0, 1 and 7 change nothing.
    t.inverser();
    EXPECT_EQ(valeurs(t),
              (std::vector<std::uint32_t>{0x78563412, 0x12785634, 0x12347856, 0x12345678, 0x12345678, 0x12345678}));
    t.inverser(1);
    EXPECT_EQ(t.pointeur(1).valeur, 0x12345678u);
    EXPECT_EQ(t.pointeur(0).valeur, 0x78563412u);
    // Both bounds are included, so pointers 0, 1 and 2 are reversed again and the first and third
    // return to 0x12345678.
    t.inverser(0, 2);
    EXPECT_EQ(valeurs(t),
              (std::vector<std::uint32_t>{0x12345678, 0x12785634, 0x12345678, 0x12345678, 0x12345678, 0x12345678}));
    // The third number is the index named in the message. A first index of -1 is accepted only
    // when the last is left at -1 too, and -2 is refused in either case.
    for (auto [premier, dernier, faux] : {std::tuple{6, -1, 6}, {-1, 2, -1}, {0, 6, 6}, {-2, -1, -2}}) {
        EXPECT_EQ(message_erreur([&] { t.inverser(premier, dernier); }), "Index invalide (" + std::to_string(faux) + ")");
    }
    EXPECT_EQ(t.pointeur(1).valeur, 0x12785634u);
}

TEST(TablePointeurs, Calculer)
{
    Table_pointeurs t;
    t.fixer_taille_pt(2);
    t.ajouter(Pointeur(1, 0x9000, 2));
    t.ajouter(Pointeur(2, 0x7000, 2));
    Output_buffer o;
    // The two -1 stand for the whole table. 0x9000 becomes 0x1000, while 0x7000 would go below
    // zero: it keeps its value, and the message gives its number and then its position.
    t.calculer("X-$8000", -1, -1, o);
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{0x1000, 0x7000}));
    EXPECT_EQ(texte_de(o), "Pointeur 2 (indice 1) : math_error : Le résultat va être négatif, calcul arrêté.\n");

    // One pointer computed, every pointer cut and sized.
    t.pointeur(0).valeur = 0x123456;
    t.pointeur(0).taille = 4;
    t.pointeur(1).valeur = 0xABCDEF;
    t.pointeur(1).taille = 3;
    Output_buffer o2;
    // The formula sees the value before the cut: 0xABCDEF + 0x10 is 0xABCDFF, then two bytes leave
    // 0xCDFF. Pointer 0 is outside the range and is merely cut to 0x3456.
    t.calculer("X+$10", 1, -1, o2);
    EXPECT_EQ(texte_de(o2), "");
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{0x3456, 0xCDFF}));
    EXPECT_EQ(t.pointeur(0).taille, 2);
    EXPECT_EQ(t.pointeur(1).taille, 2);

    Output_buffer o3;
    // A malformed formula does not throw here but gives one message for each pointer in the range.
    t.calculer("(X", -1, -1, o3);
    EXPECT_EQ(texte_de(o3),
              "Pointeur 1 (indice 0) : math_error : Erreur, il y a une erreur dans les paranthèses\n"
              "Pointeur 2 (indice 1) : math_error : Erreur, il y a une erreur dans les paranthèses\n");

    // A bad range changes nothing, not even the cut.
    t.pointeur(0).valeur = 0x123456;
    Output_buffer o4;
    EXPECT_EQ(message_erreur([&] { t.calculer("X", 0, 2, o4); }), "Index invalide (2)");
    EXPECT_EQ(message_erreur([&] { t.calculer("X", -1, 0, o4); }), "Index invalide (-1)");
    EXPECT_EQ(t.pointeur(0).valeur, 0x123456u);
    // A last position before the first is an empty range: only the cut.
    t.calculer("X+1", 1, 0, o4);
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{0x3456, 0xCDFF}));
    EXPECT_EQ(texte_de(o4), "");
}

TEST(TablePointeurs, CalculerContreLeModele)
{
    std::mt19937 alea(99);
    const char* const formules[] = {"X-$8000",     "X+$8000",  "(X-$100)*2", "X/3-X%7", "X%0",
                                    "X-X/2-X/2-1", "$10000-X", "X*X",        "(X+1",    "X-(X-1)"};
    for (int tour = 0; tour < 200; ++tour) {
        const std::int32_t taille = 1 + static_cast<std::int32_t>(alea() % 4);
        Table_pointeurs t;
        t.fixer_taille_pt(taille);
        std::vector<Pointeur> avant;
        const int n = 1 + static_cast<int>(alea() % 12);
        for (int i = 0; i < n; ++i) {
            Pointeur p;
            p.numero = alea() % 50;
            p.valeur = alea() % 3 ? alea() % 0x20000 : alea();
            p.taille = 1 + static_cast<std::int32_t>(alea() % 4);
            t.ajouter(p);
            // Puts back the uncut value and the pointer's own size, which ajouter may have
            // changed, so calculer receives values wider than the table's size.
            t.pointeur(t.nb_pt() - 1) = p;
            avant.push_back(p);
        }
        const std::string f = formules[alea() % 10];
        std::int32_t premier = -1, dernier = -1;
        // Half the rounds cover the whole table, a quarter a single pointer and a quarter a range
        // that ends at most on the last one.
        if (alea() % 2) {
            premier = static_cast<std::int32_t>(alea() % n);
            if (alea() % 2) dernier = premier + static_cast<std::int32_t>(alea() % (n - premier));
        }
        const std::size_t debut = premier < 0 ? 0 : premier;
        // Turns the arguments into a half-open range: without a last index the range holds one
        // pointer, otherwise the last index is included.
        const std::size_t fin = premier < 0 ? n : (dernier < 0 ? premier + 1 : dernier + 1);

        std::string messages;
        for (std::size_t p = debut; p < fin; ++p) {
            // X is the stored value before the cut, read as signed. On failure the value is kept
            // and only the message is recorded, in order of position.
            const modele::Resultat r = modele::evaluer(f, static_cast<std::int32_t>(avant[p].valeur));
            if (r.ok)
                avant[p].valeur = static_cast<std::uint32_t>(r.valeur);
            else
                messages += "Pointeur " + std::to_string(avant[p].numero) + " (indice " + std::to_string(p) +
                            ") : " + r.message + "\n";
        }
        Output_buffer o;
        t.calculer(f, premier, dernier, o);
        EXPECT_EQ(texte_de(o), messages) << f;
        for (int i = 0; i < n; ++i) {
            // The cut applies to the whole table, including the pointers outside the range.
            EXPECT_EQ(t.pointeur(i).valeur, couper(avant[i].valeur, taille)) << f << " " << i;
            EXPECT_EQ(t.pointeur(i).taille, taille);
        }
    }
}

TEST(TablePointeurs, TriEtListe)
{
    Table_pointeurs t;
    const std::uint32_t nums[] = {3, 0x80000000u, 1, 2};
    const std::uint32_t vals[] = {0x1A, 5, 0xFFFFFFFFu, 0x80000000u};
    for (int i = 0; i < 4; ++i) t.ajouter(Pointeur(nums[i], vals[i], 4));
    // Numbers sort as unsigned, so 0x80000000 comes last, although the listing prints it as
    // -2147483648. Values sort as unsigned too.
    t.trier_num();
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{0xFFFFFFFF, 0x80000000, 0x1A, 5}));
    t.trier_val();
    EXPECT_EQ(valeurs(t), (std::vector<std::uint32_t>{5, 0x1A, 0x80000000, 0xFFFFFFFF}));
    EXPECT_EQ(liste(t), "Numéro\tValeur\n-2147483648\t00000005\n3\t0000001A\n2\t80000000\n1\tFFFFFFFF\n");

    Table_pointeurs u;
    u.fixer_taille_pt(2);
    u.ajouter(Pointeur(3, 0x1A, 2));
    u.fixer_taille_pt(1);
    u.ajouter(Pointeur(4, 0x7, 1));
    Pointeur p(5, 0xABC, 3);
    u.ajouter(p);
    u.pointeur(2) = p;
    Pointeur bizarre;
    bizarre.numero = 6;
    bizarre.valeur = 0x1F;
    bizarre.taille = 9;
    u.ajouter(bizarre);
    u.pointeur(3) = bizarre;
    // Each value is padded to two digits per byte of its own size, so 0xABC on 3 bytes prints as
    // 000ABC. A size of 9 falls back to eight digits.
    EXPECT_EQ(liste(u), "Numéro\tValeur\n3\t1A\n4\t07\n5\t000ABC\n6\t0000001F\n");
}

TEST(TablePointeurs, LireMarque)
{
    // The whole text must match and the number comes from the last "%d"; -1 means no match or no
    // "%d". Each run takes as many digits as it can and gives some back if needed: "%d%d" splits
    // 1234 into 123 and 4, and "%d0" reads 12 in 120. A run holds 1 to 50 digits, and a "%" not
    // followed by d stands for itself.
    struct Cas {
        const char* format;
        std::string texte;
        std::int32_t numero;
    } cas[] = {
        {"<PT%d>\n", "<PT0012>\n", 12},
        {"<PT%d>\n", "<PT0012>", -1},
        {"<PT%d>\n", "<PT12>\nx", -1},
        {"<PT%d>\n", "<PT>\n", -1},
        {"<PT%d>\n", "<PT1a>\n", -1},
        {"<PT%d>\n", "<pt12>\n", -1},
        {"<PT%d>\n", "", -1},
        {"[%d]", "[7]", 7},
        {"[%d]", "[]", -1},
        {"[%d]", "[-7]", -1},
        {"[%d]", "[" + std::string(51, '1') + "]", -1},
        {"[%d]", "[" + std::string(49, '0') + "9]", 9},
        {"sans", "sans", -1},
        {"", "", -1},
        {"%d", "0", 0},
        {"%d", "4294967298", 2},
        {"100%%d", "100%5", 5},
        {"%x%d", "%x3", 3},
        {"a%", "a%", -1},
        {"%d-%d", "12-34", 34},
        {"%d%d", "1234", 4},
        {"%d0", "120", 12},
        {"%d0%d", "10203", 3},
        {"%d0%d", "1003", 3},
        {"<%d>", "<" + std::string(1, '\0') + ">", -1},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(lire_marque(c.format, c.texte), c.numero) << c.format << " / " << c.texte;
    }
    // Fifty digits wrap like lire_valeur.
    std::uint32_t v = 0;
    // Unsigned arithmetic wraps modulo 2^32, which gives the expected value of fifty digits
    // without overflow.
    for (int i = 0; i < 50; ++i) v = v * 10 + 1;
    EXPECT_EQ(lire_marque("[%d]", "[" + std::string(50, '1') + "]"), static_cast<std::int32_t>(v));

    Table_pointeurs t;
    EXPECT_EQ(t.lire_marque("<PT0001>\n"), 1);
    t.fixer_format("[%d]");
    EXPECT_EQ(t.lire_marque("[7]"), 7);
    EXPECT_EQ(t.lire_marque("<PT0001>\n"), -1);

    // Many "%d" do not blow up.
    std::string format, texte;
    for (int i = 0; i < 300; ++i) {
        format += "%d";
        texte += "12";
    }
    // The 600 digits are shared out greedily: six runs take 50, one takes 7 and the other 293 take
    // 1, so the last is "2". With the final x nothing matches, and trying the splits one by one
    // would take exponential time.
    EXPECT_EQ(lire_marque(format, texte), 2);
    EXPECT_EQ(lire_marque(format + "x", texte), -1);
}

// A literal matcher: backtracking, each "%d" trying its longest run first;
// the number is the run of the last "%d" on the first match found.
bool correspond(const std::string& f, std::size_t i, const std::string& t, std::size_t j, std::string& dernier)
{
    // The end of the format is a match only if the text ends there too.
    if (i == f.size()) return j == t.size();
    if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 'd') {
        std::size_t n = 0;
        while (n < 50 && j + n < t.size() && std::isdigit(static_cast<unsigned char>(t[j + n]))) ++n;
        for (; n >= 1; --n) {
            // Receives the number found by a later "%d". It stays empty if there is none, without
            // ambiguity since a run has at least one digit; then this run is the last.
            std::string plus_loin;
            if (correspond(f, i + 2, t, j + n, plus_loin)) {
                dernier = plus_loin.empty() ? t.substr(j, n) : plus_loin;
                return true;
            }
        }
        return false;
    }
    return j < t.size() && t[j] == f[i] && correspond(f, i + 1, t, j + 1, dernier);
}

TEST(TablePointeurs, LireMarqueContreUnFiltreLitteral)
{
    std::mt19937 alea(5);
    const char signes[] = "%d01<>";
    int marques = 0;
    for (int essai = 0; essai < 100000; ++essai) {
        std::string f, t;
        for (unsigned n = alea() % 7; n > 0; --n) f += signes[alea() % 6];
        // Makes sure that about half of the formats hold a "%d". With at most 8 characters, the
        // backtracking in correspond stays cheap.
        if (alea() % 2) f.insert(alea() % (f.size() + 1), "%d");
        // Texts near the format: its literal characters with runs of digits.
        for (std::size_t i = 0; i < f.size(); ++i) {
            // Seven times in eight a "%d" becomes 0 to 3 digits, and no digit makes the text fail
            // to match. Otherwise the "%" is treated as a plain character.
            if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 'd' && alea() % 8) {
                for (unsigned n = alea() % 4; n > 0; --n) t += static_cast<char>('0' + alea() % 3);
                ++i;
            } else if (alea() % 10) {
                t += f[i];
            } else {
                t += signes[alea() % 6];
            }
        }
        std::string dernier;
        std::int32_t attendu = -1;
        std::size_t nb_d = 0;
        // Skips the d after counting, which cuts the format from left to right as correspond does.
        for (std::size_t i = 0; i + 1 < f.size(); ++i)
            if (f[i] == '%' && f[i + 1] == 'd') ++nb_d, ++i;
        // Without a "%d" the answer stays -1 even if the text equals the format; dernier would be
        // empty and std::stoi would throw.
        if (nb_d > 0 && correspond(f, 0, t, 0, dernier)) attendu = std::stoi(dernier);
        marques += attendu >= 0;
        ASSERT_EQ(lire_marque(f, t), attendu) << "format \"" << f << "\" texte \"" << t << "\"";
    }
    // Makes sure that matches are frequent enough, because two sides that both answer -1 prove
    // little.
    EXPECT_GT(marques, 10000);
}

}  // namespace
