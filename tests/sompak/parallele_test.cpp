#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/sompak/echantillons.hpp"
#include "tests/sompak/literal.hpp"
#include "tools/sompak/codec.hpp"

using echantillons::Genre;
using echantillons::Suite_octets;

namespace {

struct Resultat {
    std::size_t lus = 0;
    Suite_octets sortie;
    int ecritures = 0;
    std::size_t plus_grande = 0;  // the largest write
};

// Decodes n bytes of `stream`, handed out in pieces of 1 to `piece` bytes,
// on `fils` threads (0: the decoder in one pass) with blocks of `bloc`.
Resultat decoder(const Suite_octets& stream, std::size_t n, unsigned fils, std::size_t bloc, std::mt19937& rng,
                 std::size_t piece = 1 << 20, unsigned courtes = 0)
{
    Resultat r;
    std::size_t given = 0;
    const sompak::Lire_flux read = [&](std::uint8_t* to, std::size_t most) {
        const std::size_t k = std::min({most, stream.size() - given, std::size_t(1 + rng() % piece)});
        std::copy(stream.begin() + std::ptrdiff_t(given), stream.begin() + std::ptrdiff_t(given + k), to);
        given += k;
        return k;
    };
    const sompak::Ecrire_donnees write = [&](const std::uint8_t* from, std::size_t count) {
        r.sortie.insert(r.sortie.end(), from, from + count);
        ++r.ecritures;
        r.plus_grande = std::max(r.plus_grande, count);
        return true;
    };
    r.lus = fils ? sompak::decompresser_en_parallele(n, read, write, fils, bloc, courtes)
                 : sompak::decompresser_flux(n, read, write, true);
    return r;
}

// The results of the threads against the literal decoder: the same data,
// the same stream bytes used, the same running out. `courtes`: below that
// many short copies per KiB in the first block, the data is decoded in one
// pass (0: always on the threads).
void comparer(const Suite_octets& stream, std::size_t n, unsigned fils, std::size_t bloc, std::mt19937& rng,
              const std::string& what, unsigned courtes = 0)
{
    Suite_octets attendu;
    const long lus = literal::decompress(stream.data(), stream.size(), attendu, n);
    const Resultat r = decoder(stream, n, fils, bloc, rng, 1 + rng() % 70000, courtes);
    if (lus < 0) {
        ASSERT_EQ(r.lus, sompak::flux_epuise) << what;
        // What was written is the data before the stream ran out.
        ASSERT_LE(r.sortie.size(), attendu.size()) << what;
        ASSERT_TRUE(std::equal(r.sortie.begin(), r.sortie.end(), attendu.begin())) << what;
        return;
    }
    ASSERT_EQ(r.lus, std::size_t(lus)) << what;
    ASSERT_EQ(r.sortie.size(), n) << what;
    for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(r.sortie[k], attendu[k]) << what << ": first difference at " << k;
}

}  // namespace

TEST(Parallel, SameAsTheLiteralDecoderOnEveryKind)
{
    // Blocks of 1 KiB to 64 KiB: their starts fall after every kind of
    // group, with a length byte open or not, in runs held in cells from
    // one block to the next and in data whose history dies out at once.
    std::mt19937 rng(2601);
    const Genre kinds[] = {Genre::texte,  Genre::hasard, Genre::suites,        Genre::tuiles,
                           Genre::zeros,  Genre::melange, Genre::longues_suites};
    for (Genre kind : kinds) {
        for (std::size_t n : {5000u, 70000u, 300000u}) {
            const Suite_octets in = echantillons::fabriquer(kind, n, unsigned(n) + unsigned(kind));
            Suite_octets stream;
            sompak::compressData(in.data(), stream, in.size());
            for (unsigned fils : {1u, 2u, 5u})
                for (std::size_t bloc : {1024u, 1500u, 65536u})
                    comparer(stream, n, fils, bloc, rng,
                             "kind " + std::to_string(int(kind)) + " size " + std::to_string(n) + " threads " +
                                 std::to_string(fils) + " block " + std::to_string(bloc));
            // Threads or one pass as the first block's copies decide, the
            // stream read before the choice given to the one pass.
            comparer(stream, n, 2, 8192, rng, "kind " + std::to_string(int(kind)) + " chosen", 48);
        }
    }
}

TEST(Parallel, SameAsTheLiteralDecoderOnAnyBytes)
{
    // Any bytes are a stream: random control bytes, lengths and sources,
    // asked for more or less data than they hold, cut anywhere.
    std::mt19937 rng(2602);
    for (int round = 0; round < 300; ++round) {
        Suite_octets stream(1 + rng() % 20000);
        // Mostly literals, mostly copies, or either at random.
        const unsigned sorte = rng() % 3;
        for (std::size_t k = 0; k < stream.size(); ++k) {
            stream[k] = std::uint8_t(rng());
            if (sorte < 2 && k % 9 == 0) stream[k] = sorte ? std::uint8_t(stream[k] | 0xF7) : std::uint8_t(stream[k] & 0x08);
        }
        const std::size_t n = 1 + rng() % (3 * stream.size());
        comparer(stream, n, 1 + rng() % 4, 1024 + rng() % 3000, rng, "round " + std::to_string(round));
    }
}

TEST(Parallel, StreamsThatRunOut)
{
    // Cut before their end, at the first block, in the middle or one byte
    // short: the same refusal, and only data the stream held is written.
    std::mt19937 rng(2603);
    const Suite_octets in = echantillons::fabriquer(Genre::melange, 200000, 26);
    Suite_octets stream;
    sompak::compressData(in.data(), stream, in.size());
    for (std::size_t cut : {stream.size() - 1, stream.size() - 2, stream.size() - 13, stream.size() / 2,
                            std::size_t(600), std::size_t(1), std::size_t(0)}) {
        const Suite_octets court(stream.begin(), stream.begin() + std::ptrdiff_t(cut));
        for (unsigned fils : {1u, 3u}) comparer(court, in.size(), fils, 4096, rng, "cut " + std::to_string(cut));
        comparer(court, in.size(), 2, 4096, rng, "cut " + std::to_string(cut) + " chosen", 1000);
    }
    // Far more data asked for than any memory holds: what is held does not
    // grow with the size, and the stream runs out as it would anyway.
    const Resultat r = decoder(stream, std::size_t(1) << 46, 2, std::size_t(1) << 20, rng);
    EXPECT_EQ(r.lus, sompak::flux_epuise);
}

TEST(Parallel, ThreadsAndBlocksDoNotChangeTheResult)
{
    std::mt19937 rng(2604);
    const Suite_octets in = echantillons::fabriquer(Genre::melange, (3 << 20) + 77, 27);
    Suite_octets stream;
    sompak::compressData(in.data(), stream, in.size());
    const Resultat seul = decoder(stream, in.size(), 0, 0, rng);
    ASSERT_EQ(seul.sortie, in);
    for (unsigned fils : {1u, 2u, 7u}) {
        const Resultat r = decoder(stream, in.size(), fils, std::size_t(1) << 20, rng, 100000);
        EXPECT_EQ(r.lus, seul.lus) << fils;
        EXPECT_EQ(r.sortie, in) << fils;
        // In blocks of at most about a megabyte, the first ones smaller.
        EXPECT_LE(r.plus_grande, (1u << 20) + 8 * 17) << fils;
        EXPECT_GE(r.ecritures, 6) << fils;
    }
}

TEST(Parallel, AStreamThatRunsOutWritesWhatTheOnePassWrites)
{
    // The one pass writes each megabyte as it is made, and nothing after a
    // stream that runs out: with writes that fail past `room` bytes, the
    // threads must give the same answer for every cut, whatever their
    // blocks.
    std::mt19937 rng(2605);
    const Suite_octets in = echantillons::fabriquer(Genre::texte, (3 << 20) + 5000, 28);
    Suite_octets stream;
    sompak::compressData(in.data(), stream, in.size());
    for (int round = 0; round < 12; ++round) {
        const std::size_t cut = round == 0 ? stream.size() : rng() % stream.size();
        const std::size_t room = round % 3 == 0 ? SIZE_MAX : rng() % in.size();
        std::size_t resultats[2], ecrits[2];
        for (int fils : {0, 1}) {
            std::size_t given = 0, made = 0;
            const sompak::Lire_flux read = [&](std::uint8_t* to, std::size_t most) {
                const std::size_t k = std::min({most, cut - given, std::size_t(1 + rng() % 50000)});
                std::copy(stream.begin() + std::ptrdiff_t(given), stream.begin() + std::ptrdiff_t(given + k), to);
                given += k;
                return k;
            };
            const sompak::Ecrire_donnees write = [&](const std::uint8_t*, std::size_t count) {
                made += count;
                return made <= room;
            };
            resultats[fils] = fils ? sompak::decompresser_en_parallele(in.size(), read, write, 3,
                                                                        std::size_t(64) << 10, 0)
                                   : sompak::decompresser_flux(in.size(), read, write, true);
            ecrits[fils] = std::min(made, room);
        }
        EXPECT_EQ(resultats[1], resultats[0]) << "cut " << cut << " room " << room;
        if (resultats[0] != sompak::donnees_non_ecrites) {
            EXPECT_EQ(ecrits[1], ecrits[0]) << "cut " << cut;
        }
    }
}
