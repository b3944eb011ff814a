#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "data/bps.hpp"
#include "data/patchs.hpp"
#include "tests/data/bps_reference.hpp"
#include "tests/data/messages.hpp"
#include "tests/support.hpp"

namespace {

const std::string incorrect = "Le patch est incorrect...\n";

// ---- The format, as its description reads ----

// The CRC bit by bit.
std::uint32_t crc_modele(const Octets_bruts& d)
{
    std::uint32_t c = 0xFFFFFFFF;
    for (std::uint8_t b : d) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320 : c >> 1;
    }
    return c ^ 0xFFFFFFFF;
}

void nombre(Octets_bruts& o, std::uint64_t v)
{
    for (;;) {
        const std::uint8_t x = v & 0x7F;
        v >>= 7;
        if (v == 0) {
            o.push_back(0x80 | x);
            return;
        }
        o.push_back(x);
        --v;
    }
}

void crc_le(Octets_bruts& o, std::uint32_t c)
{
    for (int k = 0; k < 4; ++k) o.push_back(static_cast<std::uint8_t>(c >> (8 * k)));
}

// A patch written by hand, action by action, as other patchers may write it.
struct Ecriture {
    Octets_bruts octets{'B', 'P', 'S', '1'};

    Ecriture(std::size_t ns, std::size_t nt, const std::string& meta = "")
    {
        nombre(octets, ns);
        nombre(octets, nt);
        nombre(octets, meta.size());
        octets.insert(octets.end(), meta.begin(), meta.end());
    }
    Ecriture& source_read(std::size_t l)
    {
        nombre(octets, (l - 1) << 2 | 0);
        return *this;
    }
    Ecriture& target_read(const Octets_bruts& d)
    {
        nombre(octets, (d.size() - 1) << 2 | 1);
        octets.insert(octets.end(), d.begin(), d.end());
        return *this;
    }
    Ecriture& copie(int genre, std::size_t l, long delta)
    {
        nombre(octets, (l - 1) << 2 | static_cast<std::uint64_t>(genre));
        nombre(octets, static_cast<std::uint64_t>(delta < 0 ? -delta : delta) << 1 | (delta < 0 ? 1 : 0));
        return *this;
    }
    Ecriture& source_copy(std::size_t l, long delta) { return copie(2, l, delta); }
    Ecriture& target_copy(std::size_t l, long delta) { return copie(3, l, delta); }
    Octets_bruts fin(const Octets_bruts& s, const Octets_bruts& t)
    {
        Octets_bruts o = octets;
        crc_le(o, crc_modele(s));
        crc_le(o, crc_modele(t));
        crc_le(o, crc_modele(o));
        return o;
    }
};

enum class Lu { bon, incorrect, source, resultat };

// The reader, byte by byte; r receives the target.
Lu modele_lire(const Octets_bruts& p, const Octets_bruts& s, Octets_bruts& r)
{
    if (p.size() < 19 || p[0] != 'B' || p[1] != 'P' || p[2] != 'S' || p[3] != '1') return Lu::incorrect;
    auto le = [&](std::size_t at) {
        return std::uint32_t(p[at]) | std::uint32_t(p[at + 1]) << 8 | std::uint32_t(p[at + 2]) << 16 |
               std::uint32_t(p[at + 3]) << 24;
    };
    if (crc_modele(Octets_bruts(p.begin(), p.end() - 4)) != le(p.size() - 4)) return Lu::incorrect;
    const std::size_t fin = p.size() - 12;
    std::size_t i = 4;
    bool ok = true;
    auto lire_nombre = [&]() -> std::uint64_t {
        std::uint64_t d = 0, sh = 1;
        for (int k = 0; k < 10; ++k) {
            if (i >= fin) break;
            const std::uint8_t b = p[i++];
            d += (b & 0x7F) * sh;
            if (b & 0x80) return d;
            sh <<= 7;
            d += sh;
        }
        ok = false;
        return 0;
    };
    const std::uint64_t ns = lire_nombre(), nt = lire_nombre(), nm = lire_nombre();
    if (!ok || nm > fin - i) return Lu::incorrect;
    i += nm;
    if (ns != s.size() || crc_modele(s) != le(fin)) return Lu::source;
    if (nt > (1u << 31)) return Lu::incorrect;
    Octets_bruts t;
    long long sr = 0, tr = 0;
    while (t.size() < nt) {
        const std::uint64_t a = lire_nombre();
        if (!ok) return Lu::incorrect;
        const std::uint64_t l = (a >> 2) + 1;
        if (l > nt - t.size()) return Lu::incorrect;
        const int genre = a & 3;
        if (genre == 0) {
            for (std::uint64_t k = 0; k < l; ++k) {
                if (t.size() >= s.size()) return Lu::incorrect;
                t.push_back(s[t.size()]);
            }
        } else if (genre == 1) {
            for (std::uint64_t k = 0; k < l; ++k) {
                if (i >= fin) return Lu::incorrect;
                t.push_back(p[i++]);
            }
        } else {
            const std::uint64_t d = lire_nombre();
            if (!ok) return Lu::incorrect;
            long long& rel = genre == 2 ? sr : tr;
            rel += (d & 1) ? -static_cast<long long>(d >> 1) : static_cast<long long>(d >> 1);
            for (std::uint64_t k = 0; k < l; ++k) {
                const std::size_t n = genre == 2 ? s.size() : t.size();
                if (rel < 0 || static_cast<std::size_t>(rel) >= n) return Lu::incorrect;
                t.push_back(genre == 2 ? s[rel] : t[rel]);
                ++rel;
            }
        }
    }
    if (i != fin) return Lu::incorrect;
    if (crc_modele(t) != le(fin + 4)) return Lu::resultat;
    r = t;
    return Lu::bon;
}

// ---- Running ours through the files ----

struct Course {
    bool ok;
    std::string messages;
};

Course creer(const Octets_bruts& s, const Octets_bruts& t, const std::string& nom = "p.bps")
{
    const std::string source = chemin_test("source"), modifie = chemin_test("modifie"), patch = chemin_test(nom);
    ecrire(source, s);
    ecrire(modifie, t);
    std::remove(patch.c_str());
    bool ok = false;
    const std::string messages = messages_de([&](Output& o) { ok = creer_patch(source.c_str(), modifie.c_str(), patch.c_str(), o); });
    return {ok, messages};
}

Course appliquer(const Octets_bruts& cible, const Octets_bruts& patch)
{
    const std::string fichier = chemin_test("cible"), p = chemin_test("p.bps");
    ecrire(fichier, cible);
    ecrire(p, patch);
    bool ok = false;
    const std::string messages = messages_de([&](Output& o) { ok = patcher(fichier.c_str(), p.c_str(), o); });
    return {ok, messages};
}

// Creates the patch of s to t, reads it with the model, applies it with ours;
// returns its size.
std::size_t aller_retour(const Octets_bruts& s, const Octets_bruts& t)
{
    const Course c = creer(s, t);
    EXPECT_TRUE(c.ok) << c.messages;
    EXPECT_EQ(c.messages, "");
    const Octets_bruts p = lire_octets(chemin_test("p.bps"));
    Octets_bruts r;
    EXPECT_EQ(modele_lire(p, s, r), Lu::bon);
    EXPECT_EQ(r, t);
    // No metadata.
    EXPECT_GE(p.size(), 4u);
    const Course a = appliquer(s, p);
    EXPECT_TRUE(a.ok) << a.messages;
    EXPECT_EQ(a.messages, "");
    EXPECT_EQ(lire_octets(chemin_test("cible")), t);
    return p.size();
}

Octets_bruts aleatoire(std::mt19937& alea, std::size_t n, int alphabet = 256)
{
    Octets_bruts o(n);
    for (auto& x : o) x = static_cast<std::uint8_t>(alea() % alphabet);
    return o;
}

}  // namespace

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

// Patches as others write them: every action, metadata, cursors moving both ways.
TEST(Bps, AppliesPatchesOfOtherPatchers)
{
    const Octets_bruts s = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    struct Cas {
        const char* nom;
        Octets_bruts patch;
        Octets_bruts t;
    };
    auto cas_de = [&](const char* nom, Ecriture e, const Octets_bruts& t) { return Cas{nom, e.fin(s, t), t}; };
    const Octets_bruts tout = {'a', 'b', 'X', 'Y', 'f', 'g', 'h', 'c', 'd', 'X', 'Y', 'f', 'g', 'X'};
    const Cas cas[] = {
        cas_de("every action", Ecriture(8, 14).source_read(2).target_read({'X', 'Y'}).source_copy(3, 5).source_copy(2, -6)
                                  .target_copy(4, 2).target_copy(1, -4), tout),
        cas_de("metadata skipped", Ecriture(8, 3, "<meta>titre</meta>").source_read(3), {'a', 'b', 'c'}),
        cas_de("empty target", Ecriture(8, 0), {}),
        cas_de("run by a copy of itself", Ecriture(8, 9).target_read({'z'}).target_copy(8, 0), Octets_bruts(9, 'z')),
        cas_de("pattern of three repeated", Ecriture(8, 10).target_read({1, 2, 3}).target_copy(7, 0),
               {1, 2, 3, 1, 2, 3, 1, 2, 3, 1}),
        cas_de("source copy from the end backwards", Ecriture(8, 2).source_copy(1, 7).source_copy(1, -2), {'h', 'g'}),
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Octets_bruts r;
        ASSERT_EQ(modele_lire(c.patch, s, r), Lu::bon);
        ASSERT_EQ(r, c.t);
        const Course a = appliquer(s, c.patch);
        EXPECT_TRUE(a.ok);
        EXPECT_EQ(a.messages, "");
        EXPECT_EQ(lire_octets(chemin_test("cible")), c.t);
    }
}

// Every refusal leaves the file exactly as it was.
TEST(Bps, RefusedPatchesLeaveTheFileAsItWas)
{
    const Octets_bruts s = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    const Octets_bruts t = {'a', 'b', 'c', 'Z'};
    const Octets_bruts bon = Ecriture(8, 4).source_read(3).target_read({'Z'}).fin(s, t);
    auto avec_crc = [](Octets_bruts p) {  // the patch's own CRC made right again
        p.resize(p.size() - 4);
        crc_le(p, crc_modele(p));
        return p;
    };
    Octets_bruts abime = bon;
    abime[9] ^= 1;
    Octets_bruts mauvais_resultat = bon;
    mauvais_resultat[mauvais_resultat.size() - 8] ^= 1;
    auto pas_la_source = [&](const Octets_bruts& f) {
        char texte[200];
        std::snprintf(texte, sizeof texte, "\" n'est pas la source du patch (taille %zu au lieu de 8, CRC %08X au lieu de %08X)\n",
                      f.size(), crc_modele(f), crc_modele(s));
        return "Le fichier \"" + chemin_test("cible") + texte;
    };
    const Octets_bruts court(s.begin(), s.end() - 1), autre = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'X'};

    struct Cas {
        const char* nom;
        Octets_bruts fichier, patch;
        std::string messages;
    } cas[] = {
        {"damaged", s, abime, incorrect},
        {"cut", s, Octets_bruts(bon.begin(), bon.end() - 1), incorrect},
        {"cut to its header", s, Octets_bruts(bon.begin(), bon.begin() + 4), incorrect},
        {"cut before the CRCs, CRC made right", s, avec_crc(Octets_bruts(bon.begin(), bon.end() - 5)), incorrect},
        {"source read past the source", s, Ecriture(8, 10).source_read(10).fin(s, Octets_bruts(10, 0)), incorrect},
        {"source copy past the source", s, Ecriture(8, 3).source_copy(3, 6).fin(s, {'g', 'h', 0}), incorrect},
        {"source copy before the source", s, Ecriture(8, 1).source_copy(1, -1).fin(s, {0}), incorrect},
        {"target copy of what is not written", s, Ecriture(8, 2).target_read({'a'}).target_copy(1, 1).fin(s, {'a', 'a'}),
         incorrect},
        {"target copy at the start", s, Ecriture(8, 1).target_copy(1, 0).fin(s, {0}), incorrect},
        {"target not filled", s, Ecriture(8, 4).source_read(3).fin(s, t), incorrect},
        {"action past the target", s, Ecriture(8, 4).source_read(3).target_read({'Z', 'Y'}).fin(s, t), incorrect},
        {"actions after the target is full", s, Ecriture(8, 4).source_read(3).target_read({'Z'}).source_read(1).fin(s, t),
         incorrect},
        {"target read running into the CRCs", s, avec_crc(Ecriture(8, 40).target_read(Octets_bruts(1, 'Z')).fin(s, t)),
         incorrect},
        {"metadata past the end", s, avec_crc(Ecriture(8, 4, std::string(50, 'm')).fin(s, t)), incorrect},
        {"a number running past the end", s, avec_crc(Octets_bruts{'B', 'P', 'S', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0}),
         incorrect},
        {"wrong size", court, bon, pas_la_source(court)},
        {"wrong bytes", autre, bon, pas_la_source(autre)},
        {"the target given for the source", t, bon, pas_la_source(t)},
        {"result with another CRC", s, avec_crc(mauvais_resultat), ""},
    };
    for (Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.messages.empty()) {
            char attendu[100];
            std::snprintf(attendu, sizeof attendu, "Le résultat n'a pas le CRC attendu (%08X au lieu de %08X)\n",
                          crc_modele(t), crc_modele(t) ^ 1);
            c.messages = attendu;
        }
        const Course a = appliquer(c.fichier, c.patch);
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.messages, c.messages);
        EXPECT_EQ(lire_octets(chemin_test("cible")), c.fichier);
        Octets_bruts r;
        EXPECT_NE(modele_lire(c.patch, c.fichier, r), Lu::bon);
    }
}

// Past 16 MiB, where IPS cannot reach: a patch built by hand applies.
TEST(Bps, FilesPast16MiB)
{
    const std::size_t n = (std::size_t(17) << 20) + 3;
    std::mt19937 alea(17);
    const Octets_bruts s = aleatoire(alea, n);
    Octets_bruts t = s;
    t.push_back(1);
    t[n - 2] = 9;
    const Octets_bruts p = Ecriture(n, n + 1).source_read(n - 2).target_read({9}).source_read(1).target_read({1}).fin(s, t);
    const Course a = appliquer(s, p);
    EXPECT_TRUE(a.ok) << a.messages;
    EXPECT_EQ(lire_octets(chemin_test("cible")), t);
}

// The size of the large-file cases: 64 MiB, or just past 16 MiB when the
// sanitizers slow every byte down.
#if defined(__SANITIZE_ADDRESS__)
#define BPS_SANITISE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BPS_SANITISE 1
#endif
#endif
#ifdef BPS_SANITISE
constexpr std::size_t grande_taille = (std::size_t(20) << 20) + 5;
#else
constexpr std::size_t grande_taille = (std::size_t(64) << 20) + 5;
#endif

// Every action far into a large file: cursors moved by tens of MiB both
// ways, copies of the target from far behind, a target longer than the source.
TEST(Bps, LargeFilesEveryActionFarIn)
{
    constexpr std::size_t mio = std::size_t(1) << 20, n = grande_taille;
    const std::size_t q = n / 16;  // 4 MiB at full size
    std::mt19937 alea(64);
    const Octets_bruts s = aleatoire(alea, n);
    const Octets_bruts ajout = aleatoire(alea, 1000);
    Octets_bruts t;
    auto source = [&](std::size_t at, std::size_t l) { t.insert(t.end(), s.begin() + long(at), s.begin() + long(at + l)); };
    auto cible = [&](std::size_t at, std::size_t l) {
        for (std::size_t k = 0; k < l; ++k) t.push_back(t[at + k]);
    };
    source(0, 5 * q);  // past 16 MiB
    t.insert(t.end(), ajout.begin(), ajout.end());
    source(11 * q, 3 * q + 7);  // from 44 MiB on
    cible(q + 3, 2 * q);        // from 4 MiB on, some 30 MiB behind
    source(q / 2, mio);         // back 40 MiB and more
    const std::size_t lu = t.size();
    source(lu, n - 3 - lu);  // the rest of the source in place, but 3 bytes
    cible(n - 13, 13);       // a run over its own bytes, past the source's end
    cible(7 * q, 5);         // then back
    auto delta = [](std::size_t depuis, std::size_t vers) { return static_cast<long>(vers) - static_cast<long>(depuis); };
    const Octets_bruts patch = Ecriture(n, t.size())
                             .source_read(5 * q)
                             .target_read(ajout)
                             .source_copy(3 * q + 7, delta(0, 11 * q))
                             .target_copy(2 * q, delta(0, q + 3))
                             .source_copy(mio, delta(14 * q + 7, q / 2))
                             .source_read(n - 3 - lu)
                             .target_copy(13, delta(3 * q + 3, n - 13))
                             .target_copy(5, delta(n, 7 * q))
                             .fin(s, t);
    const Course a = appliquer(s, patch);
    EXPECT_TRUE(a.ok) << a.messages;
    EXPECT_EQ(a.messages, "");
    EXPECT_TRUE(lire_octets(chemin_test("cible")) == t);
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

// Copies of the target from every distance, near and far, across the
// blocks in which the result is written out, against a byte-by-byte copy.
TEST(Bps, TargetCopiesFromEveryDistance)
{
    constexpr std::size_t mio = std::size_t(1) << 20;
    std::mt19937 alea(3131);
    const Octets_bruts s = aleatoire(alea, 4096);
    for (int essai = 0; essai < 4; ++essai) {
        SCOPED_TRACE(essai);
        Octets_bruts t;
        Ecriture e(s.size(), 0);
        const std::size_t entete_vide = e.octets.size();
        std::size_t rel_t = 0, rel_s = 0;
        while (t.size() < 5 * mio) {
            const std::size_t pos = t.size();
            if (pos < 64 || alea() % 4 == 0) {
                // Fresh bytes, from the source or the patch.
                const std::size_t l = 1 + alea() % 3000, at = alea() % (s.size() - l + 1);
                if (alea() % 2) {
                    e.source_copy(l, static_cast<long>(at) - static_cast<long>(rel_s));
                    rel_s = at + l;
                    t.insert(t.end(), s.begin() + long(at), s.begin() + long(at + l));
                } else {
                    const Octets_bruts d = aleatoire(alea, l);
                    e.target_read(d);
                    t.insert(t.end(), d.begin(), d.end());
                }
                continue;
            }
            const std::size_t distances[] = {1, 2, 3, 7, 4096, mio - 1, mio, mio + 1, 2 * mio - 1, 2 * mio,
                                             2 * mio + 5, 3 * mio, 1 + alea() % pos};
            const std::size_t d = distances[alea() % std::size(distances)];
            if (d > pos) continue;
            const std::size_t l = 1 + (alea() % 3 == 0 ? alea() % 400000 : alea() % 200);
            const std::size_t depuis = pos - d;
            e.target_copy(l, static_cast<long>(depuis) - static_cast<long>(rel_t));
            rel_t = depuis + l;
            for (std::size_t k = 0; k < l; ++k) t.push_back(t[depuis + k]);
        }
        Ecriture entete(s.size(), t.size());
        entete.octets.insert(entete.octets.end(), e.octets.begin() + long(entete_vide), e.octets.end());
        const Course a = appliquer(s, entete.fin(s, t));
        EXPECT_TRUE(a.ok) << a.messages;
        ASSERT_TRUE(lire_octets(chemin_test("cible")) == t);
    }
}

// A refusal found after megabytes of the result were written: the file
// stays as it was, and nothing is left beside it.
TEST(Bps, RefusalLateInALargeResultLeavesNothingBehind)
{
    const std::string dossier = chemin_test("dossier");
    ASSERT_EQ(::mkdir(dossier.c_str(), 0755), 0);
    const std::string fichier = dossier + "/rom.bin", patch = dossier + "/p.bps";
    std::mt19937 alea(404);
    const Octets_bruts s = aleatoire(alea, std::size_t(3) << 20);
    Octets_bruts t = s;
    t[t.size() - 1] ^= 1;
    const Octets_bruts bon = Ecriture(s.size(), t.size()).source_read(s.size() - 1).target_read({t.back()}).fin(s, t);
    Octets_bruts mauvais_crc = bon;
    mauvais_crc[mauvais_crc.size() - 8] ^= 1;
    mauvais_crc.resize(mauvais_crc.size() - 4);
    crc_le(mauvais_crc, crc_modele(mauvais_crc));
    const Octets_bruts court = Ecriture(s.size(), t.size() + 1).source_read(s.size() - 1).target_read({t.back()}).fin(s, t);
    for (const Octets_bruts& p : {mauvais_crc, court}) {
        ecrire(fichier, s);
        ecrire(patch, p);
        EXPECT_NE(messages_de([&](Output& o) { EXPECT_FALSE(patcher(fichier.c_str(), patch.c_str(), o)); }), "");
        EXPECT_TRUE(lire_octets(fichier) == s);
        std::vector<std::string> noms = noms_dans(dossier);
        std::sort(noms.begin(), noms.end());
        EXPECT_EQ(noms, (std::vector<std::string>{"p.bps", "rom.bin"}));
    }
}

// BPS for names ending in .bps in any case; IPS for any other.
TEST(Bps, FormatChosenByTheName)
{
    const Octets_bruts s = {1, 2, 3}, t = {1, 5, 3};
    for (const char* nom : {"p.bps", "p.BPS", "p.Bps"}) {
        SCOPED_TRACE(nom);
        EXPECT_TRUE(creer(s, t, nom).ok);
        const Octets_bruts p = lire_octets(chemin_test(nom));
        ASSERT_GE(p.size(), 4u);
        EXPECT_EQ(std::string(p.begin(), p.begin() + 4), "BPS1");
        std::remove(chemin_test(nom).c_str());
    }
    for (const char* nom : {"p.ips", "p.bpsx", "bps"}) {
        SCOPED_TRACE(nom);
        EXPECT_TRUE(creer(s, t, nom).ok);
        const Octets_bruts p = lire_octets(chemin_test(nom));
        ASSERT_GE(p.size(), 5u);
        EXPECT_EQ(std::string(p.begin(), p.begin() + 5), "PATCH");
        std::remove(chemin_test(nom).c_str());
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
