#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/data/bps_modele.hpp"

using namespace modele_bps;

// The numbers of the patches below, written out by hand: a byte of 7 bits
// ends a number when its high bit is set, and each byte after the first
// adds 128^k beside its digits.
TEST(Bps, NumbersWrittenByTheReadingRule)
{
    const std::pair<std::uint64_t, Octets_bruts> cas[] = {
        {0, {0x80}},
        {8, {0x88}},
        {127, {0xFF}},
        {128, {0x00, 0x80}},                // 0 + 128
        {129, {0x01, 0x80}},
        {16511, {0x7F, 0xFF}},              // 127 + 127 * 128 + 128
        {16512, {0x00, 0x00, 0x80}},        // 128 + 16384
        // 17 MiB + 3: 3 + 127 * 128 + 62 * 128^2 + 7 * 128^3 + 128 + 128^2 + 128^3
        {17825795, {0x03, 0x7F, 0x3E, 0x87}},
    };
    for (const auto& [v, octets] : cas) {
        Octets_bruts o;
        nombre(o, v);
        EXPECT_EQ(o, octets) << v;
    }
}

// Patches as others write them, byte by byte: every action, metadata,
// cursors moving both ways. After "BPS1": the source's size, the target's,
// the metadata's; then each action's number ((length - 1) * 4 + kind: 0
// source read, 1 target read with its bytes, 2 source copy, 3 target copy)
// and, for a copy, its move (|d| * 2, plus 1 backwards).
TEST(Bps, AppliesPatchesOfOtherPatchers)
{
    const Octets_bruts s = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    struct Cas {
        const char* nom;
        Octets_bruts patch;
        Octets_bruts t;
    };
    auto cas_de = [&](const char* nom, const Octets_bruts& corps, const Octets_bruts& t) {
        return Cas{nom, avec_crcs(corps, s, t), t};
    };
    const std::string meta = "<meta>titre</meta>";
    Octets_bruts avec_meta = {'B', 'P', 'S', '1', 0x88, 0x83, 0x92};  // 18 bytes of metadata
    avec_meta.insert(avec_meta.end(), meta.begin(), meta.end());
    avec_meta.push_back(0x88);  // source read of 3
    const Cas cas[] = {
        cas_de("every action",
               {'B', 'P', 'S', '1', 0x88, 0x8E, 0x80,
                0x84,                 // source read of 2: ab
                0x85, 'X', 'Y',       // target read of 2
                0x8A, 0x8A,           // source copy of 3 from 0 + 5: fgh
                0x86, 0x8D,           // source copy of 2 from 8 - 6: cd
                0x8F, 0x84,           // target copy of 4 from 0 + 2: XYfg
                0x83, 0x89},          // target copy of 1 from 6 - 4: X
               {'a', 'b', 'X', 'Y', 'f', 'g', 'h', 'c', 'd', 'X', 'Y', 'f', 'g', 'X'}),
        cas_de("metadata skipped", avec_meta, {'a', 'b', 'c'}),
        cas_de("empty target", {'B', 'P', 'S', '1', 0x88, 0x80, 0x80}, {}),
        cas_de("run by a copy of itself", {'B', 'P', 'S', '1', 0x88, 0x89, 0x80, 0x81, 'z', 0x9F, 0x80},
               Octets_bruts(9, 'z')),
        cas_de("pattern of three repeated", {'B', 'P', 'S', '1', 0x88, 0x8A, 0x80, 0x89, 1, 2, 3, 0x9B, 0x80},
               {1, 2, 3, 1, 2, 3, 1, 2, 3, 1}),
        cas_de("source copy from the end backwards", {'B', 'P', 'S', '1', 0x88, 0x82, 0x80, 0x82, 0x8E, 0x82, 0x85},
               {'h', 'g'}),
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
    // Sizes 8 and 4, no metadata; a source read of 3, a target read of Z.
    const Octets_bruts bon = avec_crcs({'B', 'P', 'S', '1', 0x88, 0x84, 0x80, 0x88, 0x81, 'Z'}, s, t);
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
    // 50 bytes of metadata, and nothing after them where the actions should be.
    Octets_bruts metadonnees_longues = {'B', 'P', 'S', '1', 0x88, 0x84, 0xB2};
    metadonnees_longues.insert(metadonnees_longues.end(), 50, 'm');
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
        {"source read past the source", s, avec_crcs({'B', 'P', 'S', '1', 0x88, 0x8A, 0x80, 0xA4}, s, Octets_bruts(10, 0)), incorrect},
        {"source copy past the source", s, avec_crcs({'B', 'P', 'S', '1', 0x88, 0x83, 0x80, 0x8A, 0x8C}, s, {'g', 'h', 0}), incorrect},
        {"source copy before the source", s, avec_crcs({'B', 'P', 'S', '1', 0x88, 0x81, 0x80, 0x82, 0x83}, s, {0}), incorrect},
        {"target copy of what is not written", s, avec_crcs({'B', 'P', 'S', '1', 0x88, 0x82, 0x80, 0x81, 'a', 0x83, 0x82}, s, {'a', 'a'}),
         incorrect},
        {"target copy at the start", s, avec_crcs({'B', 'P', 'S', '1', 0x88, 0x81, 0x80, 0x83, 0x80}, s, {0}), incorrect},
        {"target not filled", s, avec_crcs({'B', 'P', 'S', '1', 0x88, 0x84, 0x80, 0x88}, s, t), incorrect},
        {"action past the target", s, avec_crcs({'B', 'P', 'S', '1', 0x88, 0x84, 0x80, 0x88, 0x85, 'Z', 'Y'}, s, t), incorrect},
        {"actions after the target is full", s, avec_crcs({'B', 'P', 'S', '1', 0x88, 0x84, 0x80, 0x88, 0x81, 'Z', 0x80}, s, t),
         incorrect},
        {"target read running into the CRCs", s, avec_crc(avec_crcs({'B', 'P', 'S', '1', 0x88, 0xA8, 0x80, 0x81, 'Z'}, s, t)),
         incorrect},
        {"metadata past the end", s, avec_crc(avec_crcs(metadonnees_longues, s, t)), incorrect},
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
    // 17 MiB + 3 is 3 + 127 * 128 + 62 * 128^2 + 7 * 128^3 + 128 + 128^2 + 128^3;
    // the source read's number, (n - 3) * 4, is 127 * 128 + 126 * 128^2 +
    // 32 * 128^3 + 128 + 128^2 + 128^3.
    const Octets_bruts p = avec_crcs({'B', 'P', 'S', '1', 0x03, 0x7F, 0x3E, 0x87, 0x04, 0x7F, 0x3E, 0x87, 0x80,
                                      0x00, 0x7F, 0x7E, 0xA0,  // source read of n - 2
                                      0x81, 9, 0x80, 0x81, 1},
                                     s, t);
    const Course a = appliquer(s, p);
    EXPECT_TRUE(a.ok) << a.messages;
    EXPECT_EQ(lire_octets(chemin_test("cible")), t);
}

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

