#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "data/bps.hpp"
#include "tests/data/bps_modele.hpp"

using namespace modele_bps;
#include "tests/data/bps_reference.hpp"

TEST(Bps, Crc32AsTheBitwiseDefinition)
{
    std::mt19937 alea(32);
    EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0xCBF43926u);
    EXPECT_EQ(crc32(nullptr, 0), 0u);
    // Every length around the block sizes of the fast paths, and long ones.
    for (std::size_t n = 0; n < 300; ++n) {
        const Octets_bruts d = aleatoire(alea, n);
        ASSERT_EQ(crc32(d.data(), d.size()), crc_modele(d)) << n;
    }
    for (std::size_t n : {4096u, 65537u, 1000003u}) {
        const Octets_bruts d = aleatoire(alea, n);
        EXPECT_EQ(crc32(d.data(), d.size()), crc_modele(d)) << n;
        // Continued over two parts.
        EXPECT_EQ(crc32(d.data() + 1000, n - 1000, crc32(d.data(), 1000)), crc_modele(d)) << n;
    }
}

// A modified version of s, of the kind given by `forme` (0 to 5): scattered
// changes, grown strings, bytes taken out, growth with repeats, a shrink,
// blocks moved about.
Octets_bruts modifier(std::mt19937& alea, const Octets_bruts& s, int forme, int alphabet)
{
    Octets_bruts t = s;
    switch (forme % 6) {
    case 0:  // scattered changes
        for (int k = alea() % 20; k > 0 && !t.empty(); --k) {
            const std::size_t at = alea() % t.size();
            for (std::size_t i = at; i < std::min(t.size(), at + 1 + alea() % 40); ++i)
                t[i] = static_cast<std::uint8_t>(alea());
        }
        break;
    case 1:  // strings grown, everything after them shifted
        for (int k = alea() % 30; k > 0; --k) {
            const std::size_t at = t.empty() ? 0 : alea() % t.size();
            const Octets_bruts ajout = aleatoire(alea, 1 + alea() % 3, alphabet);
            t.insert(t.begin() + static_cast<long>(at), ajout.begin(), ajout.end());
        }
        break;
    case 2:  // bytes taken out
        for (int k = alea() % 10; k > 0 && t.size() > 10; --k) {
            const std::size_t at = alea() % (t.size() - 10);
            t.erase(t.begin() + static_cast<long>(at), t.begin() + static_cast<long>(at + 1 + alea() % 10));
        }
        break;
    case 3: {  // growth, with repeats of what was just written
        const Octets_bruts ajout = aleatoire(alea, 1 + alea() % 300);
        for (int k = 1 + alea() % 5; k > 0; --k) t.insert(t.end(), ajout.begin(), ajout.end());
        t.resize(t.size() + alea() % 500, static_cast<std::uint8_t>(alea()));
        break;
    }
    case 4:  // shrink
        t.resize(t.size() / (2 + alea() % 3));
        break;
    default: {  // blocks moved about
        if (t.size() > 100) {
            const std::size_t a = alea() % (t.size() / 2), n = 1 + alea() % (t.size() / 2);
            Octets_bruts bloc(t.begin() + static_cast<long>(a), t.begin() + static_cast<long>(a + n));
            t.erase(t.begin() + static_cast<long>(a), t.begin() + static_cast<long>(a + n));
            const std::size_t b = alea() % (t.size() + 1);
            t.insert(t.begin() + static_cast<long>(b), bloc.begin(), bloc.end());
        }
        break;
    }
    }
    return t;
}

// Seeded pairs of every kind, read back by the model and by ours.
TEST(Bps, RoundTripsOnRandomPairs)
{
    std::mt19937 alea(1414);
    for (int essai = 0; essai < 120; ++essai) {
        SCOPED_TRACE(essai);
        const int alphabet = essai % 3 == 0 ? 4 : essai % 3 == 1 ? 26 : 256;
        const Octets_bruts s = aleatoire(alea, alea() % 5000, alphabet);
        const Octets_bruts t = modifier(alea, s, essai, alphabet);
        aller_retour(s, t);
        if (HasFailure()) break;
    }
    for (const auto& [s, t] : std::vector<std::pair<Octets_bruts, Octets_bruts>>{
             {{}, {}}, {{}, {1, 2, 3}}, {{1, 2, 3}, {}}, {{7}, {7}}, {Octets_bruts(1000, 0), Octets_bruts(3000, 0)}}) {
        aller_retour(s, t);
    }
}

// The encoder gives the patch of the plain one, byte for byte: the same
// matches, the same ties. Sizes run past the first sizes of the target's
// hash table, and sources repeat themselves, so that many suffixes tie.
TEST(Bps, SamePatchAsThePlainEncoder)
{
    std::mt19937 alea(2626);
    for (int essai = 0; essai < 90; ++essai) {
        SCOPED_TRACE(essai);
        const int alphabet = essai % 4 == 0 ? 2 : essai % 4 == 1 ? 4 : essai % 4 == 2 ? 26 : 256;
        const std::size_t n = essai % 10 == 9 ? 200000 + alea() % 200000 : alea() % 20000;
        Octets_bruts s = aleatoire(alea, n, alphabet);
        if (essai % 5 == 4 && n > 0)  // a source made of one block again and again
            for (std::size_t i = std::min<std::size_t>(n, 1 + alea() % 700); i < n; ++i) s[i] = s[i % 700];
        Octets_bruts t = modifier(alea, s, essai / 4, alphabet);
        t = modifier(alea, t, essai / 4 + 1, alphabet);
        EXPECT_EQ(encoder_bps(s.data(), s.size(), t.data(), t.size()),
                  reference_bps::encoder(s.data(), s.size(), t.data(), t.size()));
        if (HasFailure()) break;
    }
    // Sources large enough for the searches to start from a finer table
    // than the first two bytes: random bytes, and four letters, whose many
    // suffixes match whole what is looked for; targets of blocks taken from
    // anywhere in the source, each found by a search.
    for (int alphabet : {256, 4}) {
        SCOPED_TRACE(alphabet);
        const Octets_bruts s = aleatoire(alea, (std::size_t(9) << 20) + alea() % 1000, alphabet);
        Octets_bruts t = modifier(alea, s, 0, alphabet);
        t = modifier(alea, t, 1, alphabet);
        Octets_bruts blocs;
        for (int k = 0; k < 400; ++k) {
            const std::size_t n = 8 + alea() % 300, at = alea() % (s.size() - n);
            blocs.insert(blocs.end(), s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + n));
            if (k % 3 == 0) blocs.push_back(static_cast<std::uint8_t>(alea()));
        }
        t.insert(t.begin() + 5000, blocs.begin(), blocs.end());
        EXPECT_EQ(encoder_bps(s.data(), s.size(), t.data(), t.size()),
                  reference_bps::encoder(s.data(), s.size(), t.data(), t.size()));
    }
}

// What moved costs about what was added, not the rest of the block.
TEST(Bps, ShiftedStringsCostWhatWasAdded)
{
    std::mt19937 alea(77);
    const std::vector<std::string> mots = {"le ", "chevalier ", "entre ", "dans ", "la ", "salle ", "du ", "trone ", "et "};
    Octets_bruts s, t;
    std::size_t ajoute = 0, chaines = 0;
    while (s.size() < 200000) {
        std::string c;
        for (int n = 1 + alea() % 5; n > 0; --n) c += mots[alea() % mots.size()];
        s.insert(s.end(), c.begin(), c.end());
        s.push_back(0);
        const std::size_t n = 1 + alea() % 3;
        c.insert(alea() % c.size(), std::string(n, static_cast<char>('A' + alea() % 26)));
        t.insert(t.end(), c.begin(), c.end());
        t.push_back(0);
        ajoute += n;
        ++chaines;
    }
    const std::size_t taille = aller_retour(s, t);
    // The added bytes, and a few bytes of actions per string.
    EXPECT_LT(taille, ajoute + 5 * chaines);
    // Scattered changes in random data: the changed bytes and a few more.
    Octets_bruts a = aleatoire(alea, 300000), b = a;
    std::size_t change = 0;
    for (int k = 0; k < 300; ++k) {
        const std::size_t n = 1 + alea() % 40, at = alea() % (a.size() - n);
        for (std::size_t i = at; i < at + n; ++i) b[i] = static_cast<std::uint8_t>(alea());
        change += n;
    }
    EXPECT_LT(aller_retour(a, b), change + 6 * 300);
}

// A large target made of pieces of a small source and of copies of itself
// from far behind: created, read by the model and applied; the patch stays
// small because the copies are found wherever they lie.
TEST(Bps, LargeFilesRoundTrip)
{
    std::mt19937 alea(6464);
    const Octets_bruts s = aleatoire(alea, std::size_t(1) << 20);
    Octets_bruts t;
    std::size_t pieces = 0;
    while (t.size() < grande_taille) {
        const std::size_t l = 1000 + alea() % 60000;
        if (t.size() > (std::size_t(8) << 20) && alea() % 2) {
            const std::size_t at = alea() % (t.size() - l);
            for (std::size_t k = 0; k < l; ++k) t.push_back(t[at + k]);
        } else {
            const std::size_t at = alea() % (s.size() - l);
            t.insert(t.end(), s.begin() + long(at), s.begin() + long(at + l));
        }
        for (int k = alea() % 8; k > 0; --k) t.push_back(static_cast<std::uint8_t>(alea()));
        ++pieces;
    }
    t.resize(grande_taille);
    EXPECT_LT(aller_retour(s, t), 20 * pieces);
}

// BPS for names ending in .bps in any case; IPS for any other.
TEST(Bps, FormatChosenByTheName)
{
    const Octets_bruts s = {1, 2, 3}, t = {1, 5, 3};
    const struct {
        const char *nom, *entete;
    } cas[] = {{"p.bps", "BPS1"}, {"p.BPS", "BPS1"}, {"p.Bps", "BPS1"},
               {"p.ips", "PATCH"}, {"p.bpsx", "PATCH"}, {"bps", "PATCH"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_TRUE(creer(s, t, c.nom).ok);
        const Octets_bruts p = lire_octets(chemin_test(c.nom));
        const std::string entete = c.entete;
        ASSERT_GE(p.size(), entete.size());
        EXPECT_EQ(std::string(p.begin(), p.begin() + entete.size()), entete);
        std::remove(chemin_test(c.nom).c_str());
    }
    // The 16 MiB limit is IPS's alone.
    const std::size_t grand = (std::size_t(16) << 20) + 100;
    Octets_bruts a(grand, 0), b(grand, 0);
    b[grand - 1] = 1;
    EXPECT_TRUE(creer(a, b).ok);
    Octets_bruts r;
    EXPECT_EQ(modele_lire(lire_octets(chemin_test("p.bps")), a, r), Lu::bon);
    EXPECT_EQ(r, b);
}

TEST(Bps, OpenErrors)
{
    const std::string source = chemin_test("source"), p = chemin_test("p.bps"), pas_la = chemin_test("pas/la.bps");
    ecrire(source, {1, 2});
    const std::string ouvrir = "fopen_error : Impossible d'ouvrir le fichier \"";
    const std::string absent = chemin_test("absent");
    EXPECT_EQ(messages_de([&](Output& o) {
                  EXPECT_FALSE(creer_patch(absent.c_str(), source.c_str(), p.c_str(), o));
                  EXPECT_FALSE(creer_patch(source.c_str(), absent.c_str(), p.c_str(), o));
                  EXPECT_FALSE(creer_patch(source.c_str(), source.c_str(), pas_la.c_str(), o));
              }),
              ouvrir + absent + "\"\n" + ouvrir + absent + "\"\n" + ouvrir + pas_la + "\"\n");
    EXPECT_FALSE(existe(p));
}
