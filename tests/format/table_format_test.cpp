/*
 * Checks how a formatter table is read and searched: keys decoded from text, values sorted into
 * types, notices for entries left out, and lookups by exact key, by longest key and by runs of
 * widths. Fixed tables cover the loading rules first, mostly through a helper that returns the
 * verdict and the notices together. The later tests build random tables, writing the same entries
 * to a table text and to a plain map, then compare the table's answers with slow walks over that
 * map. The two copies must stay in step, so entries the loader would refuse as duplicates are left
 * out of both.
 */
#include "format/table_format.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/format/outils.hpp"

namespace {

// A table can be usable and still have notices, so the verdict and the text are kept apart.
struct Charge {
    bool utilisable;
    std::string messages;
};

Charge charger(Table_format& t, const std::string& contenu)
{
    // A new buffer for each load, so that the messages compared come from that load alone.
    Output_buffer m;
    const bool ok = t.charger_texte(contenu, m);
    return {ok, texte_de(m)};
}

// The text has to be a whole key: nothing is returned for a part of a key or for a key with more
// bytes after it.
std::optional<Entree> entree(const Table_format& t, const std::string& cle) { return t.chercher(cle); }

TEST(TableFormat, NewTableHoldsCentrerOnly)
{
    Table_format t;
    EXPECT_EQ(t.entrees().size(), 1u);
    EXPECT_EQ(entree(t, "<Centrer>"), (Entree{CENTRER, 0}));
    // The built-in <Centrer> can be found, yet its nine bytes leave the longest length at 0.
    EXPECT_EQ(t.longueur_max(), 0u);
    EXPECT_EQ(t.entree_linebreak(), "");
    EXPECT_EQ(t.entree_new_defaut(), "");
}

TEST(TableFormat, UsableTable)
{
    Table_format t;
    // The doubled backslash puts a backslash and an n in the table text; the loader turns the pair
    // into one line feed, hence the keys looked up below with a real one.
    const Charge c = charger(t, "A=8\nch=11\n =4\n\\n=LINEBREAK\n[NEW]\\n=NEW_DEFAUT\n[END]\\n=FIN\n[B]=NEW\n");
    EXPECT_TRUE(c.utilisable);
    EXPECT_EQ(c.messages, "");
    EXPECT_EQ(entree(t, "A"), (Entree{LARGEUR, 8}));
    EXPECT_EQ(entree(t, "ch"), (Entree{LARGEUR, 11}));
    EXPECT_EQ(entree(t, " "), (Entree{ESPACE, 4}));  // retyped, its width kept
    EXPECT_EQ(entree(t, "\n"), (Entree{LINEBREAK, 0}));
    EXPECT_EQ(entree(t, "[NEW]\n"), (Entree{NEW_DEFAUT, 0}));
    EXPECT_EQ(entree(t, "[END]\n"), (Entree{FIN, 0}));
    EXPECT_EQ(entree(t, "[B]"), (Entree{NEW, 0}));
    // c begins the key ch but is no key itself, and chx goes past it; neither gives the entry of
    // ch.
    EXPECT_EQ(entree(t, "c"), std::nullopt);
    EXPECT_EQ(entree(t, "chx"), std::nullopt);
    EXPECT_EQ(entree(t, ""), std::nullopt);
    EXPECT_EQ(t.entree_linebreak(), "\n");
    EXPECT_EQ(t.entree_new_defaut(), "[NEW]\n");
    EXPECT_EQ(t.longueur_max(), 6u);  // [NEW] and a line feed
}

// Each case: the table file, what charger says, the notices in file order.
TEST(TableFormat, Notices)
{
    // A key runs up to the next '=', line feeds included, which explains the empty-line cases.
    // Where base_table stands in the text decides which of two rival entries is the first and is
    // kept. A refused entry does not take its key: after a=x, a=1 is accepted, and a=2 is then the
    // duplicate. Just one fatal message is given, the space being tested before the default box
    // and the default box before the line break, so a table holding nothing but the space
    // complains of the default box.
    struct Cas {
        const char* nom;
        std::string fichier;
        bool utilisable;
        std::string messages;
    } cas[] = {
        {"empty line joins the next key", "A=8\n\nB=9\n" + base_table, true, ""},
        {"empty line at the end", base_table + "\n", true, "Une entrée vide a été detectée (\"\n=\")\n"},
        {"empty key", "=5\n" + base_table, true, "Une entrée vide a été detectée (\"=5\")\n"},
        {"empty value", "x=\n" + base_table, true, "Une entrée vide a été detectée (\"x=\")\n"},
        {"no = before the end", base_table + "abc", true, "Une entrée vide a été detectée (\"abc=\")\n"},
        {"wrong values",
         "a=-3\nb= 8\nc=newline\nd=0X1F\ne=$1G\nf=fin\n" + base_table, true,
         "Une entrée érronée a été detectée (\"a=-3\")\n"
         "Une entrée érronée a été detectée (\"b= 8\")\n"
         "Une entrée érronée a été detectée (\"c=newline\")\n"
         "Une entrée érronée a été detectée (\"d=0X1F\")\n"
         "Une entrée érronée a été detectée (\"e=$1G\")\n"
         "Une entrée érronée a été detectée (\"f=fin\")\n"},
        {"duplicate of Centrer", "<Centrer>=3\n" + base_table, true,
         "Attention, il existe déjà une entrée : \"<Centrer>=CENTRER\"\n"
         "L'entrée \"<Centrer>=3\" sera ignorée\n"},
        {"duplicate keeps the first", "a=8\na=9\n" + base_table, true,
         "Attention, il existe déjà une entrée : \"a=8\"\nL'entrée \"a=9\" sera ignorée\n"},
        {"duplicate shown decoded, new one raw", base_table + "\\n=5\n", true,
         "Attention, il existe déjà une entrée : \"\n=LINEBREAK\"\nL'entrée \"\\n=5\" sera ignorée\n"},
        {"real line feed and backslash n are one key", "A=1\n\n=LINEBREAK\n" + base_table, true,
         "Attention, il existe déjà une entrée : \"\n=LINEBREAK\"\n"
         "L'entrée \"\\n=LINEBREAK\" sera ignorée\n"},
        {"duplicate of the space shows its width", base_table + " =5\n", true,
         "Attention, il existe déjà une entrée : \" =4\"\nL'entrée \" =5\" sera ignorée\n"},
        {"second line break", base_table + "<BR>=LINEBREAK\n", true,
         "Un LINEBREAKa déjà été défini. L'entrée \"<BR>=LINEBREAK\" ne sera pas prise en compte\n"},
        {"second default", base_table + "<B>\\n=NEW_DEFAUT\n", true,
         "Une valeur par défaut a déjà été définie. L'entrée \"<B>\\n=NEW_DEFAUT\" ne sera pas considérée comme "
         "par défaut\n"},
        {"no space", "\\n=LINEBREAK\n[NEW]=NEW_DEFAUT\n", false,
         "L'espace n'a pas été défini... Arrêt du programme...\n"},
        {"nothing at all", "", false, "L'espace n'a pas été défini... Arrêt du programme...\n"},
        {"only the space message", "A=8\n", false, "L'espace n'a pas été défini... Arrêt du programme...\n"},
        {"no default", " =4\n\\n=LINEBREAK\n", false,
         "Aucune balise NEW_DEFAUT n'a été trouvée... Arrêt du programme...\n"},
        {"no default nor line break", " =4\n", false,
         "Aucune balise NEW_DEFAUT n'a été trouvée... Arrêt du programme...\n"},
        {"no line break", " =4\n[NEW]=NEW_DEFAUT\n", false,
         "Aucune balise LINEBREAK n'a été trouvée... Arrêt du programme...\n"},
        {"notices in file order, then the fatal one", "=1\na=x\na=1\na=2\n=\n", false,
         "Une entrée vide a été detectée (\"=1\")\n"
         "Une entrée érronée a été detectée (\"a=x\")\n"
         "Attention, il existe déjà une entrée : \"a=1\"\nL'entrée \"a=2\" sera ignorée\n"
         "Une entrée vide a été detectée (\"=\")\n"
         "L'espace n'a pas été défini... Arrêt du programme...\n"},
        {"a value is taken as written", "a=8 \n" + base_table, true,
         "Une entrée érronée a été detectée (\"a=8 \")\n"},
    };
    for (const Cas& c : cas) {
        // A new table for each case: keys left from the case before would turn up as duplicates.
        Table_format t;
        const Charge r = charger(t, c.fichier);
        EXPECT_EQ(r.utilisable, c.utilisable) << c.nom;
        EXPECT_EQ(r.messages, c.messages) << c.nom;
    }
}

TEST(TableFormat, KeysAsRead)
{
    Table_format t;
    // The line abc has no '=', so its key goes on into the next line and becomes abc, a line feed,
    // then d. In the same way the empty line after A=8 goes to the key of B.
    ASSERT_TRUE(charger(t, "A=8\n\nB=9\nabc\nd=5\nv=08\nw=$1F\nx=0x1F\n" + base_table).utilisable);
    EXPECT_EQ(entree(t, "A"), (Entree{LARGEUR, 8}));
    EXPECT_EQ(entree(t, "\nB"), (Entree{LARGEUR, 9}));
    EXPECT_EQ(entree(t, "B"), std::nullopt);
    EXPECT_EQ(entree(t, "abc\nd"), (Entree{LARGEUR, 5}));
    // A leading zero does not mean octal: 08 is 8.
    EXPECT_EQ(entree(t, "v"), (Entree{LARGEUR, 8}));
    EXPECT_EQ(entree(t, "w"), (Entree{LARGEUR, 31}));
    EXPECT_EQ(entree(t, "x"), (Entree{LARGEUR, 31}));

    Table_format deux;
    ASSERT_TRUE(charger(deux, base_table + "<B>\\n=NEW_DEFAUT\n").utilisable);
    // The second default is not lost: it stays in the table as an ordinary NEW, and the first
    // keeps the role.
    EXPECT_EQ(entree(deux, "<B>\n"), (Entree{NEW, 0}));
    EXPECT_EQ(deux.entree_new_defaut(), "[NEW]\n");
}

TEST(TableFormat, LongestKeyCountsDecodedBytes)
{
    Table_format t;
    // The keys here are one byte long on purpose; base_table would bring in [NEW] and its line
    // feed, six bytes.
    ASSERT_TRUE(charger(t, " =4\n\\n=LINEBREAK\nN=NEW_DEFAUT\n").utilisable);
    EXPECT_EQ(t.longueur_max(), 1u);  // "<Centrer>" does not count

    Table_format u;
    ASSERT_TRUE(charger(u, base_table + "<NOM_DU_HEROS>=60\n").utilisable);
    // Twelve bytes of name and the two brackets make 14.
    EXPECT_EQ(u.longueur_max(), 14u);
}

TEST(TableFormat, KeysAndValuesOfAnyLength)
{
    const std::string cle(10000, 'k');
    // Five hundred zeros before the 7: the length of a value does not change what it is worth.
    const std::string valeur = std::string(500, '0') + "7";
    // The length is given because the constructor without it would stop at the zero byte and leave
    // a key of one letter.
    std::string zero("a\0b", 3);
    Table_format t;
    ASSERT_TRUE(charger(t, cle + "=" + valeur + "\n" + zero + "=3\n" + base_table).utilisable);
    EXPECT_EQ(entree(t, cle), (Entree{LARGEUR, 7}));
    EXPECT_EQ(entree(t, zero), (Entree{LARGEUR, 3}));
    EXPECT_EQ(t.longueur_max(), 10000u);

    // A long wrong entry is shown whole.
    Table_format u;
    const std::string faux(300, 'z');
    EXPECT_EQ(charger(u, cle + "=" + faux + "\n" + base_table).messages,
              "Une entrée érronée a été detectée (\"" + cle + "=" + faux + "\")\n");
}

TEST(TableFormat, MarkerTestComesFirst)
{
    Table_format t;
    // The first key decodes to a complete marker, so looking it up gives pointer 1 and not width
    // 5. The second merely begins like a marker and is found as an ordinary key of width 3.
    ASSERT_TRUE(charger(t, "<PT1>\\n=5\n<PT=3\n" + base_table).utilisable);
    // Fifty digits are accepted and fifty-one are not. Since 10^50 is a multiple of 2^32, fifty
    // nines are 0xffffffff modulo 2^32, which is -1 once stored as a signed number.
    const std::string cinquante(50, '9'), cinquante_et_un(51, '1');
    struct Cas {
        std::string texte;
        std::optional<Entree> attendu;
    } cas[] = {
        {"<PT1>\n", Entree{POINTEUR, 1}},  // the key of marker form is never found
        {"<PT0001>\n", Entree{POINTEUR, 1}},
        {"<PT12345>\n", Entree{POINTEUR, 12345}},
        {"<PT4294967297>\n", Entree{POINTEUR, 1}},  // read modulo 2^32
        {"<PT" + cinquante + ">\n", Entree{POINTEUR, static_cast<std::int32_t>(0xffffffffu)}},
        {"<PT" + cinquante_et_un + ">\n", std::nullopt},
        {"<PT>\n", std::nullopt},
        {"<PT1>", std::nullopt},
        {"<PT1>\nx", std::nullopt},
        {"<PT1a>\n", std::nullopt},
        {"<pt1>\n", std::nullopt},
        {"<PT", Entree{LARGEUR, 3}},
    };
    for (const Cas& c : cas) EXPECT_EQ(t.chercher(c.texte), c.attendu) << c.texte;

    std::int32_t n = 0;
    // Unlike chercher, which wants the marker to be the whole text, this measures a marker at the
    // start and ignores what follows: <PT12> is six bytes, seven with its line feed.
    EXPECT_EQ(longueur_marque("<PT12>\nabc", 10, n), 7u);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(longueur_marque("<PT12>\n", 6, n), 0u);  // cut before its line feed
    // The marker must begin at the first byte; one found further on does not count.
    EXPECT_EQ(longueur_marque("x<PT12>\n", 8, n), 0u);
}

TEST(TableFormat, ClasserValeur)
{
    // Type names must match to the letter, case and spaces included. CENTRER and ESPACE are
    // refused as values: the first belongs to the built-in entry, the second is given to the space
    // key, which is written with a width. A $ with no digit after it reads as 0, and 4294967295
    // fills the 32 bits and comes out as -1.
    struct Cas {
        const char* valeur;
        Entree attendu;
    } cas[] = {
        {"8", {LARGEUR, 8}},          {"08", {LARGEUR, 8}},        {"$1F", {LARGEUR, 31}},
        {"0x1f", {LARGEUR, 31}},      {"$", {LARGEUR, 0}},         {"4294967295", {LARGEUR, -1}},
        {"LINEBREAK", {LINEBREAK, 0}}, {"NEW", {NEW, 0}},          {"FIN", {FIN, 0}},
        {"NEW_DEFAUT", {NEW_DEFAUT, 0}}, {"new", {ERREUR, 0}},     {"NEW ", {ERREUR, 0}},
        {"-3", {ERREUR, 0}},          {"CENTRER", {ERREUR, 0}},    {"ESPACE", {ERREUR, 0}},
    };
    for (const Cas& c : cas) EXPECT_EQ(Table_format::classer_valeur(c.valeur), c.attendu) << c.valeur;
}

TEST(TableFormat, NomType)
{
    EXPECT_EQ(Table_format::nom_type(CENTRER, 0), "CENTRER");
    // A width is shown as its number, not as the word LARGEUR, which is how the duplicate notices
    // can quote an entry such as a=8.
    EXPECT_EQ(Table_format::nom_type(LARGEUR, 12), "12");
    EXPECT_EQ(Table_format::nom_type(LARGEUR, -1), "-1");
    EXPECT_EQ(Table_format::nom_type(ESPACE, 4), "ESPACE");
    EXPECT_EQ(Table_format::nom_type(POINTEUR, 3), "POINTEUR");
    EXPECT_EQ(Table_format::nom_type(LINEBREAK, 0), "LINEBREAK");
    EXPECT_EQ(Table_format::nom_type(NEW, 0), "NEW");
    EXPECT_EQ(Table_format::nom_type(FIN, 0), "FIN");
    EXPECT_EQ(Table_format::nom_type(NEW_DEFAUT, 0), "NEW_DEFAUT");
    EXPECT_EQ(Table_format::nom_type(ERREUR, 0), "ERREUR");
    // A type outside the list falls back on the name of the error type.
    EXPECT_EQ(Table_format::nom_type(static_cast<Type_entree>(42), 0), "ERREUR");
}

TEST(TableFormat, ChargerReadsTheFile)
{
    // Saved by a Windows editor: CR LF line ends become line feeds first.
    const std::string chemin = chemin_test("crlf.tbl");
    // If the carriage returns were kept, the first value would be 8 followed by one, a wrong
    // entry; the empty messages below show that they are gone.
    ecrire(chemin, "a=8\r\n =4\r\n\\n=LINEBREAK\r\n[NEW]\\n=NEW_DEFAUT\r\n");
    Table_format t;
    Output_buffer m;
    EXPECT_TRUE(t.charger(chemin.c_str(), m));
    EXPECT_EQ(texte_de(m), "");
    EXPECT_EQ(t.chercher("a"), (Entree{LARGEUR, 8}));
    EXPECT_EQ(t.entree_new_defaut(), "[NEW]\n");

    Table_format absent;
    const std::string manque = chemin_test("absent.tbl");
    // A file that cannot be opened is reported by an exception, not by the false that an unusable
    // table returns.
    EXPECT_EQ(texte_exception<fopen_error>([&] { absent.charger(manque.c_str(), m); }),
              "fopen_error : Impossible d'ouvrir le fichier \"" + manque + "\"");
}

// The literal longest match: every length from the whole text down to 1,
// each looked up in a plain map.
std::size_t plus_long_literal(const std::map<std::string, Entree>& cles, const std::string& texte, Entree& e)
{
    for (std::size_t l = texte.size(); l > 0; --l) {
        const auto c = cles.find(texte.substr(0, l));
        if (c != cles.end()) {
            e = c->second;
            return l;
        }
    }
    // Nothing found: e is left as it was, so the caller may read it only when the length is not 0.
    return 0;
}

// The entries of a table loaded from base_table, the built-in one included.
std::map<std::string, Entree> cles_de_base()
{
    // Must agree with base_table: keys in decoded form, and the space already retyped with its
    // width of 4. A change to one needs the same change to the other.
    return {{"<Centrer>", {CENTRER, 0}}, {" ", {ESPACE, 4}}, {"\n", {LINEBREAK, 0}}, {"[NEW]\n", {NEW_DEFAUT, 0}}};
}

TEST(TableFormat, LongestKeyMatchesTheLiteralWalk)
{
    std::mt19937 alea(20240611);
    // There is '<' but no P or T, so no pointer marker can turn up in the texts and the plain map
    // is enough as a reference.
    const std::string alphabet = "ab\n<\xe9\0";
    for (int essai = 0; essai < 300; ++essai) {
        std::map<std::string, Entree> cles = cles_de_base();
        std::string fichier = base_table;
        const int n = 1 + static_cast<int>(alea() % 40);
        for (int i = 0; i < n; ++i) {
            std::string cle;
            // Few letters and mostly short keys, so that many keys begin alike; about one draw in
            // four allows up to 30 bytes.
            const std::size_t longueur = 1 + alea() % (alea() % 4 == 0 ? 30 : 4);
            for (std::size_t j = 0; j < longueur; ++j) cle += alphabet[alea() % alphabet.size()];
            // The loader keeps the first of two equal keys while the assignment below would keep
            // the last, so a repeated key is skipped.
            if (cles.count(cle) || cle.find('\n') != std::string::npos) continue;
            const std::int32_t largeur = static_cast<std::int32_t>(alea() % 20);
            cles[cle] = {LARGEUR, largeur};
            fichier += cle + "=" + std::to_string(largeur) + "\n";
        }
        Table_format t;
        ASSERT_TRUE(charger(t, fichier).utilisable);
        for (int k = 0; k < 50; ++k) {
            std::string texte;
            const std::size_t longueur = alea() % 40;
            for (std::size_t j = 0; j < longueur; ++j) texte += alphabet[alea() % alphabet.size()];
            Entree attendue, obtenue;
            const std::size_t l = plus_long_literal(cles, texte, attendue);
            ASSERT_EQ(t.plus_long(texte.data(), texte.size(), obtenue), l) << texte;
            // With a length of 0 neither side has an entry worth comparing.
            if (l) {
                EXPECT_EQ(obtenue, attendue);
            }
            // A window shorter than the text ends the walk.
            const std::size_t fenetre = alea() % 10;
            const std::size_t lf = plus_long_literal(cles, texte.substr(0, fenetre), attendue);
            // substr stops at the end of the text by itself; the pointer version has to be given
            // the smaller length.
            ASSERT_EQ(t.plus_long(texte.data(), std::min(fenetre, texte.size()), obtenue), lf);
        }
    }
}

// The shortcut tables as their definitions read, from the keys alone: a
// byte that is a key and begins no longer one stands alone ('<' never: it
// may begin a marker); a byte that begins keys of at most two bytes, all
// ordinary characters, is read in a run with the byte after it.
Entree seule_literale(const std::map<std::string, Entree>& cles, unsigned char c)
{
    const std::string un(1, static_cast<char>(c));
    const auto e = cles.find(un);
    // The empty entry returned here is read by classe_literale as type ERREUR, meaning the byte
    // does not stand alone.
    if (c == '<' || e == cles.end()) return Entree{};
    // The map is in byte order, so the longer keys that begin with this byte come straight after
    // it and one look at the next key is enough. With a, ab and b, the key after a is ab, so a
    // does not stand alone; b does if no key beginning with b follows.
    const auto apres = std::next(e);
    if (apres != cles.end() && apres->first[0] == un[0]) return Entree{};
    return e->second;
}

Table_format::Classe classe_literale(const std::map<std::string, Entree>& cles, unsigned char c)
{
    const Entree s = seule_literale(cles, c);
    if (s.type == LARGEUR) return Table_format::SIMPLE;
    if (s.type != ERREUR) return Table_format::CONTROLE;
    // Tells a byte whose keys all passed the test from a byte that begins no key, for which the
    // loop rejects nothing either. With keys a and ab, both widths, a is PAIRE; adding abb, or
    // making ab a FIN, turns it into AUTRE.
    bool une = false;
    for (const auto& k : cles) {
        if (static_cast<unsigned char>(k.first[0]) != c) continue;
        if (c == '<' || k.first.size() > 2 || k.second.type != LARGEUR) return Table_format::AUTRE;
        une = true;
    }
    return une ? Table_format::PAIRE : Table_format::AUTRE;
}

std::size_t course_longue_literale(const std::map<std::string, Entree>& cles, const std::string& texte,
                                   std::int64_t& largeur)
{
    // With a=3, ab=5 and b=2, the text abba reads ab for 5 and b for 2, then stops before the last
    // a: three bytes read and 7 added to largeur.
    std::size_t lu = 0;
    while (lu < texte.size()) {
        const unsigned char c = static_cast<unsigned char>(texte[lu]);
        const Table_format::Classe k = classe_literale(cles, c);
        if (k == Table_format::SIMPLE) {
            largeur += seule_literale(cles, c).valeur;
            ++lu;
            continue;
        }
        // A PAIRE byte at the very end is left unread even if it is a key itself, since the byte
        // after it would decide between the long key and the short one.
        if (k != Table_format::PAIRE || lu + 1 == texte.size()) break;
        // The two-byte key is tried first, so the longer match wins. A PAIRE byte begins nothing
        // but LARGEUR keys, so valeur is a width in both branches.
        const auto deux = cles.find(texte.substr(lu, 2));
        const auto un = cles.find(texte.substr(lu, 1));
        if (deux != cles.end()) {
            largeur += deux->second.valeur;
            lu += 2;
        } else if (un != cles.end()) {
            largeur += un->second.valeur;
            lu += 1;
        } else {
            break;
        }
    }
    return lu;
}

TEST(TableFormat, ShortcutTablesMatchTheirDefinitions)
{
    std::mt19937 alea(4611);
    // The length of 8 keeps the final zero byte in the alphabet.
    const std::string alphabet("ab<\n\xc3\xa9\xe2\0", 8);
    for (int essai = 0; essai < 300; ++essai) {
        std::map<std::string, Entree> cles = cles_de_base();
        std::string fichier = base_table;
        for (int i = 1 + static_cast<int>(alea() % 30); i > 0; --i) {
            std::string cle;
            // Mostly one or two bytes, to get many PAIRE bytes; about one draw in four allows up
            // to five, which makes some AUTRE.
            for (std::size_t j = 1 + alea() % (alea() % 4 == 0 ? 5 : 2); j > 0; --j)
                cle += alphabet[alea() % alphabet.size()];
            if (cles.count(cle) || cle.find('\n') != std::string::npos) continue;
            // About one key in eight is a FIN: alone on its byte it gives CONTROLE, and among the
            // keys of a would-be pair it spoils the pair.
            const bool fin = alea() % 8 == 0;
            const std::int32_t largeur = static_cast<std::int32_t>(alea() % 20);
            cles[cle] = fin ? Entree{FIN, 0} : Entree{LARGEUR, largeur};
            fichier += cle + (fin ? "=FIN\n" : "=" + std::to_string(largeur) + "\n");
        }
        Table_format t;
        ASSERT_TRUE(charger(t, fichier).utilisable);
        // Bytes that begin no key are checked too. The counter is an int because an unsigned char
        // would wrap to 0 before reaching 256.
        for (int c = 0; c < 256; ++c) {
            const unsigned char o = static_cast<unsigned char>(c);
            ASSERT_EQ(t.seule(o), seule_literale(cles, o)) << essai << " " << c;
            ASSERT_EQ(t.classe(o), classe_literale(cles, o)) << essai << " " << c;
        }
        for (int k = 0; k < 50; ++k) {
            std::string texte;
            for (std::size_t j = alea() % 20; j > 0; --j) texte += alphabet[alea() % alphabet.size()];
            // Both start from 7 and not 0, to show that the run adds to the width already there
            // instead of replacing it.
            std::int64_t largeur = 7, attendue = 7;
            const std::size_t lu = course_longue_literale(cles, texte, attendue);
            ASSERT_EQ(t.course_longue(texte.data(), texte.size(), largeur), lu) << essai << " " << k;
            ASSERT_EQ(largeur, attendue);
        }
    }
}

}  // namespace
