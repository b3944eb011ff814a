#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <unistd.h>

#include "data/fichier.hpp"

namespace {

// Names of this process only: other builds may run this suite at the same
// time, on the same temporary directory.
std::string temp(const std::string& nom)
{
    return testing::TempDir() + "tavrel_" + std::to_string(::getpid()) + "_" + nom;
}

// A fresh file under the test's temporary directory, holding the given bytes.
std::string fichier_temp(const std::string& nom, const std::string& contenu)
{
    const std::string chemin = temp(nom);
    std::ofstream(chemin, std::ios::binary) << contenu;
    return chemin;
}

std::string lire(const std::string& chemin)
{
    std::ifstream in(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string message_de(const std::function<void()>& f)
{
    try {
        f();
    } catch (const error& e) {
        return e.message();
    }
    return "(rien)";
}

}  // namespace

TEST(Fichier, SeekIsCheckedAgainstTheFileLength)
{
    const std::string chemin = fichier_temp("cent", std::string(100, 'x'));
    Fichier f;
    f.open(chemin.c_str(), "rb");
    EXPECT_EQ(f.tell(), 0);
    EXPECT_EQ(f.recorded_size(), 100);
    f.seek(100, 0);
    EXPECT_EQ(f.get(), -1);

    const std::string position =
        "fseek_error : Impossible d'atteindre la position demandée dans le fichier \"" + chemin + "\"";
    const std::string origine = "fseek_error : La position d'origine est incorrecte";
    EXPECT_EQ(message_de([&] { f.seek(101, 0); }), position);
    EXPECT_EQ(message_de([&] { f.seek(-1, 0); }), position);
    EXPECT_EQ(message_de([&] { f.seek(1, 2); }), position);
    EXPECT_EQ(message_de([&] { f.seek(0, 3); }), origine);
    EXPECT_EQ(message_de([&] { f.seek(0, -1); }), origine);
    EXPECT_EQ(f.tell(), 100);  // failed seeks leave the position

    f.seek(5, 0);
    f.seek(-10, 2);
    EXPECT_EQ(f.tell(), 90);
    f.seek(-20, 1);
    EXPECT_EQ(f.tell(), 70);
    // Offsets that would overflow 32 bits are refused, not wrapped.
    EXPECT_EQ(message_de([&] { f.seek(2147483647, 1); }), position);
}

TEST(Fichier, OpenFailuresLeaveTheObjectClosed)
{
    Fichier f;
    const std::string absent = temp("absent_file");
    std::remove(absent.c_str());
    EXPECT_EQ(message_de([&] { f.open(absent.c_str(), "rb"); }),
              "fopen_error : Impossible d'ouvrir le fichier \"" + absent + "\"");
    EXPECT_FALSE(f.is_open());

    // A directory is no file.
    EXPECT_EQ(message_de([&] { f.open(testing::TempDir().c_str(), "rb"); }).rfind("fopen_error", 0), 0u);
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
        EXPECT_EQ(f.recorded_size(), 0);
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
