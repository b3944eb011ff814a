/*
 * Runs extraction and insertion of fixed-size word lists on real files: a ROM, a table and a text
 * file with one word per line. Each test writes its input files, makes the call while the console
 * is captured, then compares the console text and the files left on disk. The size of a word
 * counts units, meaning table codes, raw bytes or control codes with their parameters, so a word
 * may take more bytes than its size. The opening and closing lines are printed even when the call
 * refuses its arguments, so the expected console text is built around them.
 */
#include "text/fixe.hpp"

#include <gtest/gtest.h>

#include "tests/support.hpp"
#include "tests/text/console.hpp"

#include <cstdio>
#include <string>

namespace {

// The files of one run, in the test's own folder.
struct Fichiers {
    std::string rom, table, texte;
    // Only the paths are built here; no file is created. A test has to write the table and the ROM
    // itself before it calls the tool.
    explicit Fichiers(const std::string& nom)
        : rom(chemin_test(nom + ".rom")), table(chemin_test(nom + ".tbl")), texte(chemin_test(nom + ".txt"))
    {
    }
};

const std::string debut_extraction(const Fichiers& f)
{
    return "Extraction fixe du fichier '" + f.texte + "' à partir du fichier '" + f.rom + "'...\n";
}
const std::string fin_extraction = "Extraction fixe terminée !\n\n";
const std::string debut_insertion(const Fichiers& f)
{
    return "Insertion fixe du fichier '" + f.texte + "' dans le fichier '" + f.rom + "'...\n";
}
const std::string fin_insertion = "Insertion fixe terminée !\n\n";

// The block read is count times size bytes, but words are filled with units. In "units cross word
// ends" the 4 bytes AABB give the units A, [AB] and B: the first word takes two, the second gets
// only B, and the warning names word 2. A block that runs past the ROM is first shortened, with a
// message of its own: offset 1 in 5 bytes leaves 4 of the 6 wanted.
TEST(ExtraireFixe, Cases)
{
    struct Cas {
        const char* nom;
        std::string table, rom;
        int offset, nombre, taille;
        std::string texte, messages;
    } cas[] = {
        {"three words of four", "41=A\n42=B\n", "xABABABABABABy", 1, 3, 4, "ABAB\nABAB\nABAB\n", ""},
        {"raw byte is one unit", "41=A\n", "A\x01" "AA", 0, 2, 2, "A<01>\nAA\n", ""},
        {"percent text", "41=%s%d\n", "AA", 0, 1, 2, "%s%d%s%d\n", ""},
        {"units cross word ends", "41=A\n4142=[AB]\n42=B\n", "AABBAB", 0, 2, 2, "A[AB]\nB\n",
         "Attention, le bloc est épuisé au mot 2 : les unités suivantes ne sont pas extraites\n"},
        {"count zero", "41=A\n", "AAAA", 0, 0, 4, "", ""},
        {"offset at the end", "41=A\n", "AA", 2, 0, 1, "", ""},
        {"offset beyond", "41=A\n", "AA", 3, 1, 1, "", "Erreur, l'emplacement du texte est situé hors de la rom\n"},
        {"negative offset", "41=A\n", "AA", -1, 1, 1, "", "Erreur, l'emplacement du texte est situé hors de la rom\n"},
        {"negative count", "41=A\n", "AA", 0, -1, -1, "", "Erreur, le nombre de mots est négatif\n"},
        {"negative size", "41=A\n", "AA", 0, 1, -1, "", "Erreur, la taille des mots est négative\n"},
        // Sound handling: only the bytes of the ROM, and no made-up units.
        {"block past the end", "41=A\n", "AAAAA", 1, 3, 2, "AA\nAA\n",
         "Attention, le bloc dépasse la fin de la rom : 4 octets lus au lieu de 6\n"
         "Attention, le bloc est épuisé au mot 3 : les unités suivantes ne sont pas extraites\n"},
        {"block past the end mid-word", "41=A\n", "AAAAA", 0, 2, 3, "AAA\nAA\n",
         "Attention, le bloc dépasse la fin de la rom : 5 octets lus au lieu de 6\n"
         "Attention, le bloc est épuisé au mot 2 : les unités suivantes ne sont pas extraites\n"},
        {"block used up by long codes", "4142=X\n", "ABABAB", 0, 2, 3, "XXX\n",
         "Attention, le bloc est épuisé au mot 2 : les unités suivantes ne sont pas extraites\n"},
        {"huge count", "41=A\n", "AA", 0, 2147483647, 1, "A\nA\n",
         "Attention, le bloc dépasse la fin de la rom : 2 octets lus au lieu de 2147483647\n"
         "Attention, le bloc est épuisé au mot 3 : les unités suivantes ne sont pas extraites\n"},
    };
    for (const Cas& c : cas) {
        const Fichiers f("extraire_fixe");
        ecrire(f.table, c.table);
        ecrire(f.rom, c.rom);
        // The rows share the same file names. Without this, a row that is refused before the text
        // is created would read the text of the row before it; a missing file reads as empty,
        // which is what those rows expect.
        std::remove(f.texte.c_str());
        const std::string console = console_de(
            [&] { extraire_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), c.offset, c.nombre, c.taille); });
        EXPECT_EQ(console, debut_extraction(f) + c.messages + fin_extraction) << c.nom;
        EXPECT_EQ(lire(f.texte), c.texte) << c.nom;
        // Extraction must leave the ROM as it was, also in the rows that end in an error.
        EXPECT_EQ(lire(f.rom), c.rom) << c.nom;
    }
}

TEST(ExtraireFixe, FilesThatCannotBeOpened)
{
    const Fichiers f("extraire_fixe_ouvrir");
    ecrire(f.table, "41=A\n");
    // The table exists but no ROM was written, so opening fails after the opening line. The
    // failure is printed instead of being thrown to the caller, and the closing line still
    // follows.
    EXPECT_EQ(console_de([&] { extraire_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 1, 1); }),
              debut_extraction(f) + "fopen_error : Impossible d'ouvrir le fichier \"" + f.rom + "\"\n" + fin_extraction);
    // The text file is created only after the table and the ROM are open.
    EXPECT_FALSE(existe(f.texte));
}

// A line feed closes a word: a short word is completed with the code of '_', or with a zero byte
// and a message when the table has none, and units beyond the size are dropped. The end of the
// text closes nothing: "AA\nA" writes three bytes, with no filler and no message. In "too long",
// ABA keeps AB, and B then becomes B_, which gives ABB_.
TEST(InsererFixe, Cases)
{
    const std::string trop_court = "Le mot 1 est trop court\n";
    struct Cas {
        const char* nom;
        std::string table, texte;
        int offset, nombre, taille;
        // Ten dots make untouched bytes visible, so a row also proves that nothing was written
        // beyond the expected words, or nothing at all when the block does not fit.
        std::string rom, messages;  // the ROM after the call (it starts as 10 dots)
    } cas[] = {
        {"exact words", "41=A\n42=B\n5F=_\n", "AB\nBA\n", 1, 2, 2, ".ABBA.....", ""},
        {"one unit short", "41=A\n5F=_\n", "A\nAA\n", 0, 2, 2, "A_AA......", trop_court},
        {"empty line", "41=A\n5F=_\n", "\nA\n", 0, 2, 1, "_A........", trop_court},
        {"too long", "41=A\n42=B\n5F=_\n", "ABA\nB\n", 0, 2, 2, "ABB_......",
         "Le mot 1 est trop long\nLe mot 2 est trop court\n"},
        {"last word without line feed", "41=A\n", "AA\nAA", 0, 2, 2, "AAAA......", ""},
        {"last word short without line feed", "41=A\n5F=_\n", "AA\nA", 0, 2, 2, "AAA.......", ""},
        {"no filler", "41=A\n", "\n", 0, 1, 2, std::string("\0\0........", 10),
         trop_court + "Le caractère '_' n'est pas défini dans la table...\n"
                      "Le caractère '_' n'est pas défini dans la table...\n"},
        {"count zero", "41=A\n", "A\n", 0, 0, 1, "..........", ""},
        {"offset beyond", "41=A\n", "A\n", 11, 1, 1, "..........",
         "Erreur, l'emplacement du texte est situé hors de la rom\n"},
        {"negative offset", "41=A\n", "A\n", -2, 1, 1, "..........",
         "Erreur, l'emplacement du texte est situé hors de la rom\n"},
        {"negative size", "41=A\n", "A\n", 0, 3, -1, "..........", ""},
        {"multi-character texts and codes", "4142=le\n43=\\n\n5F=_\n", "lele\nle\n", 0, 2, 2, "ABABAB_...",
         "Le mot 2 est trop court\n"},
        {"line feed text of two characters", "41=A\n42=\\nA\n", "A\nAA\n", 0, 2, 2, "AB........",
         "Le mot 1 est trop long\n"},
        // Sound handling: a missing character writes a filler unit in its place.
        {"missing character", "41=A\n5F=_\n", "AzA\n", 0, 1, 3, "A_A.......",
         "Le caractère \"z\" est inconnu (\"zA\\n\")...\n"},
        {"missing character without filler", "41=A\n", "Az\n", 0, 1, 2, std::string("A\0........", 10),
         "Le caractère \"z\" est inconnu (\"z\\n\")...\nLe caractère '_' n'est pas défini dans la table...\n"},
        {"zero byte is a character", "41=A\n5F=_\n", std::string("A\0A\n", 4), 0, 1, 3, "A_A.......",
         "Le caractère \"" + std::string(1, '\0') + "\" est inconnu (\"" + std::string(1, '\0') + "A\\n\")...\n"},
        // A whole UTF-8 character is one unit, with one filler unit; the
        // window shown is stretched to the end of a character it cuts.
        {"two-byte letter", "41=A\n5F=_\n", "AéA\n", 0, 1, 3, "A_A.......",
         "Le caractère \"é\" est inconnu (\"éA\\n\")...\n"},
        {"four-byte character", "41=A\n5F=_\n", "😀A\n", 0, 1, 2, "_A........",
         "Le caractère \"😀\" est inconnu (\"😀\")...\n"},
        {"window stretched", "41=A\n5F=_\n", "zéé\n", 0, 1, 3, "___.......",
         "Le caractère \"z\" est inconnu (\"zéé\")...\nLe caractère \"é\" est inconnu (\"éé\")...\n"
         "Le caractère \"é\" est inconnu (\"é\\n\")...\n"},
        {"Latin-1 bytes", "41=A\n5F=_\n", "A\xE9\xE9\n", 0, 1, 3, "A__.......",
         "Le caractère \"\xE9\" est inconnu (\"\xE9\xE9\\n\")...\nLe caractère \"\xE9\" est inconnu (\"\xE9\\n\")...\n"},
        {"never past the end", "41=A\n", "AAA\n", 8, 1, 3, "..........",
         "Erreur, le bloc inséré dépasse la taille de la rom au mot 1\n"},
    };
    for (const Cas& c : cas) {
        const Fichiers f("inserer_fixe");
        ecrire(f.table, c.table);
        // The ROM is reset for each row, since insertion changes the file in place.
        ecrire(f.rom, "..........");
        ecrire(f.texte, c.texte);
        const std::string console = console_de(
            [&] { inserer_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), c.offset, c.nombre, c.taille); });
        EXPECT_EQ(console, debut_insertion(f) + c.messages + fin_insertion) << c.nom;
        EXPECT_EQ(lire(f.rom), c.rom) << c.nom;
    }
}

// The filler '_' is mapped to byte 0 here, so the zero padding comes out as visible characters and
// goes back as zeros. Bytes 01 to 08 have no entry and travel as raw tags, each counting as one
// unit of the 8.
TEST(InsererFixe, ExtractedWordsGoBackUnchanged)
{
    const Fichiers f("fixe_aller_retour");
    // The length is given because the data holds zero bytes: 2 bytes before, three words of 8, and
    // 2 after make 28.
    const std::string rom("xx" "Sword\0\0\0" "Key\0\0\0\0\0" "\x01\x02\x03\x04\x05\x06\x07\x08" "yy", 28);
    ecrire(f.table, "00=_\n4B=K\n53=S\n64=d\n65=e\n6F=o\n72=r\n77=w\n79=y\n");
    ecrire(f.rom, rom);
    console_de([&] {
        extraire_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 2, 3, 8);
        inserer_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 2, 3, 8);
    });
    EXPECT_EQ(lire(f.texte), "Sword___\nKey_____\n<01><02><03><04><05><06><07><08>\n");
    EXPECT_EQ(lire(f.rom), rom);
}

// A control code and its parameter bytes are one unit (cut by the end of the
// block like any code), and a word goes back as it came.
TEST(InsererFixe, ControlCodesGoBackUnchanged)
{
    const Fichiers f("fixe_controle");
    // The literal is split after \x41 because a hexadecimal escape goes on as long as hex digits
    // follow, and B is one of them.
    const std::string rom("A\xF0\x41" "B" "\xF1\x01\x02" "AB", 9);
    ecrire(f.table, "41=A\n42=B\n5F=_\n$F0=<col>,1\n$F1=<pos>,2\n");
    ecrire(f.rom, rom);
    const std::string console = console_de([&] {
        extraire_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 3, 2);
        // Three words of 2 ask for 6 bytes, which end after the first parameter of F1. That gives
        // four units, hence two lines, and only two words are put back. The second parameter, 02,
        // is never rewritten and keeps its place in the ROM.
        inserer_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 2, 2);
    });
    EXPECT_EQ(lire(f.texte), "A<col><41>\nB<pos><01>\n");
    EXPECT_EQ(lire(f.rom), rom);
    EXPECT_EQ(console.find("Le mot"), std::string::npos) << console;

    // A label with fewer tags than its count: the tags that follow belong to it.
    ecrire(f.texte, "<pos><09>A\n");
    console_de([&] { inserer_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 1, 2); });
    // The label and its single tag form one unit and A is the second, so the word of size 2 takes
    // 3 bytes and the rest of the ROM stays.
    EXPECT_EQ(lire(f.rom), std::string("\xF1\x09" "A", 3) + rom.substr(3));
}

// More words than one block of writes holds: every byte goes through, in order.
TEST(InsererFixe, LargeListsGoBackUnchanged)
{
    const Fichiers f("fixe_grand");
    std::string rom;
    for (int i = 0; i < 90000; ++i) rom += "ABC"[i % 3];
    // B is written with two characters, so text and ROM offsets drift apart and an error at the
    // edge of a block of writes would show in the comparison.
    ecrire(f.table, "41=A\n42=Bb\n43=C\n");
    ecrire(f.rom, rom);
    Capture_console capture;
    extraire_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 30000, 3);
    const std::string texte = lire(f.texte);
    // The ROM is overwritten with dots so that the comparison below proves insertion rewrote the
    // 90000 bytes, not that the old ones were still there.
    ecrire(f.rom, std::string(rom.size(), '.'));
    inserer_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 30000, 3);
    const std::string console = capture.fin();
    std::string attendu;
    for (int i = 0; i < 30000; ++i) attendu += "ABbC\n";
    EXPECT_EQ(texte, attendu);
    EXPECT_EQ(lire(f.rom), rom);
    EXPECT_EQ(console.find("Le mot"), std::string::npos);
}

// Files as Windows editors save them. A table in UTF-16 is reported as a
// table that cannot be opened, and nothing is done; a byte-order mark before
// UTF-8 is no part of the table or of the text.
TEST(Fixe, TablesAndTextsOfOtherEditors)
{
    const Fichiers f("fixe_editeurs");
    // The pieces are separate literals because \0 followed directly by the digit 1 would be read
    // as a single octal escape.
    const std::string utf16 = std::string("\xFF\xFE" "4\0" "1\0" "=\0" "A\0" "\r\0\n\0", 12);
    const std::string refus =
        "Le fichier \"" + f.table + "\" est en UTF-16 : enregistrez la table en UTF-8 ou en octets\n";
    ecrire(f.table, utf16);
    ecrire(f.rom, "AAAA");
    EXPECT_EQ(console_de([&] { extraire_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 2, 2); }),
              debut_extraction(f) + refus + fin_extraction);
    EXPECT_FALSE(existe(f.texte));

    ecrire(f.texte, "AA\nAA\n");
    EXPECT_EQ(console_de([&] { inserer_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 2, 2); }),
              debut_insertion(f) + refus + fin_insertion);
    // The refusal of the table must come before any write to the ROM.
    EXPECT_EQ(lire(f.rom), "AAAA");

    ecrire(f.table, "\xEF\xBB\xBF" "41=A\r\n42=B\r\n5F=_\r\n");
    ecrire(f.texte, "\xEF\xBB\xBF" "AB\r\nB\r\n");
    // The carriage returns must not count as characters either: with them AB would be too long for
    // a word of 2. The second word has one unit and gets the filler 5F.
    EXPECT_EQ(console_de([&] { inserer_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 2, 2); }),
              debut_insertion(f) + "Le mot 2 est trop court\n" + fin_insertion);
    EXPECT_EQ(lire(f.rom), "ABB_");
    EXPECT_EQ(console_de([&] { extraire_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 2, 2); }),
              debut_extraction(f) + fin_extraction);
    EXPECT_EQ(lire(f.texte), "AB\nB_\n");
}

// A code of 200 bytes among one-byte codes: the longest match wins on both sides.
TEST(Fixe, LongEntries)
{
    const Fichiers f("fixe_long");
    std::string cle;
    for (int i = 0; i < 200; ++i) cle += "41";
    // Two long keys differ by one byte: L stands for 200 bytes 41 and M for 199, next to the
    // one-byte code A.
    ecrire(f.table, "41=A\n" + cle + "=L\n" + cle.substr(0, 398) + "=M\n");
    ecrire(f.rom, std::string(300, 'A'));
    Capture_console capture;
    extraire_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 2, 150);
    const std::string extrait = lire(f.texte);
    // A ROM just large enough for the encoded block.
    ecrire(f.rom, std::string(403, '.'));
    ecrire(f.texte, "LA\nMAA\n");
    inserer_fixe(f.rom.c_str(), f.table.c_str(), f.texte.c_str(), 0, 2, 3);
    const std::string console = capture.fin();
    // Of the 300 bytes, L takes 200 and the other 100 are too few for M, so they become single A.
    // These 101 units all fit in the first word of 150, and there is no second line.
    EXPECT_EQ(extrait, "L" + std::string(100, 'A') + "\n");
    // LA encodes to 200 + 1 bytes and lacks one unit, filled with a zero byte because the table
    // has no '_'. MAA encodes to 199 + 2. The sum is 201 + 1 + 201 = 403, the exact size of the
    // ROM.
    EXPECT_EQ(lire(f.rom), std::string(201, 'A') + std::string(1, '\0') + std::string(201, 'A')) << console;
}

}  // namespace
