#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "data/suffixes.hpp"

namespace {

// The suffixes sorted by a plain comparison of their bytes.
std::vector<std::size_t> tri_simple(const std::vector<std::uint8_t>& s)
{
    std::vector<std::size_t> r(s.size());
    std::iota(r.begin(), r.end(), 0);
    std::sort(r.begin(), r.end(), [&](std::size_t a, std::size_t b) {
        const auto debut = [&](std::size_t p) { return s.begin() + static_cast<long>(p); };
        return std::lexicographical_compare(debut(a), s.end(), debut(b), s.end());
    });
    return r;
}

std::vector<std::size_t> tri_tasse(const std::vector<std::uint8_t>& s)
{
    unsigned bits = 1;
    while ((std::size_t(1) << bits) < s.size()) ++bits;
    std::vector<std::uint8_t> o(taille_tassee(s.size(), bits), 0xA5);
    EXPECT_TRUE(trier_suffixes(s.data(), s.size(), o.data(), bits));
    std::vector<std::size_t> r(s.size());
    const Tasse t{o.data(), 0, bits};
    for (std::size_t k = 0; k < r.size(); ++k) r[k] = t.get(k);
    return r;
}

}  // namespace

// Seeded strings of every kind: few letters or many, runs of one byte,
// periods short and long (whose names repeat and are sorted again), a
// string whose every letter is smaller than the one before.
TEST(Suffixes, SameOrderAsAPlainSort)
{
    std::mt19937 alea(5150);
    std::vector<std::vector<std::uint8_t>> cas = {{}, {7}, {1, 1}, {2, 1}, {1, 2}, {0, 0, 0, 0, 0}};
    std::vector<std::uint8_t> descente(300);
    for (std::size_t i = 0; i < descente.size(); ++i) descente[i] = static_cast<std::uint8_t>(255 - i % 256);
    cas.push_back(descente);
    for (int essai = 0; essai < 400; ++essai) {
        const int alphabet = essai % 4 == 0 ? 2 : essai % 4 == 1 ? 3 : essai % 4 == 2 ? 26 : 256;
        std::vector<std::uint8_t> s(alea() % (essai < 300 ? 200 : 6000));
        for (auto& x : s) x = static_cast<std::uint8_t>(alea() % alphabet);
        if (essai % 5 == 1) {  // periodic, of a period of 1 to 40
            const std::size_t periode = 1 + alea() % 40;
            for (std::size_t i = periode; i < s.size(); ++i) s[i] = s[i % periode];
        }
        if (essai % 5 == 2)  // runs
            for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(i / (1 + essai % 17) % 3);
        cas.push_back(s);
    }
    for (std::size_t k = 0; k < cas.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(tri_tasse(cas[k]), tri_simple(cas[k]));
    }
}

// Random strings of 300,000 bytes: names that repeat at the first level
// only, or at every level, and entries of 19 bits that cross the bytes'
// bounds.
TEST(Suffixes, LargeRandomString)
{
    std::mt19937 alea(2828);
    for (int alphabet : {256, 4}) {
        std::vector<std::uint8_t> s(300000);
        for (auto& x : s) x = static_cast<std::uint8_t>(alea() % alphabet);
        EXPECT_EQ(tri_tasse(s), tri_simple(s)) << alphabet;
    }
}
