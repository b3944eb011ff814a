/*
 * Checks byte strings built from hexadecimal text, with their copy, order and output, then the
 * small text helpers that read numbers, split fields and convert line breaks. Most tests run a
 * table of inputs and expected results through one function. The tables put the odd inputs beside
 * the plain ones: empty text, bad digits, overflow and embedded zero bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/error.hpp"
#include "data/output.hpp"
#include "tables/octets.hpp"
#include "tables/texte.hpp"
#include "tests/support.hpp"

namespace {

// Copies the bytes into a string of its own, so a temporary Octets can be passed and zero bytes
// take part in the comparison.
std::string octets(const Octets& o) { return std::string(o.vue()); }

TEST(Octets, DepuisHexa)
{
    // An odd number of digits is completed with a 0 on the left: "123" gives 01 23. A pair with a
    // bad character becomes 00 as a whole, so "4G41" gives 00 41 and "41 " splits into "04" and "1
    // ", hence 04 00. Expected strings with a zero byte need an explicit length, since a plain
    // literal would stop there.
    struct Cas {
        const char* hexa;
        std::string attendu;
    } cas[] = {
        {"8140", std::string("\x81\x40", 2)},
        {"123", std::string("\x01\x23", 2)},
        {"F", "\x0F"},
        {"", ""},
        {"ZZ", std::string(1, '\0')},
        {"4G41", std::string("\x00\x41", 2)},
        {"41 ", std::string("\x04\x00", 2)},
        {"041", std::string("\x00\x41", 2)},
        {"aBcD", "\xAB\xCD"},
    };
    for (const Cas& c : cas) EXPECT_EQ(octets(Octets(c.hexa)), c.attendu) << c.hexa;

    Octets o("FFFF");
    // A new reading replaces the old content, even when it is shorter.
    o.depuis_hexa("1");
    EXPECT_EQ(octets(o), "\x01");
}

TEST(Octets, CopieEtAcces)
{
    const std::uint8_t brut[] = {0x0A, 0xFF, 0x00};
    Octets a(brut, 3);
    Octets b = a;
    // Emptying the source after the copy shows that b does not share its bytes.
    a.depuis_hexa("");
    EXPECT_EQ(a.taille(), 0u);
    ASSERT_EQ(b.taille(), 3u);
    EXPECT_EQ(b.octet(0), 0x0A);
    EXPECT_EQ(b.octet(1), 0xFF);
    EXPECT_EQ(b.octet(2), 0x00);
    EXPECT_EQ(Octets().taille(), 0u);
}

TEST(Octets, OrdrePlusCourtDAbord)
{
    // Each one sorts strictly before the next.
    const char* suite[] = {"", "00", "7F", "80", "FF", "0000", "00FF", "FF00", "FFFF", "000000"};
    const std::size_t n = sizeof suite / sizeof suite[0];
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            // Each pair is tried in both directions, and each element against itself, so the order
            // must be strict. Length counts before content: FF comes before 0000. Bytes compare as
            // unsigned, so 80 follows 7F.
            EXPECT_EQ(Octets(suite[i]) < Octets(suite[j]), i < j) << suite[i] << " " << suite[j];
            EXPECT_EQ(Octets(suite[i]) == Octets(suite[j]), i == j);
        }
}

TEST(Octets, EnHexaEtEcrire)
{
    const std::uint8_t brut[] = {0x0A, 0xFF, 0x00, 0x5c};
    EXPECT_EQ(Octets(brut, 2).en_hexa(), "0AFF");
    EXPECT_EQ(Octets().en_hexa(), "");
    Output_buffer o;
    Octets(brut, 4).ecrire(o);
    EXPECT_EQ(texte_de(o), std::string("\x0A\xFF\x00\x5C", 4));
}

TEST(Texte, LireEntier)
{
    // A bad character gives 0 with ok false, while an empty text is a valid 0. Overflow is not an
    // error: the low 32 bits are kept, so 123456789 in base 16 becomes 0x23456789 and 4294967296
    // becomes 0.
    struct Cas {
        const char* texte;
        int base;
        std::uint32_t valeur;
        bool ok;
    } cas[] = {
        {"1A", 10, 0, false}, {"1a", 16, 26, true},        {"", 10, 0, true},
        {"", 16, 0, true},    {"123456789", 16, 0x23456789, true},
        {"4294967296", 10, 0, true}, {"4294967295", 10, 4294967295u, true},
        {"12 ", 10, 0, false}, {"-1", 10, 0, false}, {"0x10", 16, 0, false},
        {"FfAa", 16, 0xFFAA, true}, {"g", 16, 0, false}, {"007", 10, 7, true},
    };
    for (const Cas& c : cas) {
        // Starts from the opposite of the expected flag, so a call that left ok untouched would be
        // noticed.
        bool ok = !c.ok;
        EXPECT_EQ(lire_entier(c.texte, c.base, ok), c.valeur) << c.texte;
        EXPECT_EQ(ok, c.ok) << c.texte;
    }
}

TEST(Texte, LireValeur)
{
    // The prefix chooses the base and a leading 0 does not mean octal: "010" is 10. A prefix alone
    // is worth 0, and $FFFFFFFF comes back as -1 in the signed result.
    struct Cas {
        const char* texte;
        std::int32_t valeur;
    } bons[] = {{"$10", 16}, {"0x10", 16}, {"010", 10}, {"", 0}, {"$", 0}, {"0x", 0},
                {"$ff", 255}, {"$FFFFFFFF", -1}, {"4294967297", 1}, {"0", 0}};
    for (const Cas& c : bons) EXPECT_EQ(lire_valeur(c.texte), c.valeur) << c.texte;

    // The text is quoted unchanged in the message. "0X10" gets the general wording because the
    // capital X is not a hexadecimal prefix.
    struct Faux {
        const char *texte, *message;
    } faux[] = {
        {"$1G", "$1G n'est pas une valeur hexadécimale correcte\n"},
        {"0x1 ", "0x1  n'est pas une valeur hexadécimale correcte\n"},
        {"0X10", "0X10 n'est pas une valeur correcte\n"},
        {"-5", "-5 n'est pas une valeur correcte\n"},
        {" 5", " 5 n'est pas une valeur correcte\n"},
        {"x", "x n'est pas une valeur correcte\n"},
    };
    for (const Faux& f : faux) {
        EXPECT_EQ(texte_exception<error>([&] { lire_valeur(f.texte); }), f.message) << f.texte;
    }
}

TEST(Texte, LireLigne)
{
    const char texte[] = "A=B\nZ";
    const std::size_t n = std::strlen(texte);
    std::size_t p = 0;
    EXPECT_EQ(lire_ligne(texte, '\n', n, p), "A=B");
    EXPECT_EQ(p, 4u);
    EXPECT_EQ(lire_ligne(texte, '\n', n, p), "Z");
    // The text is 5 characters long. After the last field p is 6, one past the end, which differs
    // from p == n after a final separator. A further call returns an empty field and leaves p
    // there.
    EXPECT_EQ(p, n + 1);
    EXPECT_EQ(lire_ligne(texte, '\n', n, p), "");
    EXPECT_EQ(p, n + 1);

    p = 0;
    EXPECT_EQ(lire_ligne(texte, '=', n, p), "A");
    EXPECT_EQ(lire_ligne(texte, '=', n, p), "B\nZ");

    // Empty fields between separators, a length shorter than the text, and
    // a field far longer than any fixed line.
    const char vides[] = "\n\nx";
    p = 0;
    EXPECT_EQ(lire_ligne(vides, '\n', 3, p), "");
    EXPECT_EQ(p, 1u);
    // With a length of 2 the x is out of bounds: the second field ends on the separator at index
    // 1, and the next call gives an empty field instead of "x".
    EXPECT_EQ(lire_ligne(vides, '\n', 2, p), "");
    EXPECT_EQ(p, 2u);
    EXPECT_EQ(lire_ligne(vides, '\n', 2, p), "");
    const std::string longue(5000, 'q');
    p = 0;
    EXPECT_EQ(lire_ligne(longue.c_str(), '\n', longue.size(), p), longue);
}

TEST(Texte, Sauts)
{
    // The scan tests each backslash against the character after it. In two backslashes followed by
    // n, the first is kept and the second forms a line break with the n. A final backslash stays
    // as it is.
    struct Cas {
        std::string code;
        std::string texte;
    } cas[] = {
        {"a\\nb", "a\nb"},
        {"\\n\\n", "\n\n"},
        {"\\\\n", "\\\n"},
        {"\\", "\\"},
        {"a\\", "a\\"},
        {"\\N\\t", "\\N\\t"},
        {"", ""},
    };
    for (const Cas& c : cas) {
        std::string s = c.code;
        decoder_sauts(s);
        EXPECT_EQ(s, c.texte) << c.code;
        // The second overload works in place, so it needs a writable copy ended by a zero. The
        // result cannot outgrow it, as two characters become one.
        std::vector<char> z(c.code.begin(), c.code.end());
        z.push_back('\0');
        decoder_sauts(z.data());
        EXPECT_STREQ(z.data(), c.texte.c_str()) << c.code;
    }
    EXPECT_EQ(coder_sauts("a\nb"), "a\\nb");
    // Only the line feed is coded: the zero byte and the carriage return pass through, which makes
    // 2 + 1 + 1 = 4 bytes.
    EXPECT_EQ(coder_sauts(std::string("\n\0\r", 3)), std::string("\\n\0\r", 4));
    EXPECT_EQ(coder_sauts(std::string(300, '\n')).size(), 600u);
}

}  // namespace
