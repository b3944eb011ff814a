/*
 * Compares en_decimal and en_hexadecimal with what snprintf writes for the same value and width,
 * over chosen limits and 2000 generated values, then pins a few results by hand.
 */
#include "tables/texte.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// What printf writes, the reference the messages were written with.
std::string selon_printf(const char* format, long long v, int largeur)
{
    // 64 characters are enough: the widest field asked for is 25, and a 64-bit decimal needs at
    // most 20 with its sign.
    char t[64];
    std::snprintf(t, sizeof t, format, largeur, v);
    return t;
}

std::string hexa_printf(unsigned long long v, int chiffres)
{
    char t[64];
    std::snprintf(t, sizeof t, "%0*llX", chiffres, v);
    return t;
}

}  // namespace

TEST(Texte, DecimalAsPrintfWritesIt)
{
    const long long extremes[] = {0, 1, -1, 9, -9, 10, -10, 99, 100, 12345678, -12345678, 123456789,
                                  std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    std::mt19937_64 alea(28);
    std::vector<long long> valeurs(std::begin(extremes), std::end(extremes));
    // Shifting by 0 to 63 bits spreads the values over short and long numbers of both signs; a
    // shift of 60 leaves -8 to 7.
    for (int i = 0; i < 2000; ++i) valeurs.push_back(static_cast<long long>(alea()) >> (alea() % 64));
    for (const long long v : valeurs) {
        for (const int largeur : {0, 1, 2, 4, 8, 25}) {
            EXPECT_EQ(en_decimal(v, largeur), selon_printf("%*lld", v, largeur)) << v << " " << largeur;
            EXPECT_EQ(en_decimal(v, largeur, true), selon_printf("%0*lld", v, largeur)) << v << " " << largeur;
        }
        // A negative value wraps here: -1 becomes sixteen F digits, which a smaller digit count
        // must not cut.
        const unsigned long long u = static_cast<unsigned long long>(v);
        for (const int chiffres : {1, 2, 4, 6, 8, 20}) EXPECT_EQ(en_hexadecimal(u, chiffres), hexa_printf(u, chiffres)) << u;
    }
    EXPECT_EQ(en_decimal(7), "7");
    // The sign counts in the width of 4, and the zero goes after it.
    EXPECT_EQ(en_decimal(-42, 4, true), "-042");
    EXPECT_EQ(en_hexadecimal(0x1F), "1F");
    EXPECT_EQ(en_hexadecimal(0, 4), "0000");
}
