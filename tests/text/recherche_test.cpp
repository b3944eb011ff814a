/*
 * Checks three searches in a ROM file: a word by the distances between its letters, a word by its
 * pattern of repeated letters, and pointers to given offsets through a formula. Small tables of
 * cases fix the results, the printed lines and the refusals. Slow, direct versions of the searches
 * are written here as references, and the random tests compare both on generated ROMs. Findings
 * are turned into short strings or lines first, so that a failed comparison can be read. Random
 * generators have fixed seeds, so a failing trial can be run again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/error.hpp"
#include "data/rapport.hpp"
#include "tables/evaluateur.hpp"
#include "tests/support.hpp"
#include "text/recherche.hpp"

namespace {

// The messages of a search, in a buffer that also serves as its report.
struct Messages : Output_buffer {
    // The base buffer is built before this member, so the report can be bound to it; the
    // conversion below lets a test pass the object itself where a report is wanted.
    Rapport rapport{*this};
    operator Rapport&() { return rapport; }
};

using Codes = std::vector<std::pair<std::string, std::uint32_t>>;

// The file name is always the same, so a new call replaces the ROM of the one before. A test must
// finish searching one ROM before it asks for the next.
std::string rom_de(const Octets_bruts& octets)
{
    const std::string chemin = chemin_test("jeu.rom");
    ecrire(chemin, octets);
    return chemin;
}

// "offset: L=code ..." for each finding, to compare at a glance.
std::vector<std::string> resume(const std::vector<Trouvaille>& t)
{
    std::vector<std::string> r;
    for (const Trouvaille& x : t) {
        std::string s = std::to_string(x.offset) + ":";
        // Codes are kept in the order the search returned them, so the comparisons check that
        // order too.
        for (const auto& c : x.codes) s += " " + c.first + "=" + std::to_string(c.second);
        r.push_back(s);
    }
    return r;
}

Options_mot options(int taille = 1, bool petit = false, bool casse = false)
{
    Options_mot o;
    o.taille = taille;
    o.petit_boutiste = petit;
    o.casse = casse;
    return o;
}

// ---- Literal references: every offset, every letter, as the rules say ----

struct Car {
    int serie;  // 0 A-Z, 1 a-z, 2 0-9, -1 any code
    // The distance from the first character of the series: 'e' has rank 4, '9' has rank 9.
    int rang;
    char lettre;
};

// Splits a word into the characters the reference searches compare. A character that is not an
// ASCII letter or digit keeps series -1 and stands for any code.
std::vector<Car> cars(const std::string& mot, bool casse)
{
    std::vector<Car> r;
    int serie_casse = -1;
    for (std::size_t i = 0; i < mot.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(mot[i]);
        Car k{-1, 0, static_cast<char>(c)};
        if (std::isupper(c)) k = {0, c - 'A', static_cast<char>(c)};
        if (std::islower(c)) k = {1, c - 'a', static_cast<char>(c)};
        if (std::isdigit(c)) k = {2, c - '0', static_cast<char>(c)};
        // When case is ignored, letters take the series of the first letter met, so "Hello" is
        // read wholly in A-Z and its codes are listed as H, E, L, O. Digits keep their own series.
        if (casse && k.serie >= 0 && k.serie < 2) {
            if (serie_casse < 0) serie_casse = k.serie;
            k.serie = serie_casse;
        }
        // A UTF-8 character takes one code in the ROM, so its continuation bytes are skipped:
        // "h\xC3\xA9llo" has five entries, not six.
        if (c >= 0xC0)
            while (i + 1 < mot.size() && (static_cast<unsigned char>(mot[i + 1]) & 0xC0) == 0x80) ++i;
        r.push_back(k);
    }
    return r;
}

// Reads the code of character i when the word starts at byte p. The step is the code size, while p
// moves by single bytes, so two-byte codes may start at odd offsets.
std::uint32_t code_a(const Octets_bruts& rom, std::size_t p, std::size_t i, const Options_mot& o)
{
    if (o.taille == 1) return rom[p + i];
    const std::uint8_t a = rom[p + 2 * i], b = rom[p + 2 * i + 1];
    return o.petit_boutiste ? a | (b << 8) : (a << 8) | b;
}

// For each offset, computes the code that the first character of each series would have, and keeps
// the offset when the letters of a series agree on it. With the bytes 87 84 8B 8B 8E, "hello"
// gives 0x87 - 7 = 0x84 - 4 = 128 for 'a'. Series are independent of one another, so the distance
// between A-Z and a-z does not matter.
std::vector<std::string> relatif_literal(const Octets_bruts& rom, const std::string& mot, const Options_mot& o)
{
    const std::vector<Car> m = cars(mot, o.casse);
    const long plus_grand = o.taille == 1 ? 255 : 65535;
    const int tailles[3] = {26, 26, 10};
    const char premieres[3] = {'A', 'a', '0'};
    std::vector<std::string> r;
    // The bound is written as a sum because the sizes are unsigned: subtracting a word longer than
    // the ROM would wrap to a huge limit.
    for (std::size_t p = 0; p + m.size() * o.taille <= rom.size(); ++p) {
        bool ok = true;
        long base[3];
        bool presente[3] = {false, false, false};
        for (int s = 0; s < 3 && ok; ++s)
            for (std::size_t i = 0; i < m.size() && ok; ++i) {
                if (m[i].serie != s) continue;
                const long b = static_cast<long>(code_a(rom, p, i, o)) - m[i].rang;
                if (!presente[s]) {
                    presente[s] = true;
                    base[s] = b;
                    // The whole series must fit in the code range, not just the letters of the
                    // word. With one-byte codes 'a' at 230 puts 'z' at 255 and passes, while 240
                    // would put it at 265 and is refused.
                    ok = b >= 0 && b + tailles[s] - 1 <= plus_grand;
                } else {
                    ok = b == base[s];
                }
            }
        if (!ok) continue;
        std::string t = std::to_string(p) + ":";
        // The first code of each series present comes first, then the distinct letters in word
        // order.
        for (int s = 0; s < 3; ++s)
            if (presente[s]) t += " " + std::string(1, premieres[s]) + "=" + std::to_string(base[s]);
        std::set<std::pair<int, int>> vues;
        // Rank 0 is left out because that letter was already listed as the start of its series.
        for (const Car& c : m)
            if (c.serie >= 0 && c.rang != 0 && vues.insert({c.serie, c.rang}).second)
                t += " " + std::string(1, static_cast<char>(premieres[c.serie] + c.rang)) + "=" +
                     std::to_string(base[c.serie] + c.rang);
        r.push_back(t);
    }
    return r;
}

// Compares each pair of letters: the codes must be equal exactly when the letters are. "anna"
// therefore rejects 10 10 10 10, where a and n would share a code. Wildcards take no part, so
// their code may equal that of a letter.
std::vector<std::string> motif_literal(const Octets_bruts& rom, const std::string& mot, const Options_mot& o)
{
    const std::vector<Car> m = cars(mot, o.casse);
    std::vector<std::string> r;
    for (std::size_t p = 0; p + m.size() * o.taille <= rom.size(); ++p) {
        bool ok = true;
        for (std::size_t i = 0; i < m.size() && ok; ++i)
            for (std::size_t j = 0; j < m.size() && ok; ++j) {
                if (m[i].serie < 0 || m[j].serie < 0) continue;
                const bool meme = m[i].serie == m[j].serie && m[i].rang == m[j].rang;
                ok = meme == (code_a(rom, p, i, o) == code_a(rom, p, j, o));
            }
        if (!ok) continue;
        std::string t = std::to_string(p) + ":";
        std::set<std::pair<int, int>> vues;
        for (std::size_t i = 0; i < m.size(); ++i)
            if (m[i].serie >= 0 && vues.insert({m[i].serie, m[i].rang}).second)
                t += " " + std::string(1, m[i].lettre) + "=" + std::to_string(code_a(rom, p, i, o));
        r.push_back(t);
    }
    return r;
}

// ---- Relative search ----

struct Cas_mot {
    const char* nom;
    Octets_bruts rom;
    const char* mot;
    Options_mot options;
    std::vector<std::string> attendu;
};

// The expected strings show offsets and codes in decimal while the ROM bytes are in hexadecimal.
// Matches may overlap: 01 02 03 04 holds "ab" at offsets 0, 1 and 2.
TEST(Recherche, Relative)
{
    const Cas_mot cas[] = {
        {"alphabet a 0x80", {0x00, 0x87, 0x84, 0x8B, 0x8B, 0x8E, 0x00}, "hello", options(), {"1: a=128 h=135 e=132 l=139 o=142"}},
        {"deux series, ecarts inconnus entre elles", {0x27, 0x44, 0x4B, 0x4B, 0x4E}, "Hello", options(),
         {"0: A=32 a=64 H=39 e=68 l=75 o=78"}},
        {"joker: un code quelconque", {0x87, 0xFF, 0x8B, 0x8B, 0x8E}, "h.llo", options(), {"0: a=128 h=135 l=139 o=142"}},
        {"joker UTF-8: un seul code", {0x87, 0x01, 0x8B, 0x8B, 0x8E}, "h\xC3\xA9llo", options(),
         {"0: a=128 h=135 l=139 o=142"}},
        {"chiffres", {0x31, 0x39, 0x39, 0x30}, "1990", options(), {"0: 0=48 1=49 9=57"}},
        {"premiere lettre sous 0: rien", {0x01, 0x02}, "yz", options(), {}},
        {"z au-dela du plus grand code: rien", {0xF0, 0xF1}, "ab", options(), {}},
        {"z sur le plus grand code", {0xE6, 0xE7}, "ab", options(), {"0: a=230 b=231"}},
        {"casse ignoree: une seule serie", {0x07, 0x04, 0x0B, 0x0B, 0x0E}, "Hello", options(1, false, true),
         {"0: A=0 H=7 E=4 L=11 O=14"}},
        {"sans casse: H seul dans sa serie", {0x07, 0x04, 0x0B, 0x0B, 0x0E}, "Hello", options(),
         {"0: A=0 a=0 H=7 e=4 l=11 o=14"}},
        {"sans casse: ecart faux dans a-z", {0x07, 0x05, 0x0B, 0x0B, 0x0E}, "Hello", options(), {}},
        {"deux octets, gros-boutiste", {0x00, 0x81, 0x47, 0x81, 0x48, 0x81, 0x49}, "abc", options(2),
         {"1: a=33095 b=33096 c=33097"}},
        {"deux octets, petit-boutiste", {0x47, 0x81, 0x48, 0x81, 0x49, 0x81}, "abc", options(2, true),
         {"0: a=33095 b=33096 c=33097"}},
        {"recouvrements", {0x01, 0x02, 0x03, 0x04}, "ab", options(), {"0: a=1 b=2", "1: a=2 b=3", "2: a=3 b=4"}},
    };
    for (const Cas_mot& c : cas) {
        Messages m;
        EXPECT_EQ(resume(chercher_relatif(rom_de(c.rom).c_str(), c.mot, c.options, m)), c.attendu) << c.nom;
    }
}

TEST(Recherche, LignesAffichees)
{
    const std::string rom = rom_de({0x00, 0x27, 0x44, 0x4B, 0x4B, 0x4E});
    Messages m;
    chercher_relatif(rom.c_str(), "Hello", options(), m);
    // The relative search prints only the start of each series, here 0x27 - 7 = $20 and 0x44 - 4 =
    // $40, although the returned findings also hold the letters of the word.
    EXPECT_EQ(texte_de(m), "Recherche de \"Hello\" dans le fichier '" + rom +
                               "'...\nTrouvé à $1 : A=$20 a=$40\nRecherche terminée : 1 résultats !\n\n");
    Messages m2;
    const std::string rom2 = rom_de({0x10, 0x00, 0x20, 0x01, 0x20, 0x01, 0x10, 0x00});
    chercher_motif(rom2.c_str(), "anna", options(2), m2);
    // The pattern search has no series to deduce, so it prints the code of each distinct letter,
    // read here as two big-endian bytes.
    EXPECT_EQ(texte_de(m2), "Recherche de \"anna\" dans le fichier '" + rom2 +
                                "'...\nTrouvé à $0 : a=$1000 n=$2001\nRecherche terminée : 1 résultats !\n\n");
}

TEST(Recherche, Motif)
{
    const Cas_mot cas[] = {
        {"lettres egales, codes egaux", {0x09, 0x10, 0x22, 0x22, 0x10}, "anna", options(), {"1: a=16 n=34"}},
        {"lettres differentes, codes differents", {0x10, 0x10, 0x10, 0x10}, "anna", options(), {}},
        {"A et a sont deux lettres", {0x10, 0x22, 0x22, 0x10}, "Anna", options(), {}},
        {"A et a, casse ignoree", {0x10, 0x22, 0x22, 0x10}, "Anna", options(1, false, true), {"0: A=16 n=34"}},
        {"joker", {0x10, 0x22, 0x10, 0x10, 0x22}, "ab?ab", options(), {"0: a=16 b=34"}},
        {"deux octets", {0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x01, 0x00}, "otto", options(2, true), {"0: o=1 t=2"}},
    };
    for (const Cas_mot& c : cas) {
        Messages m;
        EXPECT_EQ(resume(chercher_motif(rom_de(c.rom).c_str(), c.mot, c.options, m)), c.attendu) << c.nom;
    }
}

// Words and options that cannot give a useful search are refused with an exception. The relative
// search needs two letters in one series, since a single letter fits nearly anywhere: "Ab1" has
// one in each of three. The pattern search needs four letters with a repeat, and the wildcards of
// "a..a" do not count towards the four.
TEST(Recherche, MotsRefuses)
{
    struct Cas {
        bool relatif;
        const char* mot;
        Options_mot options;
        const char* message;
    } cas[] = {
        {true, "", options(), "Le mot est vide"},
        {true, "?? \xC3\xA9", options(), "Le mot ne contient aucune lettre : a-z, A-Z et 0-9 seuls sont cherchés"},
        {true, "Ab1", options(), "Le mot doit avoir au moins deux lettres d'une même série"},
        {true, "abc", options(3), "La taille des codes doit être 1 ou 2 (3)"},
        {false, "abc", options(), "Le mot doit avoir au moins 4 lettres, dont une répétée"},
        {false, "abcd", options(), "Le mot doit avoir au moins 4 lettres, dont une répétée"},
        {false, "a..a", options(), "Le mot doit avoir au moins 4 lettres, dont une répétée"},
        {false, "....", options(), "Le mot ne contient aucune lettre : a-z, A-Z et 0-9 seuls sont cherchés"},
    };
    const std::string rom = rom_de({1, 2, 3});
    for (const Cas& c : cas) {
        Messages m;
        EXPECT_EQ(texte_exception<error>([&] {
                      if (c.relatif) chercher_relatif(rom.c_str(), c.mot, c.options, m);
                      else chercher_motif(rom.c_str(), c.mot, c.options, m);
                  }),
                  c.message)
            << c.mot;
        // The checks must run before the opening line is printed, so a refused call leaves the
        // buffer empty.
        EXPECT_EQ(texte_de(m), "") << "nothing printed before the refusal: " << c.mot;
    }
}

TEST(Recherche, RomAbsente)
{
    Messages m;
    const std::string rom = chemin_test("absente.rom");
    // Unlike a bad word, a file that cannot be opened does not throw: the result is empty, the
    // report is marked as failed, and the closing line with the number of results is not printed.
    EXPECT_TRUE(chercher_relatif(rom.c_str(), "abc", options(), m).empty());
    EXPECT_TRUE(m.rapport.echec());
    EXPECT_EQ(texte_de(m), "Recherche de \"abc\" dans le fichier '" + rom +
                               "'...\nfopen_error : Impossible d'ouvrir le fichier \"" + rom + "\"\n");
}

// Small alphabets make matches frequent in random bytes.
TEST(Recherche, CommeLaReferenceSurDesRomsAleatoires)
{
    std::mt19937 rng(2025);
    const char* mots_relatifs[] = {"ab", "abc", "Hello", "h.llo", "zz", "AaBb", "19a0", "bad", "KEY", "mama"};
    const char* mots_motifs[] = {"anna", "otto", "abab", "Mama", "mm.mx", "a1a1", "barbara"};
    int trouvees = 0;
    for (int essai = 0; essai < 300; ++essai) {
        // The three options change at different rates, so 12 trials in a row go through the 12
        // combinations of size, byte order and case.
        const Options_mot o = options(1 + essai % 2, (essai / 2) % 2 == 1, (essai / 4) % 3 == 0);
        // Sizes start at 0, so empty ROMs and ROMs shorter than the word come up as well.
        Octets_bruts rom(std::uniform_int_distribution<int>(0, 300)(rng));
        const int base = std::uniform_int_distribution<int>(0, 250)(rng);
        const int etendue = std::uniform_int_distribution<int>(1, 12)(rng);
        // Values may pass 255, since 250 + 11 = 261, and the cast brings them back to small codes,
        // here 5.
        for (auto& b : rom) b = static_cast<std::uint8_t>(base + static_cast<int>(rng() % etendue));
        if (o.taille == 2)  // high bytes drawn from a few values, so that codes meet
            for (std::size_t i = 0; i < rom.size(); i += 2) rom[i] = static_cast<std::uint8_t>(rng() % 2);
        const std::string chemin = rom_de(rom);
        const std::string mr = mots_relatifs[essai % 10], mm = mots_motifs[essai % 7];
        Messages m;
        const std::vector<std::string> r = relatif_literal(rom, mr, o), t = motif_literal(rom, mm, o);
        EXPECT_EQ(resume(chercher_relatif(chemin.c_str(), mr, o, m)), r) << "essai " << essai << " " << mr;
        EXPECT_EQ(resume(chercher_motif(chemin.c_str(), mm, o, m)), t) << "essai " << essai << " " << mm;
        trouvees += !r.empty() && !t.empty();
    }
    // Guards against a comparison of empty lists only: more than 30 trials must have had findings
    // in both searches.
    EXPECT_GT(trouvees, 30);
}

// ---- Pointer search ----

std::string resume(const Pointeurs_trouves& r)
{
    std::string s;
    // Single places come first and runs after them, in the order the search returned them, so that
    // order is part of what the tests compare.
    for (const auto& p : r.places) s += "place " + std::to_string(p.offset) + "->" + std::to_string(p.cible) + "\n";
    for (const auto& t : r.suites) {
        s += "suite " + std::to_string(t.offset) + ":";
        for (std::uint32_t c : t.cibles) s += " " + std::to_string(c);
        s += "\n";
    }
    return s;
}

// The defaults take little-endian pointers, runs of at least 4 and a zone with no practical end.
// The end of the zone is excluded.
Options_pointeurs opt_pt(bool petit = true, std::uint32_t suite = 4, std::uint32_t debut = 0,
                         std::uint32_t fin = 0xFFFFFFFFu)
{
    Options_pointeurs o;
    o.petit_boutiste = petit;
    o.suite = suite;
    o.zone_debut = debut;
    o.zone_fin = fin;
    return o;
}

TEST(Recherche, Pointeurs)
{
    // An NES-like image: 16-byte header, a table of three little-endian
    // pointers at 0x10 (bank at $8000), strings at 0x16, 0x1A and 0x1E.
    Octets_bruts nes(0x24, 0xEE);
    // Offset 0x16 plus 0x7FF0 is 0x8006, stored as 06 80. The target 0x10016 gives 0x18006, which
    // is cut to the same two bytes, so one place in the ROM is reported for both targets.
    const std::uint8_t table[] = {0x06, 0x80, 0x0A, 0x80, 0x0E, 0x80};
    std::copy(std::begin(table), std::end(table), nes.begin() + 0x10);
    struct Cas {
        const char* nom;
        Octets_bruts rom;
        std::vector<std::uint32_t> cibles;
        int taille;
        const char* formule;
        Options_pointeurs options;
        std::string attendu;
    } cas[] = {
        {"places et table", nes, {0x16, 0x1E}, 2, "X+$7FF0", opt_pt(true, 3, 0x10, 0x24),
         "place 16->22\nplace 20->30\nsuite 16: 22 26 30\n"},
        {"une cible donnee deux fois, deux cibles d'une valeur", nes, {0x1E, 0x16, 0x1E, 0x10016}, 2, "X+$7FF0",
         opt_pt(true, 3, 0x10, 0x24), "place 16->22\nplace 16->65558\nplace 20->30\nsuite 16: 22 26 30\n"},
        {"suite plus longue que la table: rien", nes, {}, 2, "X+$7FF0", opt_pt(true, 4, 0x10, 0x24), ""},
        {"gros-boutiste: d'autres valeurs", nes, {0x16}, 2, "X+$7FF0", opt_pt(false, 3, 0x10, 0x24), ""},
        {"une cible dont la formule echoue ne designe rien", nes, {0x16}, 2, "X-$100", opt_pt(true, 3, 0, 0x24), ""},
        {"trois octets, alignement quelconque",
         {0xAA, 0x00, 0x00, 0x10, 0x00, 0x00, 0x13, 0x00, 0x00, 0x16, 0x00, 0x00, 0x19}, {}, 3, "X+$10",
         opt_pt(false, 4, 0, 0x20), "suite 1: 0 3 6 9\n"},
        {"quatre octets", {0x08, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x04, 0x08}, {4}, 4, "X+$8000000",
         opt_pt(false, 1, 0, 9), "place 4->4\nsuite 0: 0 4\n"},
        {"un octet, zone hors de la rom", {0x05, 0x06}, {}, 1, "X", opt_pt(true, 1, 5, 100), ""},
    };
    for (const auto& c : cas) {
        Messages m;
        // The given targets drive the single places, while runs are looked for over the whole
        // zone. The table of three is therefore found with the middle pointer to 26, which was not
        // asked for, and also when no target is given.
        EXPECT_EQ(resume(chercher_pointeurs(rom_de(c.rom).c_str(), c.cibles, c.taille, c.formule, c.options, m)),
                  c.attendu)
            << c.nom;
    }

    Messages m;
    const std::string rom = rom_de(nes);
    chercher_pointeurs(rom.c_str(), {0x16, 0x1E}, 2, "X+$7FF0", opt_pt(true, 3, 0x10, 0x24), m);
    // The total counts single places and tables together: two pointers and one table make 3.
    // Targets are printed in hexadecimal, unlike in the strings of the cases above.
    EXPECT_EQ(texte_de(m), "Recherche de pointeurs dans le fichier '" + rom +
                               "'...\nPointeur à $10 vers $16\nPointeur à $14 vers $1E\nTable de 3 pointeurs à "
                               "$10\nRecherche terminée : 3 résultats !\n\n");
}

// Size, formula, run length and zone are checked before any output. An error in the formula is
// caught and told again with the formula quoted in front of the original message.
TEST(Recherche, PointeursRefuses)
{
    struct Cas {
        int taille;
        const char* formule;
        Options_pointeurs options;
        const char* message;
    } cas[] = {
        {0, "X", opt_pt(), "La taille des pointeurs doit être comprise entre 1 et 4 (0)"},
        {5, "X", opt_pt(), "La taille des pointeurs doit être comprise entre 1 et 4 (5)"},
        {2, "X+(2", opt_pt(),
         "La formule \"X+(2\" ne peut pas être lue : math_error : Erreur, il y a une erreur dans les paranthèses"},
        {2, "X+Y", opt_pt(),
         "La formule \"X+Y\" ne peut pas être lue : math_error : Erreur, le caractère 'Y' est inconnu dans une formule"},
        {2, "5 + X", opt_pt(),
         "La formule \"5 + X\" ne peut pas être lue : math_error : Erreur, le nombre \"5 \" ne peut pas être lu"},
        {2, "X+", opt_pt(),
         "La formule \"X+\" ne peut pas être lue : math_error : Erreur, il manque un opérande dans la formule"},
        {2, "X", opt_pt(true, 0), "Une suite de pointeurs compte au moins 1 pointeur"},
        {2, "X", opt_pt(true, 4, 10, 5), "La zone finit avant de commencer"},
    };
    const std::string rom = rom_de({1, 2, 3});
    for (const Cas& c : cas) {
        Messages m;
        EXPECT_EQ(texte_exception<error>([&] { chercher_pointeurs(rom.c_str(), {}, c.taille, c.formule, c.options, m); }),
                  c.message);
        EXPECT_EQ(texte_de(m), "");
    }
}

std::uint32_t valeur_a(const Octets_bruts& rom, std::size_t p, int taille, bool petit)
{
    std::uint32_t v = 0;
    // Byte k moves up by k bytes in little-endian order and by taille - 1 - k otherwise: 06 80
    // reads as 0x8006 or as 0x0680. The cast comes before the shift so that the top byte of a
    // 4-byte value is not shifted into a sign bit.
    for (int k = 0; k < taille; ++k) v |= static_cast<std::uint32_t>(rom[p + k]) << (8 * (petit ? k : taille - 1 - k));
    return v;
}

// Every X of the zone through evaluer, every offset, every alignment.
Pointeurs_trouves pointeurs_literal(const Octets_bruts& rom, const std::vector<std::uint32_t>& cibles, int taille,
                                    const std::string& formule, const Options_pointeurs& o)
{
    // Keeps the low bytes that a pointer of this size can store. Size 4 is handled apart because
    // shifting a 32-bit value by 32 is undefined.
    auto couper = [&](std::int32_t v) {
        const std::uint32_t u = static_cast<std::uint32_t>(v);
        return taille == 4 ? u : u & ((1u << (8 * taille)) - 1);
    };
    std::map<std::uint32_t, std::uint32_t> premier;  // designated value -> lowest offset
    // The zone is clipped to the ROM, so one that starts past the end is empty and designates
    // nothing.
    const std::uint32_t fin = std::min<std::uint64_t>(o.zone_fin, rom.size());
    for (std::uint32_t x = o.zone_debut; x < fin; ++x) {
        try {
            // emplace keeps the first entry of a key, and x goes upwards, so when several offsets
            // give one value the lowest stays. An offset for which the formula fails is left out,
            // and the loop goes on with the next.
            premier.emplace(couper(evaluer(formule, static_cast<std::int32_t>(x))), x);
        } catch (const math_error&) {
        }
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> valeurs;  // value, target
    std::set<std::uint32_t> vues;
    for (std::uint32_t c : cibles) {
        if (!vues.insert(c).second) continue;  // a target given twice is one
        try {
            valeurs.push_back({couper(evaluer(formule, static_cast<std::int32_t>(c))), c});
        } catch (const math_error&) {
        }
    }
    Pointeurs_trouves r;
    for (std::size_t p = 0; p + taille <= rom.size(); ++p) {
        const std::uint32_t v = valeur_a(rom, p, taille, o.petit_boutiste);
        std::vector<std::uint32_t> ici;
        // There is no early exit: when several targets share the value, each of them gives a place
        // at this offset, in the order the targets were first given.
        for (const auto& c : valeurs)
            if (c.first == v) r.places.push_back({static_cast<std::uint32_t>(p), c.second});
        // A run starts here when the value before (same alignment) is not designated.
        auto designee = [&](std::size_t q) {
            return premier.count(valeur_a(rom, q, taille, o.petit_boutiste)) > 0;
        };
        // Only the first pointer of a run gets through. Without the look back by one pointer, a
        // table of three would also be reported as runs of two and of one.
        if (!designee(p) || (p >= static_cast<std::size_t>(taille) && designee(p - taille))) continue;
        Suite_pointeurs s{static_cast<std::uint32_t>(p), {}};
        for (std::size_t q = p; q + taille <= rom.size() && designee(q); q += taille) {
            const std::uint32_t w = valeur_a(rom, q, taille, o.petit_boutiste);
            // By default a pointer of a run is shown with the lowest offset of the zone that has
            // its value. A target given by the caller with the same value takes its place, the
            // first one in their order, even if it lies outside the zone.
            std::uint32_t cible = premier[w];
            for (const auto& c : valeurs)
                if (c.first == w) {
                    cible = c.second;
                    break;
                }
            s.cibles.push_back(cible);
        }
        // Runs are kept whole and measured only when complete, so a run shorter than the minimum
        // leaves no trace.
        if (s.cibles.size() >= o.suite) r.suites.push_back(s);
    }
    return r;
}

TEST(Recherche, PointeursCommeLaReferenceSurDesRomsAleatoires)
{
    // The formulas vary in kind: lines of several slopes, a falling one, remainders and quotients
    // that give one value to many offsets, and constants near the 32-bit limits.
    const char* formules[] = {"X",          "X+$80",    "X+$7FF0",       "X%$40+$8000", "(X-$10)/2",
                              "X*3+1",      "X-$20",    "$100-X",        "X/0",         "X*X",
                              "X/$20*$100+X%$20", "$FFFFFFFF+X", "X*$1000000", "X-$7FFFFFFF-$7FFFFFFF"};
    std::mt19937 rng(77);
    int comparees = 0, avec_suites = 0;
    for (int essai = 0; essai < 400; ++essai) {
        // Size changes at each trial and byte order every four, so eight trials cover the pairs;
        // the 14 formulas turn at their own pace.
        const int taille = 1 + essai % 4;
        const bool petit = (essai / 4) % 2 == 1;
        const std::string formule = formules[essai % 14];
        Octets_bruts rom(std::uniform_int_distribution<int>(0, 400)(rng));
        // Bytes of a few values, so that values of the zone come up.
        for (auto& b : rom) b = static_cast<std::uint8_t>((rng() % 3 == 0) ? rng() % 256 : rng() % 3 * 0x40);
        // Plants pointers computed with the formula, since random bytes alone would seldom form
        // runs. The step of 1 to 16 bytes allows any alignment, and later values may overwrite
        // part of earlier ones. Four bytes are kept free at the end whatever the pointer size.
        for (std::size_t i = 0; i + 4 <= rom.size(); i += 1 + rng() % 16) {
            const std::uint32_t x = static_cast<std::uint32_t>(rng() % (rom.size() + 1));
            std::int32_t v;
            try {
                v = evaluer(formule, static_cast<std::int32_t>(x));
            } catch (const math_error&) {
                // Skips the write only; the loop still moves on by its random step, so a formula
                // that always fails cannot block it.
                continue;
            }
            for (int k = 0; k < taille; ++k)
                rom[i + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * (petit ? k : taille - 1 - k)));
        }
        std::vector<std::uint32_t> cibles;
        // Targets go up to 4 bytes past the end of the ROM, where a given offset still has a value
        // to look for.
        for (int k = 0; k < 5; ++k) cibles.push_back(static_cast<std::uint32_t>(rng() % (rom.size() + 5)));
        const std::uint32_t debut = static_cast<std::uint32_t>(rng() % 64);
        // One trial in three leaves the end of the zone open; the others may give an empty zone or
        // one that runs past the ROM.
        const std::uint32_t fin = essai % 3 ? debut + static_cast<std::uint32_t>(rng() % 300) : 0xFFFFFFFFu;
        const Options_pointeurs o = opt_pt(petit, 1 + rng() % 4, debut, fin);
        Messages m;
        const Pointeurs_trouves attendu = pointeurs_literal(rom, cibles, taille, formule, o);
        EXPECT_EQ(resume(chercher_pointeurs(rom_de(rom).c_str(), cibles, taille, formule, o, m)), resume(attendu))
            << "essai " << essai << " " << formule << " taille " << taille;
        ++comparees;
        avec_suites += !attendu.suites.empty() && !attendu.places.empty();
    }
    EXPECT_EQ(comparees, 400);
    // Requires both kinds of result in more than 100 trials, so the agreement does not rest on
    // empty results.
    EXPECT_GT(avec_suites, 100);
}

}  // namespace

namespace {

// Zones wider than 64 KiB: lines of any slope kept whole, cut values that
// wrap around, and every value of a size designated at once.
TEST(Recherche, PointeursSurDeGrandesZones)
{
    struct Cas {
        const char* formule;
        int taille;
    } cas[] = {{"X*3+1", 4}, {"X*$10000", 4}, {"X*2+$FFFFF000", 4}, {"$7FFFFFFF-X", 4},
               {"X*5", 3},   {"X+$FF0000", 3}, {"X%$8000+$8000", 2}, {"X*2", 1}};
    std::mt19937 rng(9);
    for (const Cas& c : cas) {
        // The ROM is larger than the zone, which ends at 0x20000, so pointers are read beyond the
        // zone while their targets must lie within it.
        Octets_bruts rom(0x28000);
        // Three bytes in four are zero, so low values come up often and some runs appear besides
        // the planted table.
        for (auto& b : rom) b = static_cast<std::uint8_t>(rng() % 4 ? 0 : rng());
        // A table of 6 values of the zone at an odd offset, and some lone ones.
        for (int k = 0; k < 40; ++k) {
            // The first six values follow one another from 0x101 at the step of the pointer size,
            // which forms the table; the others fall at random, at least 4 bytes before the end.
            const std::size_t place = k < 6 ? 0x101 + static_cast<std::size_t>(k) * c.taille : rng() % (rom.size() - 4);
            const std::uint32_t v =
                static_cast<std::uint32_t>(evaluer(c.formule, static_cast<std::int32_t>(rng() % 0x20000)));
            // Written in little-endian order, which must match the option given to the search
            // below.
            for (int b = 0; b < c.taille; ++b) rom[place + b] = static_cast<std::uint8_t>(v >> (8 * b));
        }
        // 0x1FFFF is the last offset of the zone, since its end is excluded.
        const std::vector<std::uint32_t> cibles = {0x10, 0x1FFFF, 0x12345};
        const Options_pointeurs o = opt_pt(true, 3, 0x8, 0x20000);
        Messages m;
        const Pointeurs_trouves attendu = pointeurs_literal(rom, cibles, c.taille, c.formule, o);
        EXPECT_EQ(resume(chercher_pointeurs(rom_de(rom).c_str(), cibles, c.taille, c.formule, o, m)), resume(attendu))
            << c.formule;
        // Checks the reference and not the search: the planted table has to show up as a run of at
        // least 3, or the comparison above would say little about runs.
        EXPECT_FALSE(attendu.suites.empty()) << c.formule;
    }
}

}  // namespace
