#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/error.hpp"
#include "tables/table_ext_ins.hpp"
#include "tests/support.hpp"

namespace {

// Loads contenu under mode and returns the loader's messages.
std::string charger(Table_ext_ins& t, const std::string& contenu, int mode = 0)
{
    Output_buffer o;
    t.charger(contenu, mode, o);
    return texte_de(o);
}

std::string liste(const Table_ext_ins& t)
{
    Output_buffer o;
    t.afficher(o);
    return texte_de(o);
}

const std::string* texte(const Table_ext_ins& t, const char* hexa) { return t.chercher_texte(Octets(hexa)); }
std::string code(const Table_ext_ins& t, const std::string& texte)
{
    const Octets* c = t.chercher_code(texte);
    return c ? c->en_hexa() : "absent";
}

TEST(TableExtIns, NouvelleTable)
{
    Table_ext_ins t;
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
    EXPECT_EQ(*texte(t, "46"), "\\\n");
    EXPECT_EQ(*texte(t, "47"), "dernier");
    EXPECT_EQ(texte(t, "43"), nullptr);
    EXPECT_EQ(code(t, "\n"), "00");
    EXPECT_EQ(t.taille_max_code(), 2u);
    EXPECT_EQ(t.taille_max_texte(), 7u);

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
        t.fermer();
        EXPECT_EQ(charger(t, c.ligne + "\n"), c.messages) << c.ligne;
        if (c.code.empty()) {
            EXPECT_TRUE(t.extraction().empty()) << c.ligne;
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
    struct Cas {
        const char* contenu;
        const char* messages;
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
    const std::string fichier = "41=A\n61=A\n41=B\n0A=<0A>\n";
    const std::string ext_41A_ins = "Attention, il existe déjà une entrée : \"41=A\"\n"
                                    "L'entrée \"61=A\" sera ignorée en cas d'insertion\n";
    const std::string ext_41A_ext = "Attention, il existe déjà une entrée : \"41=A\"\n"
                                    "L'entrée \"41=B\" sera ignorée en cas d'extraction\n";
    const std::string builtin = "Attention, il existe déjà une entrée : \"0A=<0A>\"\n"
                                "L'entrée \"0A=<0A>\" sera ignorée en cas d'insertion\n";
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
    EXPECT_EQ(charger(t, "0a=x\\ny\n00A=x\\ny\n"),
              "Attention, il existe déjà une entrée : \"0A=x\\ny\"\n"
              "L'entrée \"00A=x\\ny\" sera ignorée en cas d'insertion\n");
    EXPECT_EQ(charger(t, "a=z\n"),
              "Attention, il existe déjà une entrée : \"0A=x\\ny\"\n"
              "L'entrée \"a=z\" sera ignorée en cas d'extraction\n");
}

TEST(TableExtIns, MaximaNeBaissentPas)
{
    Table_ext_ins t;
    charger(t, "414243=longtexte\n", 3);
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
    for (const auto& e : t.extraction()) EXPECT_EQ(*t.chercher_texte(e.first), e.second);
    for (const auto& i : t.insertion()) EXPECT_EQ(*t.chercher_code(i.first), i.second);
}

TEST(TableExtIns, LignesLongues)
{
    const std::string cle(400, '4');
    const std::string valeur(1000, 'v');
    Table_ext_ins t;
    EXPECT_EQ(charger(t, cle + "=" + valeur + "\n"), "");
    EXPECT_EQ(t.taille_max_code(), 200u);
    EXPECT_EQ(t.taille_max_texte(), 1000u);
    EXPECT_EQ(*t.chercher_texte(Octets(cle)), valeur);
}

// What Windows editors save: a UTF-8 byte-order mark, CR LF line ends.
TEST(TableExtIns, OuvrirSansLaMarqueUtf8)
{
    const std::string chemin = chemin_test("table.tbl");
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
    for (const char c : std::string("41=A\r\n42=B\r\n")) {
        le += c;
        le += '\0';
        be += '\0';
        be += c;
    }
    for (const std::string& contenu : {le, be, std::string("\xFF\xFE"), std::string("\xFE\xFF\n41=A\n")}) {
        const std::string chemin = chemin_test("table.tbl");
        ecrire(chemin, contenu);
        Table_ext_ins t;
        Output_buffer o;
        EXPECT_EQ(texte_exception<fopen_error>([&] { t.ouvrir(chemin.c_str(), 0, o); }),
                  "Le fichier \"" + chemin + "\" est en UTF-16 : enregistrez la table en UTF-8 ou en octets");
        EXPECT_EQ(texte_de(o), "");
        EXPECT_TRUE(t.extraction().empty());
        EXPECT_EQ(t.insertion().size(), 256u);
        EXPECT_EQ(t.taille_max_texte(), 4u);
    }
}

TEST(TableExtIns, OuvrirSignaleUneTableSansEntree)
{
    struct Cas {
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
    std::remove(chemin.c_str());

    EXPECT_EQ(texte_exception<fopen_error>([&] { t.ouvrir(chemin.c_str(), 0, o); }),
              "fopen_error : Impossible d'ouvrir le fichier \"" + chemin + "\"");
    EXPECT_EQ(t.extraction().size(), 3u);
}

}  // namespace

namespace {

// ---- Control codes with parameters ----

TEST(TableExtIns, LignesDeControle)
{
    const std::string incorrect = "Une entrée de contrôle a un nombre de paramètres incorrect (\"";
    struct Cas {
        std::string ligne, messages, code, texte;
        int parametres;
    } cas[] = {
        {"$F0=<col>,1", "", "F0", "<col>", 1},
        {"$f0=<col>,0", "", "F0", "<col>", 0},
        {"$FE01=<nom>,255", "", "FE01", "<nom>", 255},
        {"$F0=a,b,2", "", "F0", "a,b", 2},      // the last comma counts
        {"$F0=x=y,3", "", "F0", "x=y", 3},
        {"$F0=<br>\\n,1", "", "F0", "<br>\n", 1},  // \n decoded as in any text
        {"$F0=,1", "Une entrée vide a été detectée ($F0=,1)\n", "", "", 0},
        {"$F0", incorrect + "$F0\")\n", "", "", 0},
        {"$F0=<col>", incorrect + "$F0=<col>\")\n", "", "", 0},
        {"$F0=<col>,", incorrect + "$F0=<col>,\")\n", "", "", 0},
        {"$F0=<col>,256", incorrect + "$F0=<col>,256\")\n", "", "", 0},
        {"$F0=<col>,-1", incorrect + "$F0=<col>,-1\")\n", "", "", 0},
        {"$F0=<col>, 1", incorrect + "$F0=<col>, 1\")\n", "", "", 0},
        {"$F0=<col>,1a", incorrect + "$F0=<col>,1a\")\n", "", "", 0},
        {"$G0=<col>,1", "Une entrée dont le code n'est pas hexadécimal a été ignorée (\"$G0=<col>,1\")\n", "", "", 0},
    };
    for (const Cas& c : cas) {
        Table_ext_ins t;
        t.fermer();
        EXPECT_EQ(charger(t, c.ligne + "\n"), c.messages) << c.ligne;
        if (c.code.empty()) {
            EXPECT_TRUE(t.extraction().empty()) << c.ligne;
            continue;
        }
        ASSERT_EQ(t.extraction().size(), 1u) << c.ligne;
        const Octets code(c.code);
        EXPECT_EQ(*t.chercher_texte(code), c.texte) << c.ligne;
        EXPECT_EQ(t.parametres(code), c.parametres) << c.ligne;
        EXPECT_EQ(t.chercher_code(c.texte)->en_hexa(), c.code) << c.ligne;
    }
}

TEST(TableExtIns, ControleConflitsEtListe)
{
    Table_ext_ins t;
    t.fermer();
    // Strict extraction side: the first entry keeps its count; lenient: the last one gives it.
    EXPECT_EQ(charger(t, "$F0=<a>,1\n$F0=<b>,2\nF1=<c>\n$F1=<d>,3\n"),
              "Attention, il existe déjà une entrée : \"F0=<a>\"\n"
              "L'entrée \"$F0=<b>,2\" sera ignorée en cas d'extraction\n"
              "Attention, il existe déjà une entrée : \"F1=<c>\"\n"
              "L'entrée \"$F1=<d>,3\" sera ignorée en cas d'extraction\n");
    EXPECT_EQ(t.parametres(Octets("F0")), 1);
    EXPECT_EQ(t.parametres(Octets("F1")), -1);
    EXPECT_EQ(liste(t), "Table extraction\n----------------\nF0\t\"<a>\",1\nF1\t\"<c>\"\n"
                        "Table insertion\n---------------\nF0\t\"<a>\"\nF0\t\"<b>\"\nF1\t\"<c>\"\nF1\t\"<d>\"\n");
    Table_ext_ins u;
    charger(u, "$F0=<a>,1\n$F0=<b>,2\n$F1=<c>,1\nF1=<d>\n", Table_ext_ins::insertion_seule);
    EXPECT_EQ(*texte(u, "F0"), "<b>");
    EXPECT_EQ(u.parametres(Octets("F0")), 2);
    EXPECT_EQ(u.parametres(Octets("F1")), -1);
    EXPECT_EQ(u.parametres(Octets("41")), -1);
}

TEST(TableExtIns, Retirer)
{
    Table_ext_ins t;
    charger(t, "41=A\n61=A\n42=B\n$F0=<col>,1\n");
    EXPECT_TRUE(t.retirer(Octets("41")));  // and A -> 41 with it
    EXPECT_FALSE(t.retirer(Octets("41")));
    EXPECT_EQ(texte(t, "41"), nullptr);
    EXPECT_EQ(code(t, "A"), "absent");     // 61=A never reached the insertion side
    EXPECT_EQ(*texte(t, "61"), "A");
    EXPECT_TRUE(t.retirer(Octets("F0")));
    EXPECT_EQ(t.parametres(Octets("F0")), -1);
    EXPECT_EQ(code(t, "<col>"), "absent");
    EXPECT_EQ(code(t, "<41>"), "41");      // the raw-byte entries stay
    std::string octets;
    Output_buffer messages;
    EXPECT_EQ(t.encoder("BA", octets, messages), 1u);
    EXPECT_EQ(octets, "B");
    // The walks no longer find what was removed.
    std::string d;
    const std::uint8_t rom[] = {0x41, 0xF0, 0x42};
    t.decoder(rom, 3, d);
    EXPECT_EQ(d, "<41><F0>B");

    Table_ext_ins u;
    charger(u, "80=ab\n81=cd\n82=ef\n41=A\n", Table_ext_ins::extraction_seule);
    charger(u, "41=x\n");  // x -> 41 on the insertion side only
    EXPECT_EQ(u.retirer_codes({Octets("80"), Octets("81"), Octets("41")}), 7u);
    EXPECT_EQ(code(u, "ab"), "absent");
    EXPECT_EQ(code(u, "x"), "absent");
    EXPECT_EQ(code(u, "<80>"), "80");
    EXPECT_EQ(*texte(u, "82"), "ef");
}

TEST(TableExtIns, EncoderDecoder)
{
    Table_ext_ins t;
    charger(t, "41=A\n42=B\n4142=AB!\n$F0=<col>,1\n$F1=<pos>,2\nFF=<FIN>\\n\n");
    struct Cas {
        std::string texte, octets, messages;
    } encodages[] = {
        {"AB!A", "\x41\x42\x41", ""},
        {"<col><07>B", "\xF0\x07\x42", ""},
        // Markers are text: every character of one is missing from this table.
        {"<PT1>", "", "Le caractère \"<\" est inconnu (\"<PT1>\")...\n"
                      "Le caractère \"P\" est inconnu (\"PT1>\")...\n"
                      "Le caractère \"T\" est inconnu (\"T1>\")...\n"
                      "Le caractère \"1\" est inconnu (\"1>\")...\n"
                      "Le caractère \">\" est inconnu (\">\")...\n"},
        {"A?B", "AB", "Le caractère \"?\" est inconnu (\"?B\")...\n"},
        {"A\nB", "AB", "Le caractère \"\\n\" est inconnu (\"\nB\")...\n"},
        {"<FIN>\n", "\xFF", ""},
        // A UTF-8 character is missing whole, its window never cut inside one;
        // bytes that are not one (Latin-1 here) one at a time.
        {"A\xC3\xA9" "B", "AB", "Le caractère \"\xC3\xA9\" est inconnu (\"\xC3\xA9" "B\")...\n"},
        {"\xF0\x9F\x98\x80", "", "Le caractère \"\xF0\x9F\x98\x80\" est inconnu (\"\xF0\x9F\x98\x80\")...\n"},
        {"\xE9" "A", "A", "Le caractère \"\xE9\" est inconnu (\"\xE9" "A\")...\n"},
        {"?AAAAAAAA\xC3\xA9", "AAAAAAAA",  // the window of 10 bytes would cut the é
         "Le caractère \"?\" est inconnu (\"?AAAAAAAA\xC3\xA9\")...\n"
         "Le caractère \"\xC3\xA9\" est inconnu (\"\xC3\xA9\")...\n"},
    };
    for (const Cas& c : encodages) {
        std::string octets;
        Output_buffer messages;
        t.encoder(c.texte, octets, messages);
        EXPECT_EQ(octets, c.octets) << c.texte;
        EXPECT_EQ(texte_de(messages), c.messages) << c.texte;
    }
    struct Decodage {
        std::string octets, texte;
    } decodages[] = {
        {"AB", "AB!"},
        {"\xF0\x41\x42", "<col><41>B"},    // a parameter is a tag, whatever the table says
        {"\xF1\xF0\xFF\x41", "<pos><F0><FF>A"},
        {"A\xF1\x01", "A<pos><01>"},        // cut by the end: the bytes that are there
        {"\xF0", "<col>"},
        {std::string("\x00\xFF", 2), "<00><FIN>\n"},
    };
    for (const Decodage& d : decodages) {
        std::string r;
        t.decoder(reinterpret_cast<const std::uint8_t*>(d.octets.data()), d.octets.size(), r);
        EXPECT_EQ(r, d.texte);
    }
}

}  // namespace

namespace {

Codes_trouves trouves(bool relatif, std::vector<std::pair<std::string, std::uint32_t>> codes, int taille = 1,
                      bool petit = false)
{
    Codes_trouves t;
    t.relatif = relatif;
    t.taille = taille;
    t.petit_boutiste = petit;
    t.codes = std::move(codes);
    return t;
}

std::string extraction_de(const Table_ext_ins& t)
{
    std::string s;
    for (const auto& e : t.extraction()) s += e.first.en_hexa() + "=" + e.second + ";";
    return s;
}

TEST(TableExtIns, Completer)
{
    std::string majuscules, minuscules;
    for (int i = 0; i < 26; ++i) {
        char l[16];
        std::snprintf(l, sizeof l, "%02X=%c;", 0x10 + i, 'A' + i);
        majuscules += l;
        std::snprintf(l, sizeof l, "%02X=%c;", 0x40 + i, 'a' + i);
        minuscules += l;
    }
    struct Cas {
        const char* nom;
        Codes_trouves trouves;
        std::string attendu;
    } cas[] = {
        {"relatif: les deux series entieres", trouves(true, {{"H", 0x17}, {"A", 0x10}, {"a", 0x40}, {"e", 0x44}}),
         majuscules + minuscules},
        {"relatif: une lettre hors des series donnees", trouves(true, {{"a", 0x40}, {"B", 0x99}}), minuscules + "99=B;"},
        {"relatif: chiffres", trouves(true, {{"0", 0xF0}}),
         "F0=0;F1=1;F2=2;F3=3;F4=4;F5=5;F6=6;F7=7;F8=8;F9=9;"},
        {"motif: les lettres seules", trouves(false, {{"n", 0x22}, {"a", 0x10}}), "10=a;22=n;"},
        {"motif: deux octets, petit-boutiste", trouves(false, {{"a", 0x1000}, {"n", 0x2001}}, 2, true),
         "0010=a;0120=n;"},
        {"motif: deux octets, gros-boutiste", trouves(false, {{"a", 0x1000}}, 2), "1000=a;"},
    };
    for (const Cas& c : cas) {
        Table_ext_ins t;
        Output_buffer m;
        t.completer(c.trouves, m);
        EXPECT_EQ(extraction_de(t), c.attendu) << c.nom;
        EXPECT_EQ(texte_de(m), "") << c.nom;
    }

    // Under mode 0: a code or a text already there stays, with the usual messages.
    Table_ext_ins t;
    charger(t, "11=!\n");
    Output_buffer m;
    t.completer(trouves(false, {{"a", 0x11}, {"b", 0x12}}), m);
    EXPECT_EQ(texte_de(m),
              "Attention, il existe déjà une entrée : \"11=!\"\nL'entrée \"11=a\" sera ignorée en cas d'extraction\n");
    EXPECT_EQ(code(t, "a"), "11");
    EXPECT_EQ(*texte(t, "12"), "b");

    const struct {
        Codes_trouves trouves;
        const char* message;
    } refus[] = {
        {trouves(false, {{"a", 0x10}, {"b", 0x100}}), "Le code de b ne tient pas sur 1 octet(s)"},
        {trouves(true, {{"a", 0xF0}}), "La série a ne tient pas sur 1 octet(s) à partir du code 240"},
        {trouves(false, {{"a", 1}}, 5), "La taille des codes doit être comprise entre 1 et 4 (5)"},
    };
    for (const auto& r : refus) {
        Table_ext_ins u;
        Output_buffer n;
        EXPECT_EQ(texte_exception<error>([&] { u.completer(r.trouves, n); }), r.message);
        EXPECT_TRUE(u.extraction().empty()) << "nothing added: " << r.message;
    }
}

TEST(TableExtIns, EcrireSeRelitALIdentique)
{
    const std::string contenu = "41=A\n8140= \n00=\\n\n3D==\nFF=<FIN>\\n\n*FE=>\n/FD=fin\n42=B\\nC\n4142=AB\n"
                                "$F0=<col>,1\n$F1=a,b,2\n$F2=<br>\\n,0\nF3=x,3\n";
    Table_ext_ins t;
    charger(t, contenu);
    const std::string chemin = chemin_test("table.tbl");
    Output_buffer m;
    ASSERT_TRUE(t.ecrire(chemin.c_str(), m));
    EXPECT_EQ(texte_de(m), "");
    EXPECT_EQ(lire(chemin), "00=\\n\n3D==\n41=A\n42=B\\nC\n$F0=<col>,1\n$F1=a,b,2\n$F2=<br>\\n,0\nF3=x,3\nFD=fin\n"
                            "FE=>\\n\nFF=<FIN>\\n\n4142=AB\n8140= \n");
    Table_ext_ins relue;
    Output_buffer n;
    relue.ouvrir(chemin.c_str(), 0, n);
    EXPECT_EQ(texte_de(n), "");
    EXPECT_EQ(relue.extraction(), t.extraction());
    for (const char* code : {"F0", "F1", "F2", "F3", "41"})
        EXPECT_EQ(relue.parametres(Octets(code)), t.parametres(Octets(code))) << code;
    EXPECT_EQ(relue.parametres(Octets("F1")), 2);
}

TEST(TableExtIns, EcrireRefuseUnTexteQuIlNePeutPasEcrire)
{
    const std::string chemin = chemin_test("table.tbl");
    const struct {
        const char* texte;
        const char* message;
    } cas[] = {
        {"a\\nb", "Le texte du code 05 contient une barre oblique inverse suivie de n : la table ne peut pas l'écrire\n"},
        {"a\rb", "Le texte du code 05 contient un retour chariot : la table ne peut pas l'écrire\n"},
    };
    for (const auto& c : cas) {
        ecrire(chemin, "ancienne table\n");
        Table_ext_ins t;
        Output_buffer m;
        t.completer(trouves(false, {{"x", 4}, {c.texte, 5}}), m);
        EXPECT_FALSE(t.ecrire(chemin.c_str(), m));
        EXPECT_EQ(texte_de(m), c.message);
        EXPECT_EQ(lire(chemin), "ancienne table\n") << "nothing written";
    }
}

}  // namespace
