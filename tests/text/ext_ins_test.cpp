/*
 * Checks both directions of a text tool against small literal inputs: extraction turns a block of
 * bytes into text through a table and writes a marker line where a pointer aims, while insertion
 * turns text back into bytes and records a pointer for each marker it meets. Both take the input
 * buffer, the table, an output sink, the pointer table and a sink for messages. The tests compare
 * exact output, exact messages and the state left in the pointer table. Some of them give one
 * buffer two of these roles at once.
 */
#include "text/ext_ins.hpp"

#include <gtest/gtest.h>

#include "tests/support.hpp"
#include "tests/text/support_text.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A marker is written only where a unit starts. In "pointer inside a code" the code 4142 takes
// bytes 0 and 1, so the pointer of value 1 gets no marker, while value 2 is the start of the next
// code and gives "<PT0002>" before Y. A pointer whose value equals the block size gets none
// either. Parameter bytes that follow a control code are units of their own for this purpose.
TEST(Extraire, Cases)
{
    struct Cas {
        const char* nom;
        std::string table, octets;
        std::vector<std::array<std::uint32_t, 2>> pointeurs;  // numero, valeur (size 4)
        std::string attendu;
    } cas[] = {
        {"empty buffer", "41=A\n", "", {{1, 0}}, ""},
        {"longest code wins", "41=A\n4142=AB!\n", "ABC", {}, "AB!<43>"},
        {"two markers at 0", "41=A\n", "A", {{3, 0}, {12, 0}}, ""},
        {"pointer inside a code", "4142=X\n43=Y\n", "ABC", {{1, 1}, {2, 2}}, "X<PT0002>\nY"},
        {"pointer at the end", "41=A\n", "AA", {{1, 2}, {2, 1}}, "A<PT0002>\nA"},
        {"five digits", "41=A\n", "A", {{12345, 0}}, "<PT12345>\nA"},
        {"percent and zero byte", "41=%d\n", "A\n", {}, "%d<0A>"},
        {"raw tag table text", "0A=<0A>\n", std::string("\x0A\x0B", 2), {}, "<0A><0B>"},
        // Control codes: their parameter bytes are tags, whatever the table says of them.
        {"parameters as tags", "41=A\n$F0=<col>,2\n", "\xF0" "AAA", {}, "<col><41><41>A"},
        {"parameters cut by the end", "41=A\n$F0=<col>,2\n", "A\xF0" "A", {}, "A<col><41>"},
        {"pointer inside parameters", "41=A\n$F0=<col>,1\n", "\xF0" "AA", {{1, 1}, {2, 2}},
         "<col><41><PT0002>\nA"},
        {"pointer on the code", "41=A\n$F0=<col>,1\n", "A\xF0" "A", {{1, 1}}, "A<PT0001>\n<col><41>"},
        {"zero parameters", "41=A\n$F0=<col>,0\n", "\xF0" "A", {}, "<col>A"},
        {"longer code than the control", "41=A\n$F0=<col>,1\nF041=<x>\n", "\xF0" "AA", {}, "<x>A"},
    };
    for (const Cas& c : cas) {
        Table table(c.table);
        Table_pointeurs pts;
        for (const auto& [n, v] : c.pointeurs) pts.ajouter(Pointeur(n, v, 4));
        Output_buffer o;
        // The messages go to the shared sink and are not compared here; the test of pointers past
        // the block looks at them.
        Ext_ins::extraire(tampon(c.octets), table.t, o, pts, *sortie);
        // Two pointers of equal value may come out in either order, so this row accepts both and
        // its expected text stays empty.
        if (std::string(c.nom) == "two markers at 0") {
            const std::string r = texte_de(o);
            EXPECT_TRUE(r == "<PT0003>\n<PT0012>\nA" || r == "<PT0012>\n<PT0003>\nA") << r;
        } else {
            EXPECT_EQ(texte_de(o), c.attendu) << c.nom;
        }
    }
}

TEST(Extraire, PointersPastTheBlockAreToldAfterTheText)
{
    Table table("41=A\n");
    Table_pointeurs pts;
    // By value, then by number; one inside a code and one inside the block stay silent.
    for (const auto& [n, v] : std::vector<std::array<std::uint32_t, 2>>{{9, 7}, {2, 3}, {5, 3}, {1, 0}, {4, 2}})
        pts.ajouter(Pointeur(n, v, 4));
    Output_buffer o, messages;
    // The returned number counts the pointers that got no marker because they lie past the block.
    // The block has 3 bytes, so the values 3, 3 and 7 count, and value 3 is already outside
    // because no unit starts there.
    EXPECT_EQ(Ext_ins::extraire(tampon("AA\x01"), table.t, o, pts, messages), 3u);
    EXPECT_EQ(texte_de(o), "<PT0001>\nAA<PT0004>\n<01>");
    EXPECT_EQ(texte_de(messages), "Le pointeur 2 (valeur 3) est au-delà du bloc de 3 octets : il n'a pas de repère\n"
                                  "Le pointeur 5 (valeur 3) est au-delà du bloc de 3 octets : il n'a pas de repère\n"
                                  "Le pointeur 9 (valeur 7) est au-delà du bloc de 3 octets : il n'a pas de repère\n");
    // The silent case: value 2 is the last byte of a block of 3, so the call returns 0 and writes
    // no message.
    Output_buffer rien;
    Table_pointeurs dedans;
    dedans.ajouter(Pointeur(1, 2, 4));
    EXPECT_EQ(Ext_ins::extraire(tampon("AAA"), table.t, o, dedans, rien), 0u);
    EXPECT_EQ(texte_de(rien), "");
}

TEST(Extraire, EmptiedTableWritesRawTagsAndSortsPointers)
{
    Table table("41=A\n");
    // Closing the table after it was filled leaves no code to match, so the three bytes come out
    // as raw tags, yet the markers still go in.
    table.t.fermer();
    Table_pointeurs pts;
    pts.ajouter(Pointeur(1, 2, 4));
    pts.ajouter(Pointeur(2, 0, 4));
    Output_buffer o;
    Ext_ins::extraire(tampon("AAA"), table.t, o, pts, *sortie);
    EXPECT_EQ(texte_de(o), "<PT0002>\n<41><41><PT0001>\n<41>");
    // The call leaves the caller's pointer table sorted by value: pointer 2 (value 0) was added
    // second and now comes first. Code that keeps an index into the table across an extraction
    // would read another pointer.
    EXPECT_EQ(pts.pointeur(0).numero, 2u);
    EXPECT_EQ(pts.pointeur(1).numero, 1u);
}

TEST(Extraire, ZeroByteInATextCutsItOnFileSinksOnly)
{
    // The length is explicit because the table text holds a zero byte; built from the bare
    // literal, the string would stop after "41=a".
    Table table(std::string("41=a\0b\n42=c\n", 12));
    Table_pointeurs pts;
    Output_buffer memoire;
    Ext_ins::extraire(tampon("ABA"), table.t, memoire, pts, *sortie);
    // A memory sink keeps the zero byte and what follows it: "a\0b", "c", "a\0b" make 7 bytes. On
    // the file sink below, each text stops at its zero byte, which leaves "aca".
    EXPECT_EQ(texte_de(memoire), std::string("a\0bca\0b", 7));

    const std::string nom = chemin_test("extraire_zero.txt");
    {
        // The inner scope ends the life of this sink before the file is opened again for reading,
        // so the read does not depend on data still held in a buffer.
        Output_fichier fichier(nom.c_str(), "w");
        Ext_ins::extraire(tampon("ABA"), table.t, fichier, pts, *sortie);
    }
    Fichier f(nom.c_str(), "rb");
    Buffer lu;
    f.read(lu, 100);
    EXPECT_EQ(texte_de(lu), "aca");
}

TEST(Extraire, ReducedPositionsOfSmallPointers)
{
    // A one-byte pointer of value 255 whose position falls inside a code is
    // not passed at 256 (reduced to 0) and gets its marker at 511.
    Table table("4142=X\n43=Y\n");
    // The code AB covers offsets 254 and 255, so no unit starts at 255. Positions are compared on
    // one byte, and the next one that reduces to 255 is 511.
    const std::string b = std::string(254, 'C') + "AB" + std::string(300, 'C');
    Table_pointeurs pts;
    pts.fixer_taille_pt(1);
    pts.ajouter(Pointeur(7, 255, 1));
    Output_buffer o;
    Ext_ins::extraire(tampon(b), table.t, o, pts, *sortie);
    const std::string r = texte_de(o);
    // Before the marker stand 254 Y, one X for the two bytes AB, and the 255 Y of offsets 256 to
    // 510. The marker itself is 9 characters long with its line feed, which gives the last term of
    // the size below.
    EXPECT_EQ(r.find("<PT0007>\n"), 254u + 1u + 255u);
    EXPECT_EQ(r.size(), 254u + 1u + 300u + 9u);
}

// A character found neither as a marker, nor as a raw tag, nor in the table is reported and
// skipped, and writes no byte. Raw tags need capital digits: "<0A>" gives one byte, while "<0a>"
// is reported one character at a time. The quoted window is normally 10 bytes long: in "window
// stretched", z and eight A leave room for one byte of the last character, which is then shown
// whole.
TEST(Inserer, Cases)
{
    struct Cas {
        const char* nom;
        std::string table, format, texte;
        int taille;
        std::string octets, messages;
        std::vector<std::array<std::uint32_t, 2>> pointeurs;
    } cas[] = {
        {"empty text", "41=A\n", "<PT%d>\n", "", 4, "", "", {}},
        {"two markers", "41=A\n42=B\n", "<PT%d>\n", "<PT0001>\nA<PT2>\nB", 4, "AB", "", {{1, 0}, {2, 1}}},
        {"marker at the end", "41=A\n", "<PT%d>\n", "AA<PT5>\n", 4, "AA", "", {{5, 2}}},
        {"raw tags", "", "<PT%d>\n", "<0A><0a>", 4, "\n", "Le caractère \"<\" est inconnu (\"<0a>\")...\n"
                                                          "Le caractère \"0\" est inconnu (\"0a>\")...\n"
                                                          "Le caractère \"a\" est inconnu (\"a>\")...\n"
                                                          "Le caractère \">\" est inconnu (\">\")...\n", {}},
        {"line feed unknown", "41=A\n", "<PT%d>\n", "A\nA", 4, "AA", "Le caractère \"\\n\" est inconnu (\"\nA\")...\n", {}},
        {"line feed known", "41=A\n00=\\n\n", "<PT%d>\n", "A\nA", 4, std::string("A\0A", 3), "", {}},
        {"six digits too long", "41=A\n", "<PT%d>\n", "<PT123456>\n", 4, "",
         "Le caractère \"<\" est inconnu (\"<PT123456>\")...\n"
         "Le caractère \"P\" est inconnu (\"PT123456>\n\")...\n"
         "Le caractère \"T\" est inconnu (\"T123456>\n\")...\n"
         "Le caractère \"1\" est inconnu (\"123456>\n\")...\n"
         "Le caractère \"2\" est inconnu (\"23456>\n\")...\n"
         "Le caractère \"3\" est inconnu (\"3456>\n\")...\n"
         "Le caractère \"4\" est inconnu (\"456>\n\")...\n"
         "Le caractère \"5\" est inconnu (\"56>\n\")...\n"
         "Le caractère \"6\" est inconnu (\"6>\n\")...\n"
         "Le caractère \">\" est inconnu (\">\n\")...\n"
         "Le caractère \"\\n\" est inconnu (\"\n\")...\n", {}},
        {"marker beats text", "41=A\n58=<PT1>\\n\n", "<PT%d>\n", "<PT1>\n", 4, "", "", {{1, 0}}},
        {"other format", "41=A\n", "[%d]", "[7]A[]", 4, "A",
         "Le caractère \"[\" est inconnu (\"[]\")...\nLe caractère \"]\" est inconnu (\"]\")...\n", {{7, 0}}},
        // -1 is the one value that means "no marker"; a number read past 2^31
        // is still a marker (a table text of 16 characters widens the window).
        {"number past 2^31", "41=ABCDEFGHIJKLMNOP\n", "<PT%d>\n", "<PT2147483648>\n", 4, "", "", {{2147483648u, 0}}},
        {"zero byte is a character", "41=A\n", "<PT%d>\n", std::string("A\0A", 3), 4, "AA",
         "Le caractère \"" + std::string(1, '\0') + "\" est inconnu (\"" + std::string(1, '\0') + "A\")...\n", {}},
        // A UTF-8 character is reported and skipped whole; a window is never
        // cut inside one; bytes that are no UTF-8 go one by one.
        {"two-byte letter", "41=A\n", "<PT%d>\n", "AéA", 4, "AA", "Le caractère \"é\" est inconnu (\"éA\")...\n", {}},
        {"three and four bytes", "41=A\n", "<PT%d>\n", "€😀A", 4, "A",
         "Le caractère \"€\" est inconnu (\"€😀A\")...\nLe caractère \"😀\" est inconnu (\"😀A\")...\n", {}},
        {"window stretched", "41=A\n", "<PT%d>\n", "zAAAAAAAA😀", 4, "AAAAAAAA",
         "Le caractère \"z\" est inconnu (\"zAAAAAAAA😀\")...\n"
         "Le caractère \"😀\" est inconnu (\"😀\")...\n", {}},
        {"Latin-1 byte", "41=A\n", "<PT%d>\n", "\xE9" "A", 4, "A", "Le caractère \"\xE9\" est inconnu (\"\xE9" "A\")...\n", {}},
        {"Latin-1 window kept", "41=A\n", "<PT%d>\n", "zAAAAAAAA\xE9\xE9", 4, "AAAAAAAA",
         "Le caractère \"z\" est inconnu (\"zAAAAAAAA\xE9\")...\n"
         "Le caractère \"\xE9\" est inconnu (\"\xE9\xE9\")...\n"
         "Le caractère \"\xE9\" est inconnu (\"\xE9\")...\n", {}},
        {"overlong, surrogate, cut", "", "<PT%d>\n", "\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80\xC3", 4, "",
         "Le caractère \"\xC0\" est inconnu (\"\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80\xC3\")...\n"
         "Le caractère \"\x80\" est inconnu (\"\x80\xED\xA0\x80\xF4\x90\x80\x80\xC3\")...\n"
         "Le caractère \"\xED\" est inconnu (\"\xED\xA0\x80\xF4\x90\x80\x80\xC3\")...\n"
         "Le caractère \"\xA0\" est inconnu (\"\xA0\x80\xF4\x90\x80\x80\xC3\")...\n"
         "Le caractère \"\x80\" est inconnu (\"\x80\xF4\x90\x80\x80\xC3\")...\n"
         "Le caractère \"\xF4\" est inconnu (\"\xF4\x90\x80\x80\xC3\")...\n"
         "Le caractère \"\x90\" est inconnu (\"\x90\x80\x80\xC3\")...\n"
         "Le caractère \"\x80\" est inconnu (\"\x80\x80\xC3\")...\n"
         "Le caractère \"\x80\" est inconnu (\"\x80\xC3\")...\n"
         "Le caractère \"\xC3\" est inconnu (\"\xC3\")...\n", {}},
    };
    for (const Cas& c : cas) {
        Table table(c.table);
        Table_pointeurs pts;
        pts.fixer_taille_pt(c.taille);
        // The format decides what is read as a marker. With "[%d]" the text "[7]" records pointer
        // 7, while "[]" has no number and is reported as two unknown characters.
        pts.fixer_format(c.format);
        Output_buffer o, messages;
        const std::size_t sautes = Ext_ins::inserer(tampon(c.texte), table.t, o, pts, messages);
        EXPECT_EQ(texte_de(o), c.octets) << c.nom;
        EXPECT_EQ(texte_de(messages), c.messages) << c.nom;
        std::size_t lignes = 0;
        // The expected return value is derived from the expected messages by counting this phrase,
        // so a row needs no separate count. The ++i moves past the start of the last match;
        // without it the search would find the same one forever.
        for (std::size_t i = 0; (i = c.messages.find(" est inconnu (", i)) != std::string::npos; ++i) ++lignes;
        EXPECT_EQ(sautes, lignes) << c.nom;
        // This must stop the test on a mismatch, since the loop below indexes the expected list up
        // to the actual number of pointers.
        ASSERT_EQ(pts.nb_pt(), c.pointeurs.size()) << c.nom;
        for (std::size_t i = 0; i < pts.nb_pt(); ++i) {
            EXPECT_EQ(pts.pointeur(i).numero, c.pointeurs[i][0]) << c.nom;
            EXPECT_EQ(pts.pointeur(i).valeur, c.pointeurs[i][1]) << c.nom;
        }
    }
}

TEST(Inserer, SmallPointersAreCutAndOffsetsStartAtThisCall)
{
    Table table("41=A\n");
    Table_pointeurs pts;
    pts.fixer_taille_pt(1);
    Output_buffer o;
    // Four bytes already in the sink must not count in the pointer value. Counted from the call,
    // the marker stands at 300, cut to 44; counted from the start of the sink it would be 304, cut
    // to 48.
    o.push(std::string("deja"));
    Ext_ins::inserer(tampon(std::string(300, 'A') + "<PT1>\n"), table.t, o, pts, *sortie);
    ASSERT_EQ(pts.nb_pt(), 1u);
    EXPECT_EQ(pts.pointeur(0).valeur, 44u);  // 300 AND 0xFF
    EXPECT_EQ(pts.pointeur(0).taille, 1);
    EXPECT_EQ(o.size(), 304);
}

TEST(Inserer, MessagesKeepTheirPlaceWhenBothGoToOneSink)
{
    Table table("41=A\n42=B\n");
    Table_pointeurs pts;
    Output_buffer o;
    Ext_ins::inserer(tampon("AzB"), table.t, o, pts, o);
    // Bytes and messages must be written as the walk goes: the A already stands in the sink when z
    // is reported, and the B comes after the message.
    EXPECT_EQ(texte_de(o), "ALe caractère \"z\" est inconnu (\"zB\")...\nB");
}

// A script may hand the buffer of an Output_buffer both as the input and as
// the sink: the walk reads the bytes the buffer held at the call, and what it
// writes is appended after them (the buffer grows and moves meanwhile).
TEST(ExtraireInserer, SinkThatIsTheInputBuffer)
{
    Table table("41=A\n42=<B>\n");
    // The block of 70001 bytes is large so that appending as much again forces the buffer to grow
    // during the walk.
    const std::string debut = std::string(70000, 'A') + "B";
    {
        Output_buffer o;
        o.push(debut);
        Table_pointeurs pts;
        Ext_ins::extraire(o, table.t, o, pts, *sortie);
        EXPECT_EQ(texte_de(o), debut + std::string(70000, 'A') + "<B>");
    }
    {
        Output_buffer o;
        o.push(debut + "<PT3>\n");
        Table_pointeurs pts;
        Ext_ins::inserer(o, table.t, o, pts, o);
        EXPECT_EQ(texte_de(o), debut + "<PT3>\n" + std::string(70000, 'A') +
                                  "Le caractère \"B\" est inconnu (\"B<PT3>\n\")...\n");
        ASSERT_EQ(pts.nb_pt(), 1u);
        // B has no code here and writes no byte, and its message went into the same sink just
        // before the marker. The value is still 70000, so it counts encoded bytes only, not the
        // size of the sink.
        EXPECT_EQ(pts.pointeur(0).valeur, 70000u);
    }
}

TEST(Inserer, EmptiedTableReportsEveryCharacter)
{
    Table table("41=A\n");
    table.t.fermer();
    Table_pointeurs pts;
    Output_buffer o, messages;
    Ext_ins::inserer(tampon("A<41>"), table.t, o, pts, messages);
    EXPECT_EQ(o.size(), 0);
    std::size_t lignes = 0;
    // The text has no line feed, so each message holds just the one that ends it, and counting
    // line feeds counts messages. The five are A, <, 4, 1 and >: after closing, even the raw tag
    // is not read as a byte.
    for (char c : texte_de(messages)) lignes += c == '\n';
    EXPECT_EQ(lignes, 5u);
}

}  // namespace
