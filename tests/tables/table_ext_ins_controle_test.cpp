/*
 * Checks entries whose code takes parameters, written with a leading $ and a count after the last
 * comma, and what the rest of the table then does with them. Lines are loaded and their notices
 * compared, then both sides are queried: extraction maps a code to its text and count, insertion
 * maps a text to its code. The later tests remove entries and run whole strings through encoder
 * and decoder, which work from the entries loaded before. Each test builds its own tables, so no
 * state passes between them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/echec.hpp"
#include "data/error.hpp"
#include "tables/table_ext_ins.hpp"
#include "tests/support.hpp"
#include "tests/tables/support_tables.hpp"

namespace {

// ---- Control codes with parameters ----

TEST(TableExtIns, LignesDeControle)
{
    const std::string incorrect = "Une entrée de contrôle a un nombre de paramètres incorrect (\"";
    // An empty code means the line must be refused, with messages holding the notice; otherwise
    // code, texte and parametres describe the single entry stored. The count must be plain digits
    // from 0 to 255: 256, -1, a leading space and a trailing letter are refused.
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
        EXPECT_EQ(charger_seule(t, c.ligne), c.messages) << c.ligne;
        if (c.code.empty()) {
            EXPECT_TRUE(t.extraction().empty()) << c.ligne;
            continue;
        }
        // Stops the test here, because the lookups below dereference pointers that are null when
        // the entry is missing.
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
    // Dropping the 256 raw-byte entries keeps the listing below down to the loaded lines.
    t.fermer();
    // Strict extraction side: the first entry keeps its count; lenient: the last one gives it.
    EXPECT_EQ(charger(t, "$F0=<a>,1\n$F0=<b>,2\nF1=<c>\n$F1=<d>,3\n"),
              "Attention, il existe déjà une entrée : \"F0=<a>\"\n"
              "L'entrée \"$F0=<b>,2\" sera ignorée en cas d'extraction\n"
              "Attention, il existe déjà une entrée : \"F1=<c>\"\n"
              "L'entrée \"$F1=<d>,3\" sera ignorée en cas d'extraction\n");
    EXPECT_EQ(t.parametres(Octets("F0")), 1);
    // F1 was first loaded without $, so it has no count; -1 says that, while 0 would be a control
    // code with no parameter bytes.
    EXPECT_EQ(t.parametres(Octets("F1")), -1);
    EXPECT_EQ(liste(t), "Table extraction\n----------------\nF0\t\"<a>\",1\nF1\t\"<c>\"\n"
                        "Table insertion\n---------------\nF0\t\"<a>\"\nF0\t\"<b>\"\nF1\t\"<c>\"\nF1\t\"<d>\"\n");
    Table_ext_ins u;
    charger(u, "$F0=<a>,1\n$F0=<b>,2\n$F1=<c>,1\nF1=<d>\n", Table_ext_ins::insertion_seule);
    // In this mode the last extraction entry wins, and the count follows the text: F0 ends with
    // <b> and 2, and F1 loses its count of 1 when the plain F1=<d> replaces it.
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
    // A has no code left, so one missing character is counted and only B is written.
    EXPECT_EQ(t.encoder("BA", octets, messages), 1u);
    EXPECT_EQ(octets, "B");
    // The walks no longer find what was removed.
    std::string d;
    // If F0 still had its one parameter, 0x42 would come out as the tag <42>; now it is read as B.
    const std::uint8_t rom[] = {0x41, 0xF0, 0x42};
    t.decoder(rom, 3, d);
    EXPECT_EQ(d, "<41><F0>B");

    Table_ext_ins u;
    charger(u, "80=ab\n81=cd\n82=ef\n41=A\n", Table_ext_ins::extraction_seule);
    charger(u, "41=x\n");  // x -> 41 on the insertion side only
    // Three extraction entries (80, 81, 41) and four insertion entries (ab, cd, A, x) make 7; A
    // and x both go because both lead to 41.
    EXPECT_EQ(u.retirer_codes({Octets("80"), Octets("81"), Octets("41")}), 7u);
    EXPECT_EQ(code(u, "ab"), "absent");
    EXPECT_EQ(code(u, "x"), "absent");
    EXPECT_EQ(code(u, "<80>"), "80");
    EXPECT_EQ(*texte(u, "82"), "ef");
}

TEST(TableExtIns, EncoderDecoder)
{
    Table_ext_ins t;
    // 4142 overlaps 41 and 42 to show that the longest match wins: AB! encodes with no notice
    // about the !, and the bytes 41 42 decode to AB! rather than AB. Encoding is therefore not
    // always reversible, since A?B also gives 41 42.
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
        // The length comes from size(), so the zero byte of the last case is decoded like the
        // others.
        t.decoder(reinterpret_cast<const std::uint8_t*>(d.octets.data()), d.octets.size(), r);
        EXPECT_EQ(r, d.texte);
    }
}

}  // namespace
