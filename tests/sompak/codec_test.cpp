#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <random>

#include "tests/sompak/literal.hpp"
#include "tests/sompak/echantillons.hpp"
#include "tools/sompak/codec.hpp"
#include "tools/sompak/taille_fichier.hpp"

using echantillons::Suite_octets;
using echantillons::Genre;

namespace {

Suite_octets compress(const Suite_octets& in)
{
    Suite_octets out;
    const std::size_t n = sompak::compressData(in.data(), out, in.size());
    EXPECT_EQ(n, out.size());
    return out;
}

// Decodes n bytes; the output has guard bytes after it that must stay.
Suite_octets decompress(const Suite_octets& stream, std::size_t n, std::size_t& used)
{
    Suite_octets out(n + 32, 0xA5);
    used = sompak::decompressData(stream.data(), stream.size(), out.data(), n);
    for (std::size_t i = n; i < out.size(); ++i) EXPECT_EQ(out[i], 0xA5) << "written past the end";
    out.resize(n);
    return out;
}

// Compresses with both searches, checks the bytes are the same and that
// they decode back to the input, using the whole stream.
void verifier_les_deux(const Suite_octets& in, const std::string& what)
{
    const Suite_octets fast = compress(in);
    const Suite_octets slow = literal::compress(in.data(), in.size());
    ASSERT_EQ(fast.size(), slow.size()) << what;
    for (std::size_t i = 0; i < fast.size(); ++i)
        ASSERT_EQ(fast[i], slow[i]) << what << ": first difference at stream byte " << i;
    std::size_t used = 0;
    const Suite_octets back = decompress(fast, in.size(), used);
    ASSERT_EQ(back, in) << what;
    if (!in.empty()) {
        ASSERT_EQ(used, fast.size()) << what;
    }
}

}  // namespace

TEST(Compress, SmallInputsGiveTheKnownStreams)
{
    Suite_octets nine;
    for (int i = 0; i < 9; ++i) nine.push_back(std::uint8_t(i));
    const struct {
        Suite_octets in, out;
    } cases[] = {
        {{}, {0x00}},
        {{0, 1, 2, 3, 4, 5, 6, 7}, {0xFF, 0, 1, 2, 3, 4, 5, 6, 7}},
        {nine, {0xFF, 0, 1, 2, 3, 4, 5, 6, 7, 0x80, 8}},
        {{0x41, 0x42, 0x41, 0x42, 0x41}, {0xC0, 0x41, 0x42, 0xEF, 0x10}},
        // Two copies of 17 from the initial zeros; the second stands for 14
        // bytes that are not in the input.
        {Suite_octets(20, 0), {0x00, 0xEE, 0xFF, 0xFF}},
        {{0x00}, {0x00, 0xEE, 0xF0}},
        {{0x07}, {0x80, 0x07}},
        // Literal, then one copy of 2 (the zero after the input ends it);
        // its length byte's low half stays 0.
        {{0x41, 0x41, 0x41}, {0x80, 0x41, 0xEF, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compress(c.in), c.out) << "input of " << c.in.size() << " bytes";
        EXPECT_EQ(literal::compress(c.in.data(), c.in.size()), c.out);
    }
}

TEST(Decompress, KnownStreams)
{
    const struct {
        Suite_octets stream;
        std::size_t n;
        Suite_octets out;
        std::size_t used;
    } cases[] = {
        {{0xC0, 0x41, 0x42, 0xEF, 0x10}, 5, {0x41, 0x42, 0x41, 0x42, 0x41}, 5},
        // The last copy is 17 long; only the five bytes asked for are made.
        {{0x80, 0x41, 0xEF, 0xF0}, 5, Suite_octets(5, 0x41), 4},
        // Lengths 5 and 3 share one byte.
        {{0x00, 0xEF, 0x31, 0xEF}, 8, Suite_octets(8, 0x00), 4},
        // The pair's second copy opens the next group.
        {{0xFE, 1, 2, 3, 4, 5, 6, 7, 0xEF, 0x12, 0x00, 0xF0},
         14,
         {1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 2, 3, 4, 5},
         12},
        // A copy from the positions just written repeats them; one from
        // never written positions gives zeros.
        {{0xA0, 0x41, 0xEF, 0x30, 0x42}, 7, {0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x42}, 5},
        {{0x80, 0x41, 0x00, 0x20}, 5, {0x41, 0, 0, 0, 0}, 4},
        // Source wrapping from 255 to 0.
        {{0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x7F, 0xFF, 0x20, 9, 10, 11, 12, 13, 14, 15},
         19,
         {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 9, 10, 11, 12, 13, 14, 15},
         19},
        {{0xFF}, 0, {}, 0},
    };
    for (const auto& c : cases) {
        std::size_t used = 0;
        EXPECT_EQ(decompress(c.stream, c.n, used), c.out);
        EXPECT_EQ(used, c.used);
    }
}

TEST(Decompress, CopiesOfSeventeenAtEveryDistance)
{
    // 16 to 255 distinct literals, then a copy of 17 from the first of them:
    // at distance 16 its last byte is one the copy itself made.
    for (unsigned distance = 1; distance <= 255; ++distance) {
        Suite_octets stream, expected;
        for (unsigned i = 0; i < distance; ++i) {
            if (i % 8 == 0) stream.push_back(distance - i >= 8 ? 0xFF : std::uint8_t(0xFF00 >> (distance - i)));
            stream.push_back(std::uint8_t(i + 1));
            expected.push_back(std::uint8_t(i + 1));
        }
        if (distance % 8 == 0) stream.push_back(0x00);
        stream.push_back(0xEF);
        stream.push_back(0xF0);
        for (unsigned k = 0; k < 17; ++k) expected.push_back(expected[k]);
        // The whole copy, and the copy cut short by the size asked for.
        for (std::size_t cut : {0u, 1u, 16u}) {
            std::size_t used = 0;
            const std::size_t n = expected.size() - cut;
            const Suite_octets out = decompress(stream, n, used);
            EXPECT_EQ(out, Suite_octets(expected.begin(), expected.begin() + std::ptrdiff_t(n)))
                << "distance " << distance << " cut " << cut;
            EXPECT_EQ(used, stream.size());
        }
    }
}

TEST(Decompress, StopsWhereTheStreamRunsOut)
{
    // A single zero byte is stored as a copy whose length byte is the third
    // stream byte: two bytes are not enough even for one byte of data.
    const Suite_octets zero = {0x00, 0xEE, 0xF0};
    Suite_octets out(1);
    EXPECT_EQ(sompak::decompressData(zero.data(), 2, out.data(), 1), sompak::flux_epuise);
    EXPECT_EQ(sompak::decompressData(zero.data(), 3, out.data(), 1), 3u);

    // Every shorter prefix of a real stream, cut inside a control byte, a
    // literal, a copy's source or its length byte.
    const Suite_octets in = echantillons::fabriquer(Genre::melange, 3000, 7);
    const Suite_octets stream = compress(in);
    Suite_octets buffer(in.size());
    for (std::size_t cut = 0; cut < stream.size(); ++cut)
        ASSERT_EQ(sompak::decompressData(stream.data(), cut, buffer.data(), in.size()),
                  sompak::flux_epuise)
            << "cut at " << cut;
    ASSERT_EQ(sompak::decompressData(stream.data(), stream.size(), buffer.data(), in.size()),
              stream.size());
    EXPECT_EQ(buffer, in);
}

TEST(FindSequence, SameAsTheLiteralSearchOnRandomRings)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 400; ++round) {
        sompak::Anneau ring;
        std::uint8_t plain[256] = {};
        // Few distinct values make long and tied matches common.
        const unsigned letters = 1 + round % 5;
        const int writes = round < 200 ? 256 : int(rng() % 600);
        for (int i = 0; i < writes; ++i) {
            const int pos = round % 2 ? i & 0xFF : int(rng() & 0xFF);
            const std::uint8_t v = round % 7 == 6 ? std::uint8_t(rng()) : std::uint8_t(rng() % letters);
            ring.fixer(pos, v);
            plain[pos] = v;
        }
        for (int p = 0; p < 256; ++p) {
            int source_rapide = -1, source_lente = -1;
            const int fast = sompak::findSequence(ring, p, source_rapide);
            const int slow = literal::findSequence(plain, p, source_lente);
            ASSERT_EQ(fast, slow) << "round " << round << " position " << p;
            ASSERT_EQ(source_rapide, source_lente) << "round " << round << " position " << p;
        }
    }
}

TEST(FindSequence, WindowEdges)
{
    // One byte value stands alone at distance d: it is found only up to 239.
    for (int d = 1; d <= 255; ++d) {
        for (int p : {0, 17, 200, 239, 255}) {
            sompak::Anneau ring;
            ring.fixer(p, 0x5A);
            ring.fixer(p - d, 0x5A);
            ring.fixer(p + 1, 0x33);
            ring.fixer(p - d + 1, 0x33);
            int source = -1;
            const int length = sompak::findSequence(ring, p, source);
            if (d <= 239 && d != 1) {
                EXPECT_GE(length, 2) << "d " << d << " p " << p;
                EXPECT_EQ(source, (p - d) & 0xFF);
            } else if (d > 239) {
                EXPECT_EQ(length, 0) << "d " << d << " p " << p;
                EXPECT_EQ(source, 0);
            }
        }
    }
}

TEST(Compress, SameBytesAsTheLiteralSearch)
{
    const Genre kinds[] = {Genre::texte, Genre::hasard, Genre::suites, Genre::tuiles, Genre::melange, Genre::longues_suites};
    const char* names[] = {"text", "random", "runs", "tiles", "mixed", "long runs"};
    unsigned seed = 1;
    // Every size through the first window and the first refills of the ring.
    for (std::size_t n = 0; n <= 300; ++n)
        for (int k = 0; k < 6; ++k)
            verifier_les_deux(echantillons::fabriquer(kinds[k], n, seed++), std::string(names[k]) + " " + std::to_string(n));
    for (std::size_t n : {511u, 512u, 513u, 4096u, 65536u + 17u})
        for (int k = 0; k < 6; ++k)
            verifier_les_deux(echantillons::fabriquer(kinds[k], n, seed++), std::string(names[k]) + " " + std::to_string(n));
    verifier_les_deux(echantillons::fabriquer(Genre::melange, 300 * 1024, 99), "mixed 300 KiB");
    verifier_les_deux(echantillons::fabriquer(Genre::suites, 200 * 1024, 98), "runs 200 KiB");
    verifier_les_deux(echantillons::fabriquer(Genre::longues_suites, 200 * 1024, 97), "long runs 200 KiB");
    verifier_les_deux(echantillons::fabriquer(Genre::zeros, 100 * 1024 + 5, 0), "zeros");
}

TEST(Compress, SameBytesOnMatchesAtTheWindowEdges)
{
    unsigned seed = 500;
    for (std::size_t d : {1u, 2u, 16u, 17u, 18u, 222u, 223u, 238u, 239u, 240u, 241u, 255u, 256u, 257u}) {
        for (std::size_t n : {40u, 257u, 3000u}) {
            std::mt19937 rng(seed++);
            Suite_octets in;
            echantillons::repetitions(rng, in, n, d);
            verifier_les_deux(in, "distance " + std::to_string(d) + " size " + std::to_string(n));
        }
    }
    for (unsigned letters = 1; letters <= 4; ++letters) {
        for (std::size_t n : {1u, 18u, 255u, 256u, 2000u}) {
            std::mt19937 rng(seed++);
            Suite_octets in;
            echantillons::alphabet(rng, in, n, letters);
            verifier_les_deux(in, std::to_string(letters) + " letters size " + std::to_string(n));
        }
    }
}

TEST(Compress, SameBytesOnShortPatterns)
{
    // Patterns of 1 to 40 bytes repeated, now and then broken by a changed
    // byte or a change of pattern: full copies at the pattern's distance,
    // and nearer distances that match as well when the pattern repeats
    // inside itself.
    std::mt19937 rng(77);
    for (std::size_t period = 1; period <= 40; ++period) {
        for (int variant = 0; variant < 3; ++variant) {
            Suite_octets pattern;
            echantillons::alphabet(rng, pattern, period, variant == 0 ? 256 - 'a' : 2 + variant);
            Suite_octets in;
            while (in.size() < 6000) {
                for (std::size_t k = 0; k < 40 + rng() % 400; ++k) in.push_back(pattern[k % period]);
                if (rng() % 3 == 0) in.push_back(std::uint8_t(rng()));
                if (rng() % 4 == 0) pattern[rng() % period] = std::uint8_t(rng());
            }
            verifier_les_deux(in, "period " + std::to_string(period) + " variant " + std::to_string(variant));
        }
    }
}

// Runs of one value of every length around the items' 17 bytes and the
// ring's 256, after nothing, after other bytes and after a run of another
// value, up to the end of the input or followed by more bytes.
TEST(Compress, SameBytesOnRunsOfEveryLength)
{
    std::mt19937 rng(2626);
    for (std::size_t run : {1, 2, 16, 17, 18, 33, 34, 35, 52, 238, 239, 255, 256, 257, 272, 273, 290, 1000, 4099}) {
        for (int before = 0; before < 4; ++before) {
            for (int after = 0; after < 3; ++after) {
                Suite_octets in;
                if (before == 1) echantillons::alphabet(rng, in, 5, 256 - 'a');
                if (before == 2) echantillons::alphabet(rng, in, 300, 256 - 'a');
                if (before == 3) in.assign(40 + rng() % 300, 0x5A);
                const std::uint8_t v = before == 0 || rng() % 2 ? 0 : std::uint8_t(rng());
                in.insert(in.end(), run, v);
                if (after == 1) in.push_back(std::uint8_t(v + 1));
                if (after == 2)
                    for (int k = 0; k < 20; ++k) in.push_back(std::uint8_t(rng()));
                verifier_les_deux(in, "run " + std::to_string(run) + " before " + std::to_string(before) + " after " +
                                  std::to_string(after));
            }
        }
    }
}

TEST(Compress, EndOfInputSeesTheStaleRing)
{
    // Past the last byte loaded, the look-ahead still holds what the ring held
    // 256 bytes earlier (or its first zeros). With a period that divides 256
    // those stale bytes continue the pattern, so the last copies run on into
    // them; with other periods they break the match early.
    unsigned seed = 900;
    for (std::size_t period : {1u, 2u, 16u, 64u, 128u, 3u, 24u, 100u}) {
        const Suite_octets base = echantillons::fabriquer(Genre::hasard, period, seed++);
        for (std::size_t n : {1u, 5u, 16u, 17u, 18u, 34u, 40u, 239u, 240u, 255u, 256u, 257u, 273u,
                              274u, 300u, 1000u, 1001u}) {
            Suite_octets in(n);
            for (std::size_t i = 0; i < n; ++i) in[i] = base[i % period];
            verifier_les_deux(in, "period " + std::to_string(period) + " size " + std::to_string(n));
        }
    }
    // Twenty zeros: the second copy stands for 14 bytes that are not there.
    std::size_t used = 0;
    EXPECT_EQ(decompress({0x00, 0xEE, 0xFF, 0xFF}, 20, used), Suite_octets(20, 0));
    EXPECT_EQ(used, 4u);
}

namespace {

// Decodes n bytes from a ROM that ends with the stream, handed out in pieces
// of the sizes `piece` gives, as short reads at the end of a file are.
std::size_t decoder_depuis_rom(const Suite_octets& stream, std::size_t n, Suite_octets& out, std::mt19937& rng,
                          std::size_t largest)
{
    std::size_t given = 0;
    out.clear();
    return sompak::decompresser_flux(
        n,
        [&](std::uint8_t* to, std::size_t most) {
            const std::size_t n = std::min({most, stream.size() - given, 1 + rng() % largest});
            std::copy(stream.begin() + std::ptrdiff_t(given), stream.begin() + std::ptrdiff_t(given + n), to);
            given += n;
            return n;
        },
        [&](const std::uint8_t* from, std::size_t count) {
            out.insert(out.end(), from, from + count);
            return true;
        });
}

}  // namespace

TEST(Decompress, EveryStreamWrittenIsEnoughToDecodeItsData)
{
    // Every size up to 4096: the stream alone (the block at the very end of
    // a ROM) gives the data back, using all of it; one byte less is refused.
    std::mt19937 rng(4096);
    const Genre kinds[] = {Genre::texte, Genre::hasard, Genre::suites, Genre::zeros, Genre::melange};
    Suite_octets out;
    for (std::size_t n = 0; n <= 4096; ++n) {
        for (Genre kind : kinds) {
            const Suite_octets in = echantillons::fabriquer(kind, n, unsigned(n) * 7 + unsigned(kind));
            const Suite_octets stream = compress(in);
            const std::size_t used = decoder_depuis_rom(stream, n, out, rng, 1 + rng() % 64);
            ASSERT_EQ(out, in) << "size " << n << " kind " << int(kind);
            if (n == 0) continue;
            ASSERT_EQ(used, stream.size()) << "size " << n << " kind " << int(kind);
            const Suite_octets cut(stream.begin(), stream.end() - 1);
            ASSERT_EQ(decoder_depuis_rom(cut, n, out, rng, 4096), sompak::flux_epuise) << "size " << n;
        }
    }
}

TEST(Decompress, LargeDataComesInBlocks)
{
    // Sizes around the decoder's block of a megabyte, and several blocks,
    // written by the decoding thread or by one of their own.
    std::mt19937 rng(5);
    const std::size_t mib = 1 << 20;
    const Suite_octets whole = echantillons::fabriquer(Genre::melange, 3 * mib + 100, 31);
    for (bool en_fond : {false, true})
    for (std::size_t n : {mib - 1, mib, mib + 1, mib + 16, mib + 17, mib + 136, mib + 200, 3 * mib + 100}) {
        const Suite_octets in(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        const Suite_octets stream = compress(in);
        Suite_octets out;
        std::size_t blocks = 0, largest = 0;
        std::size_t given = 0;
        const std::size_t used = sompak::decompresser_flux(
            n,
            [&](std::uint8_t* to, std::size_t most) {
                const std::size_t k = std::min({most, stream.size() - given, std::size_t(1 + rng() % 100000)});
                std::copy(stream.begin() + std::ptrdiff_t(given), stream.begin() + std::ptrdiff_t(given + k), to);
                given += k;
                return k;
            },
            [&](const std::uint8_t* from, std::size_t count) {
                out.insert(out.end(), from, from + count);
                ++blocks;
                largest = std::max(largest, count);
                return true;
            },
            en_fond);
        ASSERT_EQ(used, stream.size()) << n << (en_fond ? " on a thread" : "");
        ASSERT_EQ(out, in) << n << (en_fond ? " on a thread" : "");
        // Blocks of about a megabyte, whatever the size.
        EXPECT_LE(largest, mib + 8 * 17) << n;
        EXPECT_GE(blocks, n / (mib + 8 * 17)) << n;
    }
    // Zeros make the longest copies per stream byte.
    const Suite_octets zeros(2 * mib + 5, 0);
    const Suite_octets stream = compress(zeros);
    Suite_octets out;
    EXPECT_EQ(decoder_depuis_rom(stream, zeros.size(), out, rng, 1 << 16), stream.size());
    EXPECT_EQ(out, zeros);
}

namespace {

// The decoder in one pass, writing from the decoding thread or from one of
// its own, or the decoding on three threads.
enum class Facon { direct, en_fond, fils };

std::size_t decoder_ainsi(Facon facon, std::size_t n, const sompak::Lire_flux& read,
                          const sompak::Ecrire_donnees& write)
{
    if (facon == Facon::fils) return sompak::decompresser_en_parallele(n, read, write, 3, std::size_t(1) << 20, 0);
    return sompak::decompresser_flux(n, read, write, facon == Facon::en_fond);
}

}  // namespace

TEST(Decompress, AWriteThatFailsStopsTheDecoding)
{
    // The second block is refused: the decoding stops there, or one block
    // later when the blocks are written while the next is decoded (the
    // threads read the stream ahead); nothing is written after it, and a
    // stream that runs out in the third block still reports the write.
    const Suite_octets in = echantillons::fabriquer(Genre::texte, 5 << 20, 8);
    const Suite_octets stream = compress(in);
    for (Facon facon : {Facon::direct, Facon::en_fond, Facon::fils}) {
        for (std::size_t available : {stream.size(), stream.size() / 2}) {
            int writes = 0;
            std::size_t given = 0;
            const std::size_t result = decoder_ainsi(
                facon, in.size(),
                [&](std::uint8_t* to, std::size_t most) {
                    const std::size_t k = std::min(most, available - given);
                    std::copy(stream.begin() + std::ptrdiff_t(given), stream.begin() + std::ptrdiff_t(given + k), to);
                    given += k;
                    return k;
                },
                [&](const std::uint8_t*, std::size_t) { return ++writes < 2; });
            EXPECT_EQ(result, sompak::donnees_non_ecrites) << int(facon) << " " << available;
            EXPECT_EQ(writes, 2) << int(facon) << " " << available;
            if (facon != Facon::fils) {
                EXPECT_LT(given, stream.size()) << int(facon) << " " << available;
            }
        }
    }
}

TEST(Decompress, AnErrorOfTheWritingThreadComesOut)
{
    const Suite_octets in = echantillons::fabriquer(Genre::melange, 3 << 20, 9);
    const Suite_octets stream = compress(in);
    for (Facon facon : {Facon::en_fond, Facon::fils}) {
        std::size_t given = 0;
        EXPECT_THROW(decoder_ainsi(
                         facon, in.size(),
                         [&](std::uint8_t* to, std::size_t most) {
                             const std::size_t k = std::min(most, stream.size() - given);
                             std::copy(stream.begin() + std::ptrdiff_t(given),
                                       stream.begin() + std::ptrdiff_t(given + k), to);
                             given += k;
                             return k;
                         },
                         [&](const std::uint8_t*, std::size_t) -> bool { throw std::bad_alloc(); }),
                     std::bad_alloc)
            << int(facon);
    }
}

TEST(FileSize, LeavesThePositionAlone)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("0123456789", f);
    std::fseek(f, 3, SEEK_SET);
    EXPECT_EQ(sompak::myFileSize(f), 10);
    EXPECT_EQ(std::ftell(f), 3);
    std::fclose(f);
}
