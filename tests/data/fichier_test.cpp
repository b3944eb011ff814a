#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <unistd.h>

#include "data/fichier.hpp"
#include "tests/data/fichier_temp.hpp"
#include "tests/support.hpp"

TEST(Fichier, SeekIsCheckedAgainstTheFileLength)
{
    const std::string chemin = fichier_temp("cent", std::string(100, 'x'));
    Fichier f;
    f.open(chemin.c_str(), "rb");
    EXPECT_EQ(f.tell(), 0);
    EXPECT_EQ(f.taille_enregistree(), 100);
    f.seek(100, 0);
    EXPECT_EQ(f.get(), -1);

    const std::string position =
        "fseek_error : Impossible d'atteindre la position demandée dans le fichier \"" + chemin + "\"";
    const std::string origine = "fseek_error : La position d'origine est incorrecte";
    EXPECT_EQ(texte_exception<error>([&] { f.seek(101, 0); }), position);
    EXPECT_EQ(texte_exception<error>([&] { f.seek(-1, 0); }), position);
    EXPECT_EQ(texte_exception<error>([&] { f.seek(1, 2); }), position);
    EXPECT_EQ(texte_exception<error>([&] { f.seek(0, 3); }), origine);
    EXPECT_EQ(texte_exception<error>([&] { f.seek(0, -1); }), origine);
    EXPECT_EQ(f.tell(), 100);  // failed seeks leave the position

    f.seek(5, 0);
    f.seek(-10, 2);
    EXPECT_EQ(f.tell(), 90);
    f.seek(-20, 1);
    EXPECT_EQ(f.tell(), 70);
    // Offsets that would overflow 32 bits are refused, not wrapped.
    EXPECT_EQ(texte_exception<error>([&] { f.seek(2147483647, 1); }), position);
}

TEST(Fichier, OpenFailuresLeaveTheObjectClosed)
{
    Fichier f;
    const std::string absent = chemin_test("absent_file");
    EXPECT_EQ(texte_exception<error>([&] { f.open(absent.c_str(), "rb"); }),
              "fopen_error : Impossible d'ouvrir le fichier \"" + absent + "\"");
    EXPECT_FALSE(f.is_open());

    // A directory is no file.
    EXPECT_EQ(texte_exception<error>([&] { f.open(dossier_test().c_str(), "rb"); }).rfind("fopen_error", 0), 0u);
    EXPECT_FALSE(f.is_open());

    const std::string a = fichier_temp("a", "AAA");
    f.open(a.c_str(), "rb");
    EXPECT_THROW(f.open(absent.c_str(), "rb"), fopen_error);
    EXPECT_FALSE(f.is_open());  // the first file was closed before the second try

    // Operations on a closed object throw instead of touching a null stream.
    EXPECT_THROW(f.get(), error);
    EXPECT_THROW(f.put(1), error);
    EXPECT_THROW(f.tell(), error);
    EXPECT_THROW(f.seek(0, 0), error);
    Buffer b;
    EXPECT_THROW(f.read(b, 1), error);
    EXPECT_THROW(f.write(b), error);
    EXPECT_THROW(f.load_text(b), error);
}

// A pipe has no length: it opens as an empty file, and writes go through.
TEST(Fichier, PipesOpenWithoutALength)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string chemin = "/dev/fd/" + std::to_string(fds[1]);
    {
        Fichier f;
        f.open(chemin.c_str(), "w");
        EXPECT_EQ(f.taille_enregistree(), 0);
        Buffer b;
        b.push(std::string("abc"));
        f.write(b);
    }
    close(fds[1]);
    char lu[8] = {};
    EXPECT_EQ(read(fds[0], lu, sizeof lu), 3);
    EXPECT_STREQ(lu, "abc");
    close(fds[0]);
}

TEST(Fichier, ReadStopsAtTheRecordedSizeUntilASeek)
{
    const std::string chemin = fichier_temp("rw", "0123456789");
    Fichier f;
    f.open(chemin.c_str(), "rb+");
    f.seek(10, 0);
    f.put(0x141);  // low 8 bits
    f.put('B');
    f.seek(8, 0);  // refreshes the size to 12
    Buffer b;
    EXPECT_EQ(f.read(b, 100), 4);
    EXPECT_EQ(std::string(b.bytes().begin(), b.bytes().end()), "89AB");

    f.seek(0, 0);
    Buffer c;
    f.write(c);  // nothing
    c.push(std::string("xyz"));
    EXPECT_EQ(f.write(c, 0), 3);
    EXPECT_EQ(f.write(c, 2), 3);
    EXPECT_EQ(f.write(c, 1000), 3);  // never more than the buffer holds
    f.write(c);
    f.close();
    EXPECT_EQ(lire(chemin), "xyxyzxyz89AB");
}

TEST(Fichier, ReadAppendsAndCountsWhatItRead)
{
    const std::string chemin = fichier_temp("read", "abcdef");
    Fichier f;
    f.open(chemin.c_str(), "rb");
    Buffer b;
    b.push(std::uint8_t('>'));
    EXPECT_EQ(f.read(b, 4), 4);
    EXPECT_EQ(f.read(b, 0), 0);
    EXPECT_EQ(f.read(b, -3), 0);
    EXPECT_EQ(f.read(b, 9), 2);
    EXPECT_EQ(std::string(b.bytes().begin(), b.bytes().end()), ">abcdef");
}

TEST(Fichier, LoadTextNormalisesLineEnds)
{
    struct Cas {
        std::string entree, sortie;
    };
    const Cas cas[] = {
        {"A\r\nB\r\n", "A\nB\n"},
        {"A\rB\r", "A\nB\n"},
        {"A\nB\r\n", "A\nB\r\n"},    // the first line end decides
        {"AB", "AB"},
        {"", ""},
        {"A\r", "A\r"},              // a CR with nothing after it: convention LF, bytes kept
        {"A\r\nB\r", "A\nB"},        // CRLF file ending in a CR: the CR is dropped
        {"A\r\n\r\r\nB", "A\n\r\nB"}, // the byte after a CR stays whatever it is
        {"A\rB\r\nC", "A\nB\n\nC"},  // CR convention: every CR becomes a line feed
        // A UTF-8 byte-order mark (Windows editors) is left out; only a whole
        // one, and only at the start, once.
        {"\xEF\xBB\xBF" "41=A\r\n42=B\r\n", "41=A\n42=B\n"},
        {"\xEF\xBB\xBF" "\rA\r", "\nA\n"},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "A", "\xEF\xBB\xBF" "A"},
        {"\xEF\xBB" "A", "\xEF\xBB" "A"},
        {"A\xEF\xBB\xBF", "A\xEF\xBB\xBF"},
        {std::string("\xFF\xFE" "A\0", 4), std::string("\xFF\xFE" "A\0", 4)},  // other marks are bytes like any
    };
    for (const Cas& c : cas) {
        const std::string chemin = fichier_temp("texte", c.entree);
        Fichier f;
        f.open(chemin.c_str(), "rb");
        std::int32_t n = -1;
        char* bloc = f.load_text(n);
        const std::string& attendu = c.sortie;
        EXPECT_EQ(std::string(bloc, n), attendu) << "input " << testing::PrintToString(c.entree);
        EXPECT_EQ(bloc[n], '\0');
        std::free(bloc);
        EXPECT_EQ(f.tell(), static_cast<std::int32_t>(c.entree.size()));

        Buffer b;
        b.push(std::string("avant"));
        f.load_text(b);
        EXPECT_EQ(std::string(b.bytes().begin(), b.bytes().end()), "avant" + attendu);
    }
}

// printf writes what vsnprintf makes of its arguments, in the order of the
// object's other writes, whatever its length: a text longer than the
// short buffer of the call, a zero byte, at the position of a seek.
TEST(Fichier, PrintfWritesTheFormattedTextAmongTheOtherWrites)
{
    const std::string mille(1000, 'm');
    struct Cas {
        const char* nom;
        std::function<void(Fichier&)> ecrire;
        std::string attendu;
    } cas[] = {
        {"integer", [](Fichier& f) { f.printf("%d", -42); }, "-42"},
        {"several arguments", [](Fichier& f) { f.printf("%s=%02X%%", "é", 0x0A); }, "é=0A%"},
        {"no argument", [](Fichier& f) { f.printf("texte"); }, "texte"},
        {"empty", [](Fichier& f) { f.printf("%s", ""); }, ""},
        {"a zero byte", [](Fichier& f) { f.printf("a%cb", 0); }, std::string("a\0b", 3)},
        {"longer than 255 bytes", [&](Fichier& f) { f.printf("<%s>", mille.c_str()); }, "<" + mille + ">"},
        {"between bytes", [](Fichier& f) { f.put('A'); f.printf("%d", 7); f.put('B'); }, "A7B"},
        {"long between blocks",
         [&](Fichier& f) {
             f.ecrire("12", 2);
             f.printf("%s", mille.c_str());
             f.ecrire("34", 2);
         },
         "12" + mille + "34"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string chemin = chemin_test("printf");
        Fichier f(chemin.c_str(), "wb");
        c.ecrire(f);
        f.close();
        EXPECT_EQ(lire(chemin), c.attendu);
    }

    // At the position of a seek, over the bytes there.
    const std::string chemin = fichier_temp("printf_seek", "abcdef");
    Fichier f(chemin.c_str(), "rb+");
    f.seek(2, 0);
    f.printf("%d", 12);
    EXPECT_EQ(f.tell(), 4);
    EXPECT_EQ(f.get(), 'e');
    f.close();
    EXPECT_EQ(lire(chemin), "ab12ef");

    // A closed object and a file opened for reading refuse it.
    EXPECT_EQ(texte_exception<error>([&] { f.printf("%d", 1); }), "Le fichier n'est pas ouvert");
    Fichier lecture(chemin.c_str(), "rb");
    EXPECT_EQ(texte_exception<error>([&] { lecture.printf("%d", 1); }),
              "Impossible d'écrire dans le fichier \"" + chemin + "\"");
    EXPECT_NO_THROW(lecture.close());
    EXPECT_EQ(lire(chemin), "ab12ef");
}

// at_end compares the position with the recorded size, which writes do not
// change until a seek or refresh_size looks at the file again.
TEST(Fichier, AtEndComparesThePositionWithTheRecordedSize)
{
    const std::string vide = fichier_temp("at_end_vide", "");
    Fichier v(vide.c_str(), "rb");
    EXPECT_TRUE(v.at_end());
    EXPECT_EQ(v.get(), -1);
    EXPECT_TRUE(v.at_end());

    const std::string chemin = fichier_temp("at_end", "abc");
    Fichier f(chemin.c_str(), "rb+");
    EXPECT_FALSE(f.at_end());
    EXPECT_EQ(f.get(), 'a');
    EXPECT_FALSE(f.at_end());
    f.seek(0, 2);
    EXPECT_TRUE(f.at_end());
    f.seek(-1, 2);
    EXPECT_FALSE(f.at_end());
    EXPECT_EQ(f.get(), 'c');
    EXPECT_TRUE(f.at_end());

    // Two bytes written past the end: the position is 5, the recorded size still 3.
    f.ecrire("de", 2);
    EXPECT_EQ(f.taille_enregistree(), 3);
    EXPECT_TRUE(f.at_end());
    f.seek(3, 0);  // refreshes the size to 5
    EXPECT_FALSE(f.at_end());
    f.seek(0, 2);
    EXPECT_TRUE(f.at_end());
    EXPECT_EQ(f.tell(), 5);

    f.close();
    EXPECT_EQ(texte_exception<error>([&] { f.at_end(); }), "Le fichier n'est pas ouvert");
}
