#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "data/suffixes.hpp"
#include "data/tri_parallele.hpp"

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

// Seeded strings of every kind: few letters or many, runs of one byte,
// periods short and long (whose names repeat and are sorted again), a
// string whose every letter is smaller than the one before, runs of two
// bytes anywhere (one at the end), a third of the string copied elsewhere.
std::vector<std::vector<std::uint8_t>> cas_varies(unsigned graine, int essais)
{
    std::mt19937 alea(graine);
    std::vector<std::vector<std::uint8_t>> cas = {{}, {7}, {1, 1}, {2, 1}, {1, 2}, {0, 0, 0, 0, 0}};
    std::vector<std::uint8_t> descente(300);
    for (std::size_t i = 0; i < descente.size(); ++i) descente[i] = static_cast<std::uint8_t>(255 - i % 256);
    cas.push_back(descente);
    for (int essai = 0; essai < essais; ++essai) {
        const int alphabet = essai % 4 == 0 ? 2 : essai % 4 == 1 ? 3 : essai % 4 == 2 ? 26 : 256;
        std::vector<std::uint8_t> s(alea() % (essai < 300 ? 200 : 6000));
        for (auto& x : s) x = static_cast<std::uint8_t>(alea() % alphabet);
        if (essai % 7 == 1) {  // periodic, of a period of 1 to 40
            const std::size_t periode = 1 + alea() % 40;
            for (std::size_t i = periode; i < s.size(); ++i) s[i] = s[i % periode];
        }
        if (essai % 7 == 2)  // runs
            for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(i / (1 + essai % 17) % 3);
        if (essai % 7 == 3 && !s.empty()) {  // runs of 0 and 7 here and there
            for (int r = 0; r < 5; ++r) {
                const std::size_t a = r == 4 ? s.size() - std::min<std::size_t>(s.size(), 90) : alea() % s.size();
                for (std::size_t i = a; i < std::min(s.size(), a + alea() % 200); ++i) s[i] = r % 2 ? 0 : 7;
            }
        }
        if (essai % 7 == 4 && s.size() >= 3) {  // a third copied elsewhere
            const std::size_t l = s.size() / 3, a = alea() % (s.size() - l + 1), b = alea() % (s.size() - l + 1);
            std::copy(s.begin() + long(a), s.begin() + long(a + l), s.begin() + long(b));
        }
        cas.push_back(s);
    }
    return cas;
}

}  // namespace

TEST(Suffixes, SameOrderAsAPlainSort)
{
    const auto cas = cas_varies(5150, 400);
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

// On several threads, the same order, whatever the depth at which the
// ranks take over and the size of a group sorted a byte at a time (small
// here so that every way is taken), and never giving up.
TEST(Suffixes, ParallelSortSameOrder)
{
    std::mt19937 alea(77);
    const auto cas = cas_varies(4242, 700);
    for (std::size_t k = 0; k < cas.size(); ++k) {
        SCOPED_TRACE(k);
        Reglages_tri r;
        r.fils = 1 + alea() % 4;
        r.profondeur = 1 + alea() % 40;
        r.grand_groupe = 1 + alea() % 64;
        r.repetes_sur = 1;
        std::vector<std::uint32_t> sa(cas[k].size());
        ASSERT_TRUE(trier_en_parallele(cas[k].data(), cas[k].size(), sa.data(), r));
        ASSERT_EQ(std::vector<std::size_t>(sa.begin(), sa.end()), tri_simple(cas[k]));
    }
}

// With its own settings, it sorts a file of text and random bytes, and
// leaves a file of runs or of many copies to the other sort.
TEST(Suffixes, ParallelSortGivesUpOnRepeats)
{
    std::mt19937 alea(31);
    std::vector<std::uint8_t> melange(400000), courses(400000, 0), copies(400000);
    for (std::size_t i = 0; i < melange.size(); ++i)
        melange[i] = static_cast<std::uint8_t>(i < 200000 ? alea() : 'a' + alea() % 26);
    for (std::size_t i = 0; i < courses.size(); i += 1000) courses[i] = static_cast<std::uint8_t>(alea());
    for (std::size_t i = 0; i < copies.size(); ++i) copies[i] = static_cast<std::uint8_t>(i < 4000 ? alea() : copies[i - 4000]);
    std::vector<std::uint32_t> sa(melange.size());
    ASSERT_TRUE(trier_en_parallele(melange.data(), melange.size(), sa.data()));
    EXPECT_EQ(std::vector<std::size_t>(sa.begin(), sa.end()), tri_simple(melange));
    EXPECT_FALSE(trier_en_parallele(courses.data(), courses.size(), sa.data()));
    EXPECT_FALSE(trier_en_parallele(copies.data(), copies.size(), sa.data()));
}

// Packed, a part of the array at a time: entries of 19 bits (that cross
// the bytes' bounds) or of 32, the same order as a plain sort.
TEST(Suffixes, ParallelSortPacked)
{
    std::mt19937 alea(404);
    auto cas = cas_varies(99, 300);
    std::vector<std::uint8_t> grand(300000);
    for (std::size_t i = 0; i < grand.size(); ++i) grand[i] = static_cast<std::uint8_t>(i % 7 == 0 ? alea() : 'a' + alea() % 4);
    cas.push_back(grand);
    std::size_t tries = 0;
    for (std::size_t k = 0; k < cas.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<std::uint8_t>& s = cas[k];
        Reglages_tri r;
        r.fils = 1 + alea() % 4;
        r.profondeur = 1 + alea() % 40;
        r.grand_groupe = 1 + alea() % 64;
        r.repetes_sur = 1;
        const unsigned bits = k % 2 ? 32 : 19;
        std::vector<std::uint8_t> o(taille_tassee(s.size(), bits), 0);
        if (!trier_en_parallele(s.data(), s.size(), Tasse{o.data(), 0, bits}, r)) {
            // Only where one bucket holds more than an eighth of the suffixes.
            std::vector<std::size_t> seaux(65536, 0);
            for (std::size_t i = 0; i < s.size(); ++i) ++seaux[std::size_t(s[i]) << 8 | (i + 1 < s.size() ? s[i + 1] : 0)];
            EXPECT_GT(*std::max_element(seaux.begin(), seaux.end()), s.size() / 8);
            continue;
        }
        std::vector<std::size_t> sa(s.size());
        for (std::size_t j = 0; j < sa.size(); ++j) sa[j] = Tasse{o.data(), 0, bits}.get(j);
        ASSERT_EQ(sa, tri_simple(s));
        ++tries;
    }
    EXPECT_GT(tries, cas.size() / 3);
}

// Four-byte entries packed in place, in windows on several threads: each
// entry read back as it was, for counts that end inside a byte or not.
TEST(Suffixes, PackedInPlace)
{
    std::mt19937 alea(8);
    for (std::size_t n : {std::size_t(1), std::size_t(7), std::size_t(1000), std::size_t(40000), std::size_t(3000001)}) {
        for (unsigned bits : {17u, 22u, 32u}) {
            SCOPED_TRACE(n * 100 + bits);
            std::vector<std::uint32_t> x(n);
            for (auto& v : x) v = static_cast<std::uint32_t>(alea() & ((std::uint64_t(1) << bits) - 1));
            std::vector<std::uint8_t> zone(n * 4 + 8);
            std::memcpy(zone.data(), x.data(), n * 4);
            tasser_sur_place(zone.data(), n, bits);
            std::memset(zone.data() + (n * bits + 7) / 8, 0, 8);
            std::size_t faux = 0;
            for (std::size_t k = 0; k < n; ++k) faux += Tasse{zone.data(), 0, bits}.get(k) != x[k];
            EXPECT_EQ(faux, 0u);
        }
    }
}
