/*
 * Checks how a text is cut into words, laid out in lines and boxes, and rewritten from file to
 * file. Tables of small cases pin the rules down with worked outputs; seeded random tables and
 * scripts then go through both the formatter and the model in modele::, which must agree on words,
 * text and notices. The last tests run mettre_en_forme on real files and look at its return value,
 * its console output and what the destination holds afterwards. Where notices are compared, it is
 * their whole text, so a missing or extra one fails too.
 */
#include "format/formateur.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/format/modele_formateur.hpp"
#include "tests/format/outils.hpp"

namespace {

using namespace std::string_literals;

// a and b 4 wide, c 10, d 12, the space 4; a line feed breaks the line,
// <BOITE> opens a new box (the default), <NEW> too, <FIN> ends a string.
const std::string table_base =
    "a=4\nb=4\nc=10\nd=12\n =4\n\\n=LINEBREAK\n<BOITE>\\n=NEW_DEFAUT\n<NEW>\\n=NEW\n<FIN>\\n=FIN\n";

// The two outcomes of one formatting run, kept apart so that a case can check each by itself.
// Notices from loading the table are not in here.
struct Resultat {
    std::string texte, messages;
};

// Loads a table of its own for the call, so cases with different tables cannot affect one another.
// A failed load is reported with the loader's notices but does not stop the call: ASSERT_TRUE
// returns without a value, which a function returning a Resultat cannot do. The six-argument call
// inside picks the formatter by overload; it is not a recursion.
Resultat formater(const std::string& table, const std::string& source, std::int32_t W, std::int32_t L)
{
    Table_format t;
    Output_buffer charge;
    EXPECT_TRUE(t.charger_texte(table, charge)) << texte_de(charge);
    Output_buffer m;
    std::string r = formater(source.data(), source.size(), t, W, L, m);
    return {r, texte_de(m)};
}

// Loads table_base once, at the first call, and hands out the same table afterwards. The result of
// the load is kept and checked at each call, so a failed load fails each test that asks for the
// table, not just the first one.
Table_format& table_de_base()
{
    static Table_format t;
    static bool charge = [] {
        Output_buffer m;
        return t.charger_texte(table_base, m);
    }();
    EXPECT_TRUE(charge);
    return t;
}

TEST(LireMot, OneUnitEach)
{
    // mot is what is read from the start of texte, which may go on after it. largeur adds up the
    // entries met: "abc d" gives 4 + 4 + 10 = 18, and "axb" gives 4 + 0 + 4 = 8, as a missing
    // character adds nothing.
    struct Cas {
        std::string texte;
        std::string mot;
        std::int64_t largeur;
        Type_entree type;
        std::int32_t numero;
        // The excerpt in a notice is at most nine bytes here, counted before line feeds are
        // spelled out: x, two line feeds, ab and <FIN make nine, so the closing bracket is cut
        // off. A two-byte character missing from the table gives two notices, one a byte.
        std::string messages;
    } cas[] = {
        {"abc d", "abc", 18, LARGEUR, 0, ""},
        {" ab", " ", 4, ESPACE, 0, ""},
        {"<PT0001>\nab", "<PT0001>\n", 0, POINTEUR, 1, ""},
        // Longer than the window of nine: still one marker.
        {"<PT10000>\nab", "<PT10000>\n", 0, POINTEUR, 10000, ""},
        {"<PT123456789>\n", "<PT123456789>\n", 0, POINTEUR, 123456789, ""},
        {"<Centrer>ab", "<Centrer>", 0, CENTRER, 0, ""},
        {"\nab", "\n", 0, LINEBREAK, 0, ""},
        {"<FIN>\n<PT1>\n", "<FIN>\n", 0, FIN, 0, ""},
        {"ab<FIN>\n", "ab", 8, LARGEUR, 0, ""},
        {"ab cd", "ab", 8, LARGEUR, 0, ""},
        {"a<PT12345>\n", "a", 4, LARGEUR, 0, ""},
        // A missing character is read as a character: the tag after it
        // starts the next word.
        {"\xc3\xa9<FIN>\n", "\xc3\xa9", 0, LARGEUR, 0,
         "Le caractère '195' est inconnu (\"\xc3\xa9<FIN>\\n\")\nLe caractère '169' est inconnu (\"\xa9<FIN>\\n\")\n"},
        {"\xc3\xa9 a", "\xc3\xa9", 0, LARGEUR, 0,
         "Le caractère '195' est inconnu (\"\xc3\xa9 a\")\nLe caractère '169' est inconnu (\"\xa9 a\")\n"},
        {"axb", "axb", 8, LARGEUR, 0, "Le caractère '120' est inconnu (\"xb\")\n"},
        {"\0b"s, "\0b"s, 4, LARGEUR, 0, "Le caractère '0' est inconnu (\"\0b\")\n"s},
        {"x\n\nab<FIN>\n<PT", "x", 0, LARGEUR, 0, "Le caractère '120' est inconnu (\"x\\n\\nab<FIN\")\n"},
        {"<PT>\n", "<PT>", 0, LARGEUR, 0,
         "Le caractère '60' est inconnu (\"<PT>\\n\")\nLe caractère '80' est inconnu (\"PT>\\n\")\n"
         "Le caractère '84' est inconnu (\"T>\\n\")\nLe caractère '62' est inconnu (\">\\n\")\n"},
    };
    const Table_format& t = table_de_base();
    for (const Cas& c : cas) {
        Output_buffer m;
        const Mot mot = lire_mot(c.texte.data(), c.texte.size(), t, longueur_fenetre(t), m);
        EXPECT_EQ(std::string(mot.texte), c.mot) << c.texte;
        EXPECT_EQ(mot.largeur, c.largeur) << c.texte;
        EXPECT_EQ(mot.type, c.type) << c.texte;
        EXPECT_EQ(mot.numero, c.numero) << c.texte;
        EXPECT_EQ(texte_de(m), c.messages) << c.texte;
    }
}

TEST(LireMot, LongestMatchWins)
{
    Table_format t;
    Output_buffer m;
    ASSERT_TRUE(t.charger_texte(base_table + "c=1\nch=5\nchat=20\n<PT1>\\nX=7\n<NOM_DU_HEROS_LONG>=50\n", m));
    // The longest key, <NOM_DU_HEROS_LONG>, is 19 bytes and sets the window.
    EXPECT_EQ(longueur_fenetre(t), 19u);
    // The words point into their text, which must outlive them.
    std::list<std::string> textes;
    // A list leaves its strings where they are as it grows; a growing vector could move them and
    // leave k.texte pointing at freed memory. The copy is needed because s is bound to a temporary
    // of the caller. Notices go to a local buffer and are dropped.
    auto lire = [&](const std::string& s) {
        Output_buffer n;
        textes.push_back(s);
        return lire_mot(textes.back().data(), s.size(), t, longueur_fenetre(t), n);
    };
    EXPECT_EQ(lire("chat").largeur, 20);
    EXPECT_EQ(lire("chc").largeur, 6);      // ch, then c
    EXPECT_EQ(lire("chacha").largeur, 10);  // ch, missing a, ch, missing a
    // The long key counts as one entry and the word goes on after it: 50 + 1.
    EXPECT_EQ(lire("<NOM_DU_HEROS_LONG>c").largeur, 51);
    // A key longer than a marker it begins with wins over the marker.
    const Mot k = lire("<PT1>\nX ");
    EXPECT_EQ(std::string(k.texte), "<PT1>\nX");
    EXPECT_EQ(k.largeur, 7);
    // With Y in place of X the longer key no longer matches, which leaves the marker at its start.
    EXPECT_EQ(lire("<PT1>\nY").type, POINTEUR);
}

TEST(Decouper, WordsCoverTheText)
{
    const std::string texte = "<PT0001>\n<Centrer>ab cd\n\nabc<FIN>\n";
    Output_buffer m;
    const std::vector<Mot> mots = decouper(texte.data(), texte.size(), table_de_base(), m);
    // Joined end to end, these words give back texte byte for byte. Two line feeds in a row stay
    // two words, while letters run together until a space or a tag.
    const std::vector<std::pair<std::string, Type_entree>> attendu = {
        {"<PT0001>\n", POINTEUR}, {"<Centrer>", CENTRER}, {"ab", LARGEUR}, {" ", ESPACE},  {"cd", LARGEUR},
        {"\n", LINEBREAK},       {"\n", LINEBREAK},      {"abc", LARGEUR}, {"<FIN>\n", FIN},
    };
    // An ASSERT, because the loop below uses positions of mots to index attendu.
    ASSERT_EQ(mots.size(), attendu.size());
    for (std::size_t i = 0; i < mots.size(); ++i) {
        EXPECT_EQ(std::string(mots[i].texte), attendu[i].first) << i;
        EXPECT_EQ(mots[i].type, attendu[i].second) << i;
    }
    // The word is cd: 10 + 12.
    EXPECT_EQ(mots[4].largeur, 22);
    EXPECT_EQ(texte_de(m), "");
    // An empty text gives no word at all, not one empty word.
    EXPECT_TRUE(decouper("", 0, table_de_base(), m).empty());
}

// The block rules on small cases: table, source, W, L, output, notices.
TEST(Formater, Rules)
{
    // The indent of a centred aa when W is 100: aa is 8 wide and a space 4, so (100 - 8) / (2 * 4)
    // = 11.5, rounded down to 11 spaces.
    const std::string sp11(11, ' ');
    // The indent is a division by twice the width of the space, so a space of width 0 has to be a
    // case of its own.
    const std::string table_espace_nul = "a=4\nb=4\n =0\n\\n=LINEBREAK\n<BOITE>\\n=NEW_DEFAUT\n<FIN>\\n=FIN\n";
    // Centring cases can be worked out by hand. ddddd is 60 wide, so in 100 it gets (100 - 60) / 8
    // = 5 spaces, and in 50 the result is below zero and it gets none. With aa, a nested marker
    // and bb held back together, the width is 16 and the indent 84 / 8 = 10.5, so 10. With nothing
    // held back it is 100 / 8 = 12.
    struct Cas {
        const char* nom;
        std::string table, source;
        // W is the widest a line may be, itself included. L is the number of lines in a box: once
        // a box has L lines, the next break is written as the default new-box tag, even where the
        // text had a plain line feed.
        std::int32_t W, L;
        std::string sortie, messages;
    } cas[] = {
        {"break: 16 + 4 + 8 > 20", table_base, "<PT0001>\naaaa bb<FIN>\n", 20, 3, "<PT0001>\naaaa\nbb<FIN>\n", ""},
        {"a line may reach W", table_base, "<PT0001>\naaaa bb<FIN>\n", 28, 3, "<PT0001>\naaaa bb<FIN>\n", ""},
        {"third break opens a box", table_base, "<PT1>\naaaa aaaa aaaa aaaa aaaa aaaa<FIN>\n", 16, 3,
         "<PT1>\naaaa\naaaa\naaaa<BOITE>\naaaa\naaaa\naaaa<FIN>\n", ""},
        {"one line a box", table_base, "<PT1>\naaaa aaaa aaaa<FIN>\n", 16, 1,
         "<PT1>\naaaa<BOITE>\naaaa<BOITE>\naaaa<FIN>\n", ""},
        {"line break tag on the last line", table_base, "<PT1>\na\na\na<FIN>\n", 100, 2,
         "<PT1>\na\na<BOITE>\na<FIN>\n", ""},
        {"new box tag restarts the count", table_base, "<PT1>\na\n<NEW>\na\na<FIN>\n", 100, 2,
         "<PT1>\na\n<NEW>\na\na<FIN>\n", ""},
        {"default tag of the text too", table_base, "<PT1>\na\n<BOITE>\na\na\na<FIN>\n", 100, 2,
         "<PT1>\na\n<BOITE>\na\na<BOITE>\na<FIN>\n", ""},
        {"outside blocks is dropped", table_base, "ab ab\n<PT1>\na<FIN>\nba\n\n<PT2>\nb<FIN>\nab", 100, 2,
         "<PT1>\na<FIN>\n<PT2>\nb<FIN>\n", ""},
        {"no marker at all", table_base, "ab ab\n", 100, 2, "", ""},
        {"two markers in a row", table_base, "<PT0001>\n<PT0002>\nab<FIN>\n", 100, 2, "<PT0001>\n<PT0002>\nab<FIN>\n",
         "Attention, le pointeur numéro 2 a été détecté dans le bloc du pointeur 1...\n"},
        {"markers of five digits", table_base, "<PT10000>\nab<FIN>\n<PT10001>\nba<FIN>\n", 100, 2,
         "<PT10000>\nab<FIN>\n<PT10001>\nba<FIN>\n", ""},
        {"missing end runs over the next block", table_base, "<PT1>\naa\n<PT2>\nbb<FIN>\n<PT3>\na", 100, 3,
         "<PT1>\naa\n<PT2>\nbb<FIN>\n<PT3>\na",
         "Attention, le pointeur numéro 2 a été détecté dans le bloc du pointeur 1...\n"
         "Attention, le bloc du pointeur 3 n'a pas de balise de fin.\n"},
        {"centred line of 60 in 100", table_base, "<PT1>\n<Centrer>ddddd\nab<FIN>\n", 100, 3,
         "<PT1>\n     ddddd\nab<FIN>\n", ""},
        // A width past 2^31 wraps to a negative one: the passage is then
        // centred as an empty one, not pushed by millions of spaces.
        {"centred passage of a negative width", table_base + "z=4294967196\n", "<PT1>\n<Centrer>z\nab<FIN>\n", 20,
         3, "<PT1>\n  z\nab<FIN>\n", ""},
        {"centred wider than W", table_base, "<PT1>\n<Centrer>ddddd\nab<FIN>\n", 50, 3, "<PT1>\nddddd\nab<FIN>\n",
         ""},
        {"centring goes on over automatic breaks", table_base, "<PT1>\n<Centrer>aa aa aa\nab<FIN>\n", 20, 3,
         "<PT1>\naa aa\n aa\nab<FIN>\n", ""},
        {"centring ends at a new box tag", table_base, "<PT1>\n<Centrer>aa<NEW>\nbb<FIN>\n", 20, 3,
         "<PT1>\n aa<NEW>\nbb<FIN>\n", ""},
        {"nested marker held back with the passage", table_base, "<PT1>\n<Centrer>aa<PT2>\nbb\n<FIN>\n", 100, 3,
         "<PT1>\n" + std::string(10, ' ') + "aa<PT2>\nbb\n<FIN>\n",
         "Attention, le pointeur numéro 2 a été détecté dans le bloc du pointeur 1...\n"},
        {"missing character before the end tag", table_base, "<PT1>\na\xc3\xa9<FIN>\n<PT2>\nb<FIN>\n", 100, 3,
         "<PT1>\na\xc3\xa9<FIN>\n<PT2>\nb<FIN>\n",
         "Le caractère '195' est inconnu (\"\xc3\xa9<FIN>\\n<\")\nLe caractère '169' est inconnu (\"\xa9<FIN>\\n<P\")\n"},
        {"missing character before a line break", table_base, "<PT1>\nx\nb<FIN>\n", 100, 1, "<PT1>\nx<BOITE>\nb<FIN>\n",
         "Le caractère '120' est inconnu (\"x\\nb<FIN>\\n\")\n"},
        {"zero byte", table_base, "<PT1>\na\0b<FIN>\n"s, 100, 3, "<PT1>\na\0b<FIN>\n"s,
         "Le caractère '0' est inconnu (\"\0b<FIN>\\n\")\n"s},
        // Held back words are written, not lost.
        {"second Centrer", table_base, "<PT1>\n<Centrer>aa<Centrer>bb\n<FIN>\n", 100, 3,
         "<PT1>\n" + sp11 + "aa" + sp11 + "bb\n<FIN>\n", ""},
        {"end tag inside a passage", table_base, "<PT1>\n<Centrer>aa<FIN>\n", 100, 3, "<PT1>\n" + sp11 + "aa<FIN>\n",
         ""},
        {"end of text inside a passage", table_base, "<PT1>\n<Centrer>aa", 100, 3, "<PT1>\n" + sp11 + "aa",
         "Attention, le bloc du pointeur 1 n'a pas de balise de fin.\n"},
        {"end of text inside a passage, nothing held", table_base, "<PT1>\n<Centrer>", 100, 3, "<PT1>\n" + std::string(12, ' '),
         "Attention, le bloc du pointeur 1 n'a pas de balise de fin.\n"},
        // A space that ends the text: the word after it is 0 wide.
        {"last space fits", table_base, "<PT1>\naaaa ", 20, 3, "<PT1>\naaaa ",
         "Attention, le bloc du pointeur 1 n'a pas de balise de fin.\n"},
        {"last space breaks", table_base, "<PT1>\naaaa ", 19, 3, "<PT1>\naaaa\n",
         "Attention, le bloc du pointeur 1 n'a pas de balise de fin.\n"},
        {"space width 0: no indent", table_espace_nul, "<PT1>\n<Centrer>aa bb\n<FIN>\n", 100, 3,
         "<PT1>\naa bb\n<FIN>\n", ""},
        {"tags have width 0", table_base, "<PT1>\naaaa <Centrer>a<FIN>\n", 20, 3, "<PT1>\naaaa   a<FIN>\n", ""},
    };
    // EXPECT rather than ASSERT, with the name of the case in the report, so one failure does not
    // hide the cases after it.
    for (const Cas& c : cas) {
        const Resultat r = formater(c.table, c.source, c.W, c.L);
        EXPECT_EQ(r.texte, c.sortie) << c.nom;
        EXPECT_EQ(r.messages, c.messages) << c.nom;
    }
}

// A realistic table: letters, digits and punctuation of various widths
// (a few left out, to be reported), groups, the tags of a game.
struct Table_generee {
    // The same entries twice: as the text that charger_texte reads, and already decoded for the
    // model. They have to stay in step, or the comparison fails for a reason that lies in neither
    // formatter.
    std::string fichier;
    modele::Table modele;
};

// Draws a table from alea. The number and order of the draws decide what the seed gives for the
// script and the sizes drawn afterwards, so adding or moving a draw changes the later cases of the
// same seed.
Table_generee generer_table(std::mt19937& alea)
{
    Table_generee g;
    // Adds one entry to both forms at once. valeur is the right-hand side as written in the file,
    // e its decoded meaning; the caller makes sure that they agree.
    auto ajouter = [&](const std::string& cle, const std::string& valeur, Entree e) {
        std::string ecrite;
        // A raw line feed inside a key would end the entry's line in the file, so it is written as
        // a backslash and an n. The model keeps the real byte, and longueur_max counts that one
        // byte.
        for (char c : cle) ecrite += c == '\n' ? std::string("\\n") : std::string(1, c);
        g.fichier += ecrite + "=" + valeur + "\n";
        g.modele.cles[cle] = e;
        g.modele.longueur_max = std::max(g.modele.longueur_max, cle.size());
    };
    auto largeur = [&](const std::string& cle, std::int32_t l) { ajouter(cle, std::to_string(l), Entree{LARGEUR, l}); };
    const std::string caracteres = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?'-:";
    // About one character in 25 gets no entry, so that ordinary words also produce notices.
    for (char c : caracteres)
        if (alea() % 25 != 0) largeur(std::string(1, c), 1 + static_cast<std::int32_t>(alea() % 8));
    // Groups share their first byte with others or with single letters, which puts the longest
    // match to work. When an accented letter is left out, each of its two bytes is missing.
    for (const char* groupe : {"ch", "qu", "ou", "\xc3\xa9", "\xc3\xa8", "\xc3\xa0", "\xc3\xa7"})
        if (alea() % 6 != 0) largeur(groupe, 3 + static_cast<std::int32_t>(alea() % 9));
    largeur("<PAUSE>", 0);
    largeur("<HEROS>", 30 + static_cast<std::int32_t>(alea() % 20));
    largeur("<0A>", 0);
    if (alea() % 2) largeur("<NOM_DU_ROYAUME_LOINTAIN>", 60);  // a window longer than nine
    // From 0 to 5: the width 0, where centring adds no indent, comes up regularly.
    const std::int32_t espace = static_cast<std::int32_t>(alea() % 6);
    ajouter(" ", std::to_string(espace), Entree{ESPACE, espace});
    ajouter("\n", "LINEBREAK", Entree{LINEBREAK, 0});
    ajouter("<BOITE>\n", "NEW_DEFAUT", Entree{NEW_DEFAUT, 0});
    ajouter("<NEW>\n", "NEW", Entree{NEW, 0});
    ajouter("<FIN>\n", "FIN", Entree{FIN, 0});
    // An end tag without a line feed, so that the text after it starts right behind the bracket.
    ajouter("<FIN2>", "FIN", Entree{FIN, 0});
    // Put into the model alone: the formatter knows this tag without an entry in the file.
    g.modele.cles["<Centrer>"] = Entree{CENTRER, 0};
    // What the model writes for an automatic break and for a full box. Both must be the very keys
    // given as LINEBREAK and NEW_DEFAUT above.
    g.modele.linebreak = "\n";
    g.modele.new_defaut = "<BOITE>\n";
    return g;
}

// The last item must stay last: generer_script rebuilds it with its length, as a plain C string
// would stop at the zero byte. The tilde and the byte 0xFF are given no entry by generer_table, so
// they are reported with any seed. The literal split before a final e keeps that letter out of the
// hexadecimal escape.
const char* const vocabulaire[] = {
    "le",    "la",       "les",     "un",      "une",        "chevalier", "princesse", "\xc3\xa9p\xc3\xa9" "e",
    "ch\xc3\xa2teau", "aventure", "bonjour", "merci",   "qu'il",      "tr\xc3\xa8s", "loin",  "royaume",
    "Ah!",   "Quoi?",    "...",     "dragon",  "for\xc3\xaat", "village", "HP:",     "12",
    "<HEROS>", "<PAUSE>", "<0A>", "<NOM_DU_ROYAUME_LOINTAIN>", "~", "z\xff", "x\0y",
};

// One marker in eight has a number of 10000 or more, up to 2009999, which makes it at least ten
// bytes long, past a window of nine. One in five is written without padding: 7 gives <PT7> instead
// of <PT0007>. The longest takes 12 bytes, well within the buffer.
std::string marqueur(std::mt19937& alea)
{
    const unsigned n = alea() % 8 == 0 ? 10000 + alea() % 2000000 : alea() % 10000;
    char m[32];
    std::snprintf(m, sizeof m, alea() % 5 == 0 ? "<PT%u>\n" : "<PT%04u>\n", n);
    return m;
}

// Builds one to six blocks of up to 39 pieces, chosen by percentage: 55 words, 23 spaces, 7 line
// feeds, then tags and broken markers in small shares. The pieces are joined blindly, so a word
// may be glued to a tag or to another word.
std::string generer_script(std::mt19937& alea)
{
    std::string s;
    // Text ahead of the first marker, which is read and may give notices but is not written.
    if (alea() % 3 == 0) s += "Texte du jeu\n\n";
    const int blocs = 1 + static_cast<int>(alea() % 6);
    for (int b = 0; b < blocs; ++b) {
        s += marqueur(alea);
        if (alea() % 10 == 0) s += marqueur(alea);  // two pointers to one text
        const int n = static_cast<int>(alea() % 40);
        for (int i = 0; i < n; ++i) {
            const unsigned r = alea() % 100;
            if (r < 55) {
                const std::size_t nb = sizeof vocabulaire / sizeof *vocabulaire;
                const std::size_t v = alea() % nb;
                s += v + 1 == nb ? std::string("x\0y", 3) : std::string(vocabulaire[v]);
            } else if (r < 78) {
                s += alea() % 8 == 0 ? "  " : " ";
            } else if (r < 85) {
                s += "\n";
            } else if (r < 89) {
                s += "<Centrer>";
            } else if (r < 92) {
                s += "<BOITE>\n";
            } else if (r < 94) {
                s += "<NEW>\n";
            } else if (r < 95) {
                // A marker in the middle of a block, which must be noticed without starting a new
                // block.
                s += marqueur(alea);
            } else if (r < 97) {
                s += "<FIN2>";
            } else {
                s += "<PT";  // a marker cut short
            }
        }
        // Of 20 draws, 16 end the block plainly and 2 put an accented letter right before the end
        // tag. The last 2 write no end tag, so the block runs on into the next one or to the end
        // of the text.
        const unsigned fin = alea() % 20;
        if (fin < 16)
            s += "<FIN>\n";
        else if (fin < 18)
            s += "\xc3\xa9<FIN>\n";
        if (alea() % 4 == 0) s += "\n";
    }
    // If the last block is still open, this leaves a space with no word after it.
    if (alea() % 5 == 0) s += " ";
    return s;
}

// Each seed rebuilds its whole case, and a failure prints the seed, so one case can be run again
// alone. ASSERT stops at the first seed that differs.
TEST(Formater, MatchesTheLiteralModel)
{
    for (unsigned graine = 1; graine <= 2000; ++graine) {
        std::mt19937 alea(graine);
        const Table_generee g = generer_table(alea);
        Table_format t;
        Output_buffer charge;
        ASSERT_TRUE(t.charger_texte(g.fichier, charge)) << graine;
        // The generated file must load without a notice; otherwise the two tables might not hold
        // the same entries.
        ASSERT_EQ(texte_de(charge), "") << graine;
        const std::string script = generer_script(alea);
        const std::int32_t W = 10 + static_cast<std::int32_t>(alea() % 150);
        // From 0 to 4. The line count starts at 1 and goes up, so with L at 0 no break turns into
        // a new box.
        const std::int32_t L = static_cast<std::int32_t>(alea() % 5);

        std::string messages_modele;
        const std::vector<modele::Mot> attendus = modele::decouper(g.modele, script, messages_modele);
        Output_buffer m;
        const std::vector<Mot> mots = decouper(script.data(), script.size(), t, m);
        // The words are compared before the finished text, so a fault in the cutting shows up at
        // its word and not as a difference somewhere in the output.
        ASSERT_EQ(mots.size(), attendus.size()) << graine;
        for (std::size_t i = 0; i < mots.size(); ++i) {
            ASSERT_EQ(std::string(mots[i].texte), attendus[i].texte) << graine << " word " << i;
            ASSERT_EQ(mots[i].largeur, attendus[i].largeur) << graine << " word " << i;
            ASSERT_EQ(mots[i].type, attendus[i].type) << graine << " word " << i;
            ASSERT_EQ(mots[i].numero, attendus[i].numero) << graine << " word " << i;
        }
        ASSERT_EQ(texte_de(m), messages_modele) << graine;

        // Formatting cuts the text again and repeats the notices of the cutting. Without the
        // clear, and a new buffer for the other side, they would be counted twice.
        messages_modele.clear();
        const std::string attendu = modele::formater(g.modele, script, W, L, messages_modele);
        Output_buffer m2;
        const std::string obtenu = formater(script.data(), script.size(), t, W, L, m2);
        ASSERT_EQ(obtenu, attendu) << graine;
        ASSERT_EQ(texte_de(m2), messages_modele) << graine;
    }
}

// lire_mot with windows of every length on texts dense in shared prefixes.
TEST(LireMot, MatchesTheLiteralModelWithAnyWindow)
{
    // The space and the zero byte must stay at the end: the keys below are drawn from all but the
    // last two characters, the texts from the whole string.
    const std::string alphabet = "ab<PT1>\n "s + '\0';
    for (unsigned graine = 1; graine <= 500; ++graine) {
        std::mt19937 alea(graine);
        modele::Table mt;
        std::string fichier = base_table;
        mt.cles = {{" ", {ESPACE, 4}}, {"\n", {LINEBREAK, 0}}, {"[NEW]\n", {NEW_DEFAUT, 0}}, {"<Centrer>", {CENTRER, 0}}};
        const int n = static_cast<int>(alea() % 30);
        for (int i = 0; i < n; ++i) {
            std::string cle;
            const std::size_t l = 1 + alea() % 12;
            for (std::size_t j = 0; j < l; ++j) cle += alphabet[alea() % (alphabet.size() - 2)];  // no space, no zero
            // Keys with a line feed would need escaping in the file, and a repeated key would
            // depend on which entry wins. Both are passed over, so fewer than n keys may be added.
            if (cle.find('\n') != std::string::npos || cle.find('=') != std::string::npos || mt.cles.count(cle)) continue;
            const std::int32_t v = static_cast<std::int32_t>(alea() % 10);
            const Type_entree types[] = {LARGEUR, LARGEUR, LARGEUR, FIN, NEW};
            const Type_entree ty = types[alea() % 5];
            fichier += cle + "=" + (ty == LARGEUR ? std::to_string(v) : ty == FIN ? "FIN" : "NEW") + "\n";
            mt.cles[cle] = Entree{ty, ty == LARGEUR ? v : 0};
        }
        Table_format t;
        Output_buffer charge;
        ASSERT_TRUE(t.charger_texte(fichier, charge)) << graine;
        for (int k = 0; k < 40; ++k) {
            std::string texte;
            const std::size_t l = 1 + alea() % 30;
            for (std::size_t j = 0; j < l; ++j) texte += alphabet[alea() % alphabet.size()];
            // From 0 to 15, whatever the longest key is. A key longer than the window must then be
            // missed by both sides, while a marker is still found, even with a window of 0.
            const std::size_t fenetre = alea() % 16;
            std::string attendus;
            const modele::Mot a = modele::lire_mot(mt, texte, 0, fenetre, attendus);
            Output_buffer m;
            const Mot b = lire_mot(texte.data(), texte.size(), t, fenetre, m);
            ASSERT_EQ(std::string(b.texte), a.texte) << graine << " " << k;
            ASSERT_EQ(b.largeur, a.largeur) << graine << " " << k;
            ASSERT_EQ(b.type, a.type) << graine << " " << k;
            ASSERT_EQ(b.numero, a.numero) << graine << " " << k;
            ASSERT_EQ(texte_de(m), attendus) << graine << " " << k;
        }
    }
}

// The files of one run, in the given folder (the test's own by default),
// removed when the run is checked.
struct Fichiers {
    std::string source, destination, table;
    // Only puts the names together. A test writes the files it needs and leaves the others out to
    // provoke a failure.
    explicit Fichiers(const std::string& nom, const std::string& dossier = dossier_test())
        : source(dossier + nom + ".txt"), destination(dossier + nom + ".out"), table(dossier + nom + ".tbl")
    {
    }
    // Removes whatever the three fields name at this moment, so a test that points a field at
    // something else must put it back first. A file that was never made is no problem, as the
    // results are ignored.
    ~Fichiers()
    {
        std::remove(source.c_str());
        std::remove(destination.c_str());
        std::remove(table.c_str());
    }
};

struct Execution {
    bool ok;
    std::string console;
};

// Runs the formatter on the files while console_de collects what it prints. ok is set from inside
// the lambda, so it may be read only after console_de has returned.
Execution executer(const Fichiers& f, std::int32_t W, std::int32_t L)
{
    bool ok = false;
    const std::string console =
        console_de([&] { ok = mettre_en_forme(f.source.c_str(), f.destination.c_str(), f.table.c_str(), W, L, *sortie); });
    return {ok, console};
}

TEST(MettreEnForme, NormalRun)
{
    const Fichiers f("normal");
    // Saved with CR LF line ends: they are line feeds once read.
    ecrire(f.source, "intro\r\n<PT0001>\r\naaaa bb<FIN>\r\n<PT0002>\r\nab<FIN>\r\n");
    ecrire(f.table, table_base);
    // A longer life for old contents would show here: a successful run must replace them entirely.
    ecrire(f.destination, "old contents");
    const Execution r = executer(f, 20, 3);
    EXPECT_TRUE(r.ok);
    // The text before the first marker is not written, but it is still cut into words, so its five
    // unknown letters are reported. No notice for byte 13 appears, which shows that the carriage
    // returns were gone before the cutting.
    EXPECT_EQ(r.console,
              "Le caractère '105' est inconnu (\"intro\\n<PT\")\nLe caractère '110' est inconnu (\"ntro\\n<PT0\")\n"
              "Le caractère '116' est inconnu (\"tro\\n<PT00\")\nLe caractère '114' est inconnu (\"ro\\n<PT000\")\n"
              "Le caractère '111' est inconnu (\"o\\n<PT0001\")\n");
    EXPECT_EQ(lire(f.destination), "<PT0001>\naaaa\nbb<FIN>\n<PT0002>\nab<FIN>\n");
}

TEST(MettreEnForme, DestinationNamedLikeTheSource)
{
    // The source is read before the new text takes its place: it is
    // formatted in place instead of being emptied first.
    const Fichiers f("sur_place");
    ecrire(f.source, "<PT0001>\naaaa bb<FIN>\n");
    ecrire(f.table, table_base);
    bool ok = false;
    // Called directly, since executer would pass f.destination and not the source a second time.
    EXPECT_EQ(console_de([&] { ok = mettre_en_forme(f.source.c_str(), f.source.c_str(), f.table.c_str(), 20, 3, *sortie); }),
              "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(lire(f.source), "<PT0001>\naaaa\nbb<FIN>\n");
}

TEST(MettreEnForme, Failures)
{
    // A folder of its own lets the end of the test check that the failed runs left nothing behind.
    // Each block below removes its files when its f goes out of scope.
    const std::string dossier = chemin_test("echecs/");
    ASSERT_EQ(::mkdir(dossier.c_str(), 0777), 0);
    const auto dans = [&](const std::string& nom) { return Fichiers(nom, dossier); };
    {
        // The table cannot be read: the destination is not touched.
        const Fichiers f = dans("sans_table");
        ecrire(f.source, "<PT1>\na<FIN>\n");
        ecrire(f.destination, "old contents");
        const Execution r = executer(f, 20, 3);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.console, "fopen_error : Impossible d'ouvrir le fichier \"" + f.table + "\"\n");
        EXPECT_EQ(lire(f.destination), "old contents");
    }
    {
        // An unusable table: its notices, and the old destination stays.
        const Fichiers f = dans("table_inutilisable");
        ecrire(f.source, "<PT1>\na<FIN>\n");
        ecrire(f.table, "a=4\n=3\n");
        ecrire(f.destination, "old contents");
        const Execution r = executer(f, 20, 3);
        EXPECT_FALSE(r.ok);
        // Two notices: the line without a key is reported and passed over, then the lack of an
        // entry for the space makes the table unusable.
        EXPECT_EQ(r.console,
                  "Une entrée vide a été detectée (\"=3\")\nL'espace n'a pas été défini... Arrêt du programme...\n");
        EXPECT_EQ(lire(f.destination), "old contents");
    }
    {
        // An unusable table and no destination yet: none is made.
        const Fichiers f = dans("table_inutilisable_neuve");
        ecrire(f.source, "<PT1>\na<FIN>\n");
        ecrire(f.table, "a=4\n");
        const Execution r = executer(f, 20, 3);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(existe(f.destination));
    }
    {
        // No source: the old destination stays, and a new one is not made.
        const Fichiers f = dans("sans_source");
        ecrire(f.table, table_base);
        ecrire(f.destination, "old contents");
        const Execution r = executer(f, 20, 3);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.console, "fopen_error : Impossible d'ouvrir le fichier \"" + f.source + "\"\n");
        EXPECT_EQ(lire(f.destination), "old contents");
        // The same run once more without an old destination: the failure must not create one.
        std::remove(f.destination.c_str());
        EXPECT_FALSE(executer(f, 20, 3).ok);
        EXPECT_FALSE(existe(f.destination));
    }
    {
        // The source is a folder: it opens but cannot be read.
        Fichiers f = dans("source_dossier");
        ecrire(f.table, table_base);
        ecrire(f.destination, "old contents");
        f.source = dossier;
        const Execution r = executer(f, 20, 3);
        // Put back before f is destroyed, as its destructor would otherwise call std::remove on
        // the folder itself.
        f.source = dossier + "source_dossier.txt";
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.console, "fopen_error : Impossible d'ouvrir le fichier \"" + dossier + "\"\n");
        EXPECT_EQ(lire(f.destination), "old contents");
    }
    EXPECT_EQ(noms_dans(dossier, ".tavrel-"), std::vector<std::string>());
    // rmdir refuses a folder that is not empty, so its success shows that no file of any kind
    // remains.
    EXPECT_EQ(::rmdir(dossier.c_str()), 0);
    {
        // A destination that cannot be created.
        Fichiers f("sans_dossier");
        ecrire(f.source, "<PT1>\na<FIN>\n");
        ecrire(f.table, table_base);
        // The parent folder does not exist, so the failure comes from the destination while source
        // and table are both fine.
        f.destination = chemin_test("dossier_absent/sortie.txt");
        const Execution r = executer(f, 20, 3);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.console, "fopen_error : Impossible d'ouvrir le fichier \"" + f.destination + "\"\n");
    }
    // On Linux, writes to this device fail for lack of space. With buffered output the error may
    // come as late as the flush or the close, so the result has to take those into account.
    // Elsewhere the case is skipped.
    if (existe("/dev/full")) {
        // A full disk is a failure, not a completed run.
        Fichiers f("plein");
        ecrire(f.source, "<PT1>\na<FIN>\n");
        ecrire(f.table, table_base);
        f.destination = "/dev/full";
        const Execution r = executer(f, 20, 3);
        // Put back before the destructor runs, which would otherwise try to remove the device.
        f.destination = chemin_test("plein.out");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.console, "Impossible d'écrire dans le fichier \"/dev/full\"\n");
    }
}

}  // namespace
