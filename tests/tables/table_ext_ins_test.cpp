/*
 * Checks how a table file becomes the two sides of a Table_ext_ins: extraction, from code to text,
 * and insertion, from text to code. A line is split at its first =, its code is padded to whole
 * bytes and its text decoded, then each side accepts or refuses the entry on its own, according to
 * the load mode. Many tests feed text through charger and compare the notices it returns before
 * looking at the entries; the last ones write real files and go through ouvrir. A new table
 * already holds 256 raw-byte tags for insertion until fermer drops them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/error.hpp"
#include "tables/table_ext_ins.hpp"
#include "tests/support.hpp"
#include "tests/tables/support_tables.hpp"

namespace {

TEST(TableExtIns, NouvelleTable)
{
    Table_ext_ins t;
    // 4 is the length of a tag such as <00>. The largest code size stays 0 although the tags have
    // one-byte codes, so it does not count them.
    EXPECT_EQ(t.taille_max_texte(), 4u);
    EXPECT_EQ(t.taille_max_code(), 0u);
    EXPECT_TRUE(t.extraction().empty());
    ASSERT_EQ(t.insertion().size(), 256u);
    EXPECT_EQ(code(t, "<00>"), "00");
    EXPECT_EQ(code(t, "<0A>"), "0A");
    EXPECT_EQ(code(t, "<FF>"), "FF");
    EXPECT_EQ(code(t, "<0a>"), "absent");
    EXPECT_EQ(texte(t, "00"), nullptr);

    std::string attendu = "Table extraction\n----------------\nTable insertion\n---------------\n";
    for (int b = 0; b < 256; ++b) {
        char ligne[32];
        std::snprintf(ligne, sizeof ligne, "%02X\t\"<%02X>\"\n", b, b);
        attendu += ligne;
    }
    EXPECT_EQ(liste(t), attendu);
}

TEST(TableExtIns, FormatDuFichier)
{
    Table_ext_ins t;
    t.fermer();
    // Codes are padded to whole bytes with a zero in front (041 becomes 0041, 4 becomes 04), the
    // first = ends the code (42=a=b gives a=b), and trailing spaces and tabs belong to the text.
    const std::string messages = charger(t,
        "41=A\n"
        "\n"
        "8140= \n"
        "00=\\n\n"
        "3D==\n"
        "42=a=b\n"
        "=A\n"
        "43=\n"
        "sans egal\n"
        "041=x\n"
        "4=y\n"
        "44 =z\n"
        "45=fin  \t\n"
        "46=\\\\n\n"
        "47=dernier");
    EXPECT_EQ(messages,
              "Une entrée vide a été detectée\n"
              "Une entrée vide a été detectée (=A)\n"
              "Une entrée vide a été detectée (43=)\n"
              "Une entrée vide a été detectée\n"
              "Une entrée dont le code n'est pas hexadécimal a été ignorée (\"44 =z\")\n");
    EXPECT_EQ(*texte(t, "41"), "A");
    EXPECT_EQ(*texte(t, "8140"), " ");
    EXPECT_EQ(*texte(t, "00"), "\n");
    EXPECT_EQ(*texte(t, "3D"), "=");
    EXPECT_EQ(*texte(t, "42"), "a=b");
    EXPECT_EQ(*texte(t, "0041"), "x");
    EXPECT_EQ(*texte(t, "04"), "y");
    EXPECT_EQ(texte(t, "0400"), nullptr);  // "44 " is not made of hexadecimal digits
    EXPECT_EQ(code(t, "z"), "absent");
    EXPECT_EQ(*texte(t, "45"), "fin  \t");
    // The file has two backslashes and an n: the first backslash stays, and the pair after it
    // becomes a line break.
    EXPECT_EQ(*texte(t, "46"), "\\\n");
    EXPECT_EQ(*texte(t, "47"), "dernier");
    EXPECT_EQ(texte(t, "43"), nullptr);
    EXPECT_EQ(code(t, "\n"), "00");
    EXPECT_EQ(t.taille_max_code(), 2u);
    EXPECT_EQ(t.taille_max_texte(), 7u);

    // Extraction is ordered by code length, then by bytes, so 47 comes before 0041; insertion is
    // ordered by the bytes of the text, so the line break comes first and y last.
    EXPECT_EQ(liste(t),
              "Table extraction\n----------------\n"
              "00\t\"\\n\"\n04\t\"y\"\n3D\t\"=\"\n41\t\"A\"\n42\t\"a=b\"\n45\t\"fin  \t\"\n46\t\"\\\\n\"\n"
              "47\t\"dernier\"\n0041\t\"x\"\n8140\t\" \"\n"
              "Table insertion\n---------------\n"
              "00\t\"\\n\"\n8140\t\" \"\n3D\t\"=\"\n41\t\"A\"\n46\t\"\\\\n\"\n42\t\"a=b\"\n47\t\"dernier\"\n"
              "45\t\"fin  \t\"\n0041\t\"x\"\n04\t\"y\"\n");
}

// Lines of tables written for other tools and by hand: each case is one
// line, with the notice it gives and the entry it stores (none for "").
TEST(TableExtIns, LignesDAutresOutils)
{
    const std::string non_hexa = "Une entrée dont le code n'est pas hexadécimal a été ignorée (\"";
    // An empty code means that nothing may be stored. A leading / changes nothing in the entry,
    // while a leading * adds a line break to its text: *FD=<LINE> stores <LINE> and a break, *FE
    // alone just the break.
    struct Cas {
        std::string ligne, messages, code, texte;
    } cas[] = {
        {"41 = A", non_hexa + "41 = A\")\n", "", ""},
        {"41 =A", non_hexa + "41 =A\")\n", "", ""},
        {"; C0= ", non_hexa + "; C0= \")\n", "", ""},
        {"FF**=", non_hexa + "FF**=\")\n", "", ""},
        {"FF**=x", non_hexa + "FF**=x\")\n", "", ""},
        {"0x41=A", non_hexa + "0x41=A\")\n", "", ""},
        {"zz=", non_hexa + "zz=\")\n", "", ""},
        {"*G1", non_hexa + "*G1\")\n", "", ""},
        {"/4 1=A", non_hexa + "/4 1=A\")\n", "", ""},
        {"#41=A", non_hexa + "#41=A\")\n", "", ""},
        // Odd counts of digits keep their meaning; values keep every character.
        {"123=x", "", "0123", "x"},
        {"a=x", "", "0A", "x"},
        {"41= A", "", "41", " A"},
        {"41=A ", "", "41", "A "},
        // End codes and line-break codes.
        {"/FF=<END>", "", "FF", "<END>"},
        {"/ff=\\n", "", "FF", "\n"},
        {"*FE", "", "FE", "\n"},
        {"*FE=", "", "FE", "\n"},
        {"*FD=<LINE>", "", "FD", "<LINE>\n"},
        {"*FD=a=b", "", "FD", "a=b\n"},
        {"/FF", "Une entrée vide a été detectée\n", "", ""},
        {"/FF=", "Une entrée vide a été detectée (/FF=)\n", "", ""},
        {"/=A", "Une entrée vide a été detectée (/=A)\n", "", ""},
        {"*", "Une entrée vide a été detectée (*)\n", "", ""},
        {"*=x", "Une entrée vide a été detectée (*=x)\n", "", ""},
        // Comments: "#" or ";" first and no "=" anywhere.
        {"# table de test", "", "", ""},
        {";commentaire", "", "", ""},
        {"#", "", "", ""},
        {";", "", "", ""},
        {" # pas au début", "Une entrée vide a été detectée\n", "", ""},
        {";=", non_hexa + ";=\")\n", "", ""},
    };
    for (const Cas& c : cas) {
        Table_ext_ins t;
        EXPECT_EQ(charger_seule(t, c.ligne), c.messages) << c.ligne;
        if (c.code.empty()) {
            EXPECT_TRUE(t.extraction().empty()) << c.ligne;
            // A new table would have 256 entries here, so charger_seule has to work on an emptied
            // one; otherwise this check could not tell whether a refused line left something
            // behind.
            EXPECT_TRUE(t.insertion().empty()) << c.ligne;
            continue;
        }
        ASSERT_EQ(t.extraction().size(), 1u) << c.ligne;
        EXPECT_EQ(t.extraction().begin()->first.en_hexa(), c.code) << c.ligne;
        EXPECT_EQ(t.extraction().begin()->second, c.texte) << c.ligne;
        EXPECT_EQ(code(t, c.texte), c.code) << c.ligne;
    }
}

// The conflict messages quote such lines as the file wrote them.
TEST(TableExtIns, ConflitsDesLignesDeSaut)
{
    Table_ext_ins t;
    // Each refusal concerns one side. The text of *FE is already coded by 0A, so FE is kept for
    // extraction only; the code of /0A=fin is already taken, so fin is kept for insertion only.
    EXPECT_EQ(charger(t, "0A=\\n\n*FE\n/0A=fin\n"),
              "Attention, il existe déjà une entrée : \"0A=\\n\"\n"
              "L'entrée \"*FE\" sera ignorée en cas d'insertion\n"
              "Attention, il existe déjà une entrée : \"0A=\\n\"\n"
              "L'entrée \"/0A=fin\" sera ignorée en cas d'extraction\n");
    EXPECT_EQ(*texte(t, "FE"), "\n");
    EXPECT_EQ(code(t, "\n"), "0A");
    EXPECT_EQ(code(t, "fin"), "0A");
}

// A whole table as a hand-made one for other tools looks.
TEST(TableExtIns, TableAvecCommentaires)
{
    Table_ext_ins t;
    t.fermer();
    const std::string messages = charger(t,
        "# Table du jeu\n"
        ";; lettres\n"
        "41=A\n"
        "; C0= \n"
        "42 = B\n"
        "8140= \n"
        "FF**=\n"
        "/FF=<END>\n"
        "*FE\n");
    // The two comment lines pass without a notice, but "; C0= " contains an = and is therefore
    // read as an entry, whose code is then refused.
    EXPECT_EQ(messages, "Une entrée dont le code n'est pas hexadécimal a été ignorée (\"; C0= \")\n"
                        "Une entrée dont le code n'est pas hexadécimal a été ignorée (\"42 = B\")\n"
                        "Une entrée dont le code n'est pas hexadécimal a été ignorée (\"FF**=\")\n");
    EXPECT_EQ(liste(t), "Table extraction\n----------------\n"
                        "41\t\"A\"\nFE\t\"\\n\"\nFF\t\"<END>\"\n8140\t\" \"\n"
                        "Table insertion\n---------------\n"
                        "FE\t\"\\n\"\n8140\t\" \"\nFF\t\"<END>\"\n41\t\"A\"\n");
    // No 00 code was made from the bad keys.
    EXPECT_EQ(texte(t, "00"), nullptr);
    EXPECT_EQ(texte(t, "0000"), nullptr);
    EXPECT_EQ(t.taille_max_code(), 2u);
    EXPECT_EQ(t.taille_max_texte(), 5u);
}

TEST(TableExtIns, UnSautFinalNeFaitPasDeLigne)
{
    // A break ends the line before it: 41=A with two breaks leaves one empty line, a lone break is
    // one empty line, and an empty file has none.
    struct Cas {
        const char *contenu, *messages;
    } cas[] = {
        {"41=A\n", ""},
        {"41=A", ""},
        {"41=A\n\n", "Une entrée vide a été detectée\n"},
        {"\n", "Une entrée vide a été detectée\n"},
        {"", ""},
    };
    for (const Cas& c : cas) {
        Table_ext_ins t;
        EXPECT_EQ(charger(t, c.contenu), c.messages) << c.contenu;
    }
}

// One file of conflicts loaded under each mode: the messages and what each
// side keeps.
TEST(TableExtIns, Modes)
{
    // The second line repeats a text, the third a code, and the fourth the built-in tag for 0A, so
    // each kind of conflict occurs once.
    const std::string fichier = "41=A\n61=A\n41=B\n0A=<0A>\n";
    const std::string ext_41A_ins = "Attention, il existe déjà une entrée : \"41=A\"\n"
                                    "L'entrée \"61=A\" sera ignorée en cas d'insertion\n";
    const std::string ext_41A_ext = "Attention, il existe déjà une entrée : \"41=A\"\n"
                                    "L'entrée \"41=B\" sera ignorée en cas d'extraction\n";
    const std::string builtin = "Attention, il existe déjà une entrée : \"0A=<0A>\"\n"
                                "L'entrée \"0A=<0A>\" sera ignorée en cas d'insertion\n";
    // Mode 0 keeps the first entry on both sides, 1 in extraction only, 2 in insertion only, and 3
    // on neither; -7 acts like 3. Where the last entry wins there is no notice. In mode 1, A moves
    // from 41 to 61 on insertion while 41 still reads A.
    struct Cas {
        int mode;
        std::string messages;
        const char* texte41;
        const char* code_A;
        const char* code_B;
        bool code0A_remplace;
    } cas[] = {
        {0, ext_41A_ins + ext_41A_ext + builtin, "A", "41", "41", false},
        {1, ext_41A_ext, "A", "61", "41", true},
        {2, ext_41A_ins + builtin, "B", "41", "41", false},
        {3, "", "B", "61", "41", true},
        {-7, "", "B", "61", "41", true},
    };
    for (const Cas& c : cas) {
        Table_ext_ins t;
        EXPECT_EQ(charger(t, fichier, c.mode), c.messages) << c.mode;
        EXPECT_EQ(*texte(t, "41"), c.texte41) << c.mode;
        EXPECT_EQ(*texte(t, "61"), "A") << c.mode;
        EXPECT_EQ(*texte(t, "0A"), "<0A>") << c.mode;
        EXPECT_EQ(code(t, "A"), c.code_A) << c.mode;
        EXPECT_EQ(code(t, "B"), c.code_B) << c.mode;
        EXPECT_EQ(code(t, "<0A>"), "0A") << c.mode;  // same code either way
        // The 256 tags plus A and B; <0A> was already there, so loading it adds nothing.
        EXPECT_EQ(t.insertion().size(), 258u) << c.mode;
        EXPECT_EQ(t.taille_max_code(), 1u);
        EXPECT_EQ(t.taille_max_texte(), 4u);
    }
}

TEST(TableExtIns, ConflitsMontrentLesFormesEcrites)
{
    // The stored entry through en_hexa and coder_sauts, the new one as written.
    Table_ext_ins t;
    t.fermer();
    // 00A has three digits and becomes 000A, a different code from 0A, so only the text clashes.
    EXPECT_EQ(charger(t, "0a=x\\ny\n00A=x\\ny\n"),
              "Attention, il existe déjà une entrée : \"0A=x\\ny\"\n"
              "L'entrée \"00A=x\\ny\" sera ignorée en cas d'insertion\n");
    // Here a is padded to 0A, so it is the code that clashes and not the text.
    EXPECT_EQ(charger(t, "a=z\n"),
              "Attention, il existe déjà une entrée : \"0A=x\\ny\"\n"
              "L'entrée \"a=z\" sera ignorée en cas d'extraction\n");
}

TEST(TableExtIns, MaximaNeBaissentPas)
{
    Table_ext_ins t;
    charger(t, "414243=longtexte\n", 3);
    // Mode 3 gives 414243 a shorter text, but the maximum of 9 set by longtexte stays. The next
    // line then takes longtexte over for 44 on the insertion side.
    charger(t, "414243=c\n", 3);
    charger(t, "44=longtexte\n", 3);
    EXPECT_EQ(t.taille_max_code(), 3u);
    EXPECT_EQ(t.taille_max_texte(), 9u);
    EXPECT_EQ(*texte(t, "414243"), "c");
    EXPECT_EQ(code(t, "longtexte"), "44");
}

TEST(TableExtIns, Fermer)
{
    Table_ext_ins t;
    charger(t, "41=A\n");
    t.fermer();
    // With the tags gone too, both sizes fall back to 0, which replacing an entry does not do.
    EXPECT_EQ(t.taille_max_texte(), 0u);
    EXPECT_EQ(t.taille_max_code(), 0u);
    EXPECT_EQ(code(t, "<41>"), "absent");
    EXPECT_EQ(texte(t, "41"), nullptr);
    EXPECT_EQ(liste(t), "Table extraction\n----------------\nTable insertion\n---------------\n");
    // Loaded again, only the loaded entries: no raw-byte conflict any more.
    EXPECT_EQ(charger(t, "0A=<0A>\n"), "");
    EXPECT_EQ(code(t, "<0A>"), "0A");
    EXPECT_EQ(t.insertion().size(), 1u);
}

TEST(TableExtIns, RecherchesBrutes)
{
    Table_ext_ins t;
    charger(t, "8140=AB\n41=A\n");
    const std::uint8_t rom[] = {0x81, 0x40, 0x41};
    // Stops before the pointer is dereferenced. A lookup matches exactly the length given: 81 40
    // is found, but not 81 alone, nor the three bytes together, nor a length of 0.
    ASSERT_NE(t.chercher_texte(rom, 2), nullptr);
    EXPECT_EQ(*t.chercher_texte(rom, 2), "AB");
    EXPECT_EQ(*t.chercher_texte(rom + 2, 1), "A");
    EXPECT_EQ(t.chercher_texte(rom, 1), nullptr);
    EXPECT_EQ(t.chercher_texte(rom, 3), nullptr);
    EXPECT_EQ(t.chercher_texte(rom, 0), nullptr);
    const char abc[] = "ABC";
    EXPECT_EQ(t.chercher_code(abc, 2)->en_hexa(), "8140");
    EXPECT_EQ(t.chercher_code(abc, 1)->en_hexa(), "41");
    EXPECT_EQ(t.chercher_code(abc + 1, 1), nullptr);
    // The two lookups agree with the ordered sides, replacements included.
    charger(t, "41=Z\n", 3);
    EXPECT_EQ(*t.chercher_texte(rom + 2, 1), "Z");
    // The sides need not mirror each other: A and Z now both lead to 41, while 41 reads only Z. So
    // each side is compared with its own lookup.
    for (const auto& e : t.extraction()) EXPECT_EQ(*t.chercher_texte(e.first), e.second);
    for (const auto& i : t.insertion()) EXPECT_EQ(*t.chercher_code(i.first), i.second);
}

TEST(TableExtIns, LignesLongues)
{
    const std::string cle(400, '4');
    const std::string valeur(1000, 'v');
    Table_ext_ins t;
    // 400 digits make 200 bytes, and neither the key nor the text may be cut at some fixed line
    // length.
    EXPECT_EQ(charger(t, cle + "=" + valeur + "\n"), "");
    EXPECT_EQ(t.taille_max_code(), 200u);
    EXPECT_EQ(t.taille_max_texte(), 1000u);
    EXPECT_EQ(*t.chercher_texte(Octets(cle)), valeur);
}

// What Windows editors save: a UTF-8 byte-order mark, CR LF line ends.
TEST(TableExtIns, OuvrirSansLaMarqueUtf8)
{
    const std::string chemin = chemin_test("table.tbl");
    // The literal is split after the mark because C001 would otherwise be taken as more digits of
    // the last hexadecimal escape. Kept in the text, the mark would become part of the first code,
    // which would no longer be hexadecimal.
    ecrire(chemin, "\xEF\xBB\xBF" "C001=A\r\n8140=\xC3\xA9\r\n");
    Table_ext_ins t;
    Output_buffer o;
    t.ouvrir(chemin.c_str(), 0, o);
    EXPECT_EQ(texte_de(o), "");
    ASSERT_NE(texte(t, "C001"), nullptr);
    EXPECT_EQ(*texte(t, "C001"), "A");
    EXPECT_EQ(*texte(t, "8140"), "\xC3\xA9");
    EXPECT_EQ(t.extraction().size(), 2u);
    EXPECT_EQ(t.taille_max_code(), 2u);
}

// Notepad's "Unicode" (UTF-16 LE) and its big-endian form: refused whole.
TEST(TableExtIns, OuvrirRefuseLUtf16)
{
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    // UTF-16 of ASCII text is a zero byte after each character in little-endian order and before
    // it in big-endian order.
    for (const char c : std::string("41=A\r\n42=B\r\n")) {
        le += c;
        le += '\0';
        be += '\0';
        be += c;
    }
    // The last two contents show that the two-byte mark alone decides: one has nothing after it,
    // the other goes on with plain single-byte text.
    for (const std::string& contenu : {le, be, std::string("\xFF\xFE"), std::string("\xFE\xFF\n41=A\n")}) {
        const std::string chemin = chemin_test("table.tbl");
        ecrire(chemin, contenu);
        Table_ext_ins t;
        Output_buffer o;
        EXPECT_EQ(texte_exception<fopen_error>([&] { t.ouvrir(chemin.c_str(), 0, o); }),
                  "Le fichier \"" + chemin + "\" est en UTF-16 : enregistrez la table en UTF-8 ou en octets");
        EXPECT_EQ(texte_de(o), "");
        // The refusal leaves the table as it was: no extraction entry, and the 256 tags of a new
        // table.
        EXPECT_TRUE(t.extraction().empty());
        EXPECT_EQ(t.insertion().size(), 256u);
        EXPECT_EQ(t.taille_max_texte(), 4u);
    }
}

TEST(TableExtIns, OuvrirSignaleUneTableSansEntree)
{
    struct Cas {
        // These are the notices for single lines; the one about the whole file has to come after
        // them, so the loop appends it.
        std::string contenu, messages;
    } cas[] = {
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"\n\n", "Une entrée vide a été detectée\nUne entrée vide a été detectée\n"},
        {"# rien\r\n; rien\r\n", ""},
        {"41 = A\n=B\n", "Une entrée dont le code n'est pas hexadécimal a été ignorée (\"41 = A\")\n"
                           "Une entrée vide a été detectée (=B)\n"},
    };
    for (const Cas& c : cas) {
        const std::string chemin = chemin_test("table.tbl");
        ecrire(chemin, c.contenu);
        Table_ext_ins t;
        Output_buffer o;
        t.ouvrir(chemin.c_str(), 0, o);
        EXPECT_EQ(texte_de(o), c.messages + "Aucune entrée n'a été lue dans la table \"" + chemin + "\"\n")
            << c.contenu;
    }
    // Entries refused as conflicts were read: no notice.
    const std::string chemin = chemin_test("table.tbl");
    // This entry is stored for extraction and clashes only with the built-in tag on the insertion
    // side.
    ecrire(chemin, "0A=<0A>\n");
    Table_ext_ins t;
    Output_buffer o;
    t.ouvrir(chemin.c_str(), 0, o);
    EXPECT_EQ(texte_de(o), "Attention, il existe déjà une entrée : \"0A=<0A>\"\n"
                           "L'entrée \"0A=<0A>\" sera ignorée en cas d'insertion\n");
}

TEST(TableExtIns, Ouvrir)
{
    const std::string chemin = chemin_test("table.tbl");
    // The first line end decides: the later CR LF pairs keep their CR.
    ecrire(chemin, "41=A\n42=B\r\n43=C");

    Table_ext_ins t;
    Output_buffer o;
    t.ouvrir(chemin.c_str(), 0, o);
    EXPECT_EQ(texte_de(o), "");
    EXPECT_EQ(*texte(t, "42"), "B\r");
    EXPECT_EQ(*texte(t, "43"), "C");
    // With the file gone the next ouvrir has to throw, and the three entries loaded before must
    // still be there afterwards.
    std::remove(chemin.c_str());

    EXPECT_EQ(texte_exception<fopen_error>([&] { t.ouvrir(chemin.c_str(), 0, o); }),
              "fopen_error : Impossible d'ouvrir le fichier \"" + chemin + "\"");
    EXPECT_EQ(t.extraction().size(), 3u);
}

}  // namespace
