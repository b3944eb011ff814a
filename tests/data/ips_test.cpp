#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/error.hpp"
#include "data/patchs.hpp"
#include "tests/data/messages.hpp"
#include "tests/support.hpp"

namespace {

const std::string incorrect = "Le patch est incorrect...\n";

// ---- Building bytes ----

Octets_bruts hex(const std::string& s)
{
    Octets_bruts o;
    std::string chiffres;
    for (char c : s)
        if (c != ' ') chiffres += c;
    for (std::size_t i = 0; i + 1 < chiffres.size(); i += 2)
        o.push_back(static_cast<std::uint8_t>(std::stoi(chiffres.substr(i, 2), nullptr, 16)));
    return o;
}

Octets_bruts texte(const std::string& s) { return Octets_bruts(s.begin(), s.end()); }

Octets_bruts operator+(Octets_bruts a, const Octets_bruts& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Octets_bruts repete(std::size_t n, std::uint8_t v) { return Octets_bruts(n, v); }

// n bytes in which no two neighbours are equal, so that no RLE is possible.
Octets_bruts sans_serie(std::size_t n, std::uint8_t graine = 1)
{
    Octets_bruts o(n);
    for (std::size_t i = 0; i < n; ++i) o[i] = static_cast<std::uint8_t>(graine + i % 251 + 1);
    return o;
}

Octets_bruts nombre(std::size_t v, int octets)
{
    Octets_bruts o;
    for (int i = octets - 1; i >= 0; --i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return o;
}

// Records as every patcher writes them.
Octets_bruts literal(std::size_t offset, const Octets_bruts& donnees)
{
    return nombre(offset, 3) + nombre(donnees.size(), 2) + donnees;
}
Octets_bruts rle(std::size_t offset, std::size_t compte, std::uint8_t v)
{
    return nombre(offset, 3) + nombre(0, 2) + nombre(compte, 2) + Octets_bruts{v};
}
const Octets_bruts debut = texte("PATCH");
const Octets_bruts eof = texte("EOF");

// ---- An independent model of the format ----

// The writer, as the rules read, position by position; empty when a record
// would need an offset beyond three bytes.
Octets_bruts modele_creer(const Octets_bruts& s, const Octets_bruts& d)
{
    std::vector<std::pair<std::size_t, std::size_t>> plages;  // (start, length)
    const std::size_t m = std::min(s.size(), d.size());
    for (std::size_t i = 0; i < m; ++i) {
        if (s[i] == d[i]) continue;
        std::size_t j = i;
        while (j < m && s[j] != d[j]) ++j;
        plages.push_back({i, j - i});
        i = j;
    }
    if (d.size() > s.size()) plages.push_back({s.size(), d.size() - s.size()});

    std::vector<std::pair<std::size_t, std::size_t>> fusion;
    for (const auto& p : plages) {
        if (!fusion.empty() && p.first - (fusion.back().first + fusion.back().second) <= 5)
            fusion.back().second = p.first + p.second - fusion.back().first;
        else
            fusion.push_back(p);
    }

    Octets_bruts patch = texte("PATCH");
    bool trop_loin = false;
    auto entete = [&](std::size_t o, std::size_t n) {
        if (o > 0xFFFFFF) trop_loin = true;
        patch = patch + nombre(o, 3) + nombre(n, 2);
    };
    auto ecrire_literal = [&](std::size_t o, std::size_t n) {
        while (n > 0) {
            if (o == 0x454F46) {
                o -= 1;
                n += 1;
            }
            const std::size_t k = n > 65535 ? 65535 : n;
            entete(o, k);
            patch.insert(patch.end(), d.begin() + o, d.begin() + o + k);
            o += k;
            n -= k;
        }
    };
    auto ecrire_rle = [&](std::size_t o, std::size_t n, std::uint8_t v) {
        while (n > 0) {
            if (o == 0x454F46) {
                entete(o - 1, 2);
                patch.push_back(d[o - 1]);
                patch.push_back(v);
                o += 1;
                n -= 1;
                continue;
            }
            const std::size_t k = n > 65535 ? 65535 : n;
            entete(o, 0);
            patch = patch + nombre(k, 2) + Octets_bruts{v};
            o += k;
            n -= k;
        }
    };
    // Equal neighbour pairs from position k of the range [o, o+l), inside it.
    auto paires = [&](std::size_t o, std::size_t l, std::size_t k) {
        std::size_t p = 0;
        while (k + p + 1 < l && d[o + k + p + 1] == d[o + k + p]) ++p;
        return p;
    };
    for (auto [o, l] : fusion) {
        while (l > 0) {
            if (l > 8 && paires(o, l, 0) > 8) {
                const std::size_t p = paires(o, l, 0);
                ecrire_rle(o, p, d[o]);
                o += p;
                l -= p;
                continue;
            }
            std::size_t n = l;
            if (l > 8)
                for (std::size_t k = 0; k < l; ++k)
                    if (paires(o, l, k) > 8) {
                        n = k;
                        break;
                    }
            ecrire_literal(o, n);
            o += n;
            l -= n;
        }
    }
    patch = patch + texte("EOF");
    // A shorter modified file: its length after the trailer.
    if (d.size() < s.size()) {
        if (d.size() > 0xFFFFFF) trop_loin = true;
        patch = patch + nombre(d.size(), 3);
    }
    if (trop_loin) return {};
    return patch;
}

enum class Issue { complet, incorrect };

// The reader, as every patcher applies a patch: records past the end grow
// the file with zeros, a length after the trailer cuts it. An incorrect patch
// leaves f as it was.
Issue modele_appliquer(Octets_bruts& cible, const Octets_bruts& p)
{
    Octets_bruts f = cible;
    std::size_t i = 0;
    auto champ = [&](int n) -> long {
        if (i + n > p.size()) return -1;
        long v = 0;
        for (int k = 0; k < n; ++k) v = v * 256 + p[i++];
        return v;
    };
    if (p.size() < 5 || Octets_bruts(p.begin(), p.begin() + 5) != texte("PATCH")) return Issue::incorrect;
    i = 5;
    for (;;) {
        const long o = champ(3);
        const long n = champ(2);
        if (o == 0x454F46) {
            i -= n < 0 ? 0 : 2;  // no size after the trailer
            break;
        }
        if (o < 0 || n < 0) return Issue::incorrect;
        if (static_cast<std::size_t>(o) > f.size()) f.resize(o, 0);
        Octets_bruts bloc;
        if (n > 0) {
            if (i + n > p.size()) return Issue::incorrect;
            bloc.assign(p.begin() + i, p.begin() + i + n);
            i += n;
        } else {
            const long c = champ(2);
            const long v = champ(1);
            if (c < 0 || v < 0) return Issue::incorrect;
            bloc.assign(c, static_cast<std::uint8_t>(v));
        }
        if (f.size() < o + bloc.size()) f.resize(o + bloc.size());
        std::copy(bloc.begin(), bloc.end(), f.begin() + o);
    }
    if (i + 3 == p.size()) {
        const long longueur = champ(3);
        if (static_cast<std::size_t>(longueur) > f.size()) return Issue::incorrect;
        f.resize(longueur);
    } else if (i != p.size()) {
        return Issue::incorrect;
    }
    cible = f;
    return Issue::complet;
}

// ---- Running ours ----

struct Creation {
    bool ok;
    std::string messages;
    Octets_bruts patch;
};

Creation creer(const Octets_bruts& source, const Octets_bruts& modifie)
{
    const std::string s = chemin_test("source"), m = chemin_test("modifie"), p = chemin_test("patch.ips");
    ecrire(s, source);
    ecrire(m, modifie);
    std::remove(p.c_str());
    bool ok = false;
    const std::string messages = messages_de([&](Output& o) { ok = creer_patch(s.c_str(), m.c_str(), p.c_str(), o); });
    return {ok, messages, lire_octets(p)};
}

struct Application {
    bool ok;
    std::string messages;
    Octets_bruts fichier;
};

Application appliquer(const Octets_bruts& cible, const Octets_bruts& patch)
{
    const std::string f = chemin_test("cible"), p = chemin_test("p.ips");
    ecrire(f, cible);
    ecrire(p, patch);
    bool ok = false;
    const std::string messages = messages_de([&](Output& o) { ok = patcher(f.c_str(), p.c_str(), o); });
    return {ok, messages, lire_octets(f)};
}

// Creates the patch, checks its bytes against the model, then applies it with
// ours and with the model reader.
void aller_retour(const Octets_bruts& source, const Octets_bruts& modifie)
{
    const Creation c = creer(source, modifie);
    ASSERT_TRUE(c.ok) << c.messages;
    EXPECT_EQ(c.messages, "");
    ASSERT_EQ(c.patch, modele_creer(source, modifie));

    Octets_bruts par_modele = source;
    EXPECT_EQ(modele_appliquer(par_modele, c.patch), Issue::complet);
    EXPECT_EQ(par_modele, modifie);

    const Application a = appliquer(source, c.patch);
    EXPECT_TRUE(a.ok) << a.messages;
    EXPECT_EQ(a.messages, "");
    EXPECT_EQ(a.fichier, modifie);
}

}  // namespace

// ---- Creating: exact bytes ----

TEST(Ips, CreatedPatchBytes)
{
    const Octets_bruts zeros32 = repete(32, 0);
    Octets_bruts un_octet = repete(32, 0);
    un_octet[0x10] = 0xAB;
    Octets_bruts serie = zeros32;
    std::fill(serie.begin() + 4, serie.begin() + 24, 0xFF);
    Octets_bruts ecart5 = zeros32, ecart6 = zeros32;
    for (int i : {10, 11, 17, 18}) ecart5[i] = 1;
    for (int i : {10, 11, 18, 19}) ecart6[i] = 1;
    Octets_bruts court = texte("abcdefgh");
    Octets_bruts court_mod = texte("aXcd");

    const Octets_bruts grand_src = repete(70010, 0);
    const Octets_bruts grand_mod = Octets_bruts{0, 0, 0, 0, 0} + sans_serie(70000) + repete(5, 0);
    const Octets_bruts corps = sans_serie(70000);

    struct Cas {
        const char* nom;
        Octets_bruts source, modifie, patch;
    } cas[] = {
        {"identical", zeros32, zeros32, debut + eof},
        {"empty files", {}, {}, debut + eof},
        {"one byte at 0x10", zeros32, un_octet, hex("5041544348 000010 0001 AB 454F46")},
        {"run of 20: RLE of 19 then its last byte", zeros32, serie,
         hex("5041544348 000004 0000 0013 FF 000017 0001 FF 454F46")},
        {"gap of 5 merges", zeros32, ecart5, debut + literal(10, {1, 1, 0, 0, 0, 0, 0, 1, 1}) + eof},
        {"gap of 6 does not", zeros32, ecart6, debut + literal(10, {1, 1}) + literal(18, {1, 1}) + eof},
        {"3 bytes longer", texte("abcd"), texte("abcdxyz"), debut + literal(4, texte("xyz")) + eof},
        {"shorter: its length after the trailer", court, court_mod, debut + literal(1, texte("X")) + eof + hex("000004")},
        {"shorter, equal start", texte("abcdefgh"), texte("abc"), debut + eof + hex("000003")},
        {"shorter, empty", texte("abc"), {}, debut + eof + hex("000000")},
        {"longer, merged with a close difference", texte("abcdef"), texte("abXdefgh"),
         debut + literal(2, texte("Xdefgh")) + eof},
        {"70000 bytes: 65535 then 4465", grand_src, grand_mod,
         debut + literal(5, Octets_bruts(corps.begin(), corps.begin() + 65535)) +
             literal(5 + 65535, Octets_bruts(corps.begin() + 65535, corps.end())) + eof},
        {"run of 9 equal bytes stays literal", repete(12, 0), Octets_bruts{0} + repete(9, 7) + Octets_bruts{8, 0},
         debut + literal(1, Octets_bruts(repete(9, 7)) + Octets_bruts{8}) + eof},
        {"run of 10 inside a range", repete(16, 0), Octets_bruts{0, 1, 2} + repete(10, 7) + Octets_bruts{3, 0, 0},
         debut + literal(1, {1, 2}) + rle(3, 9, 7) + literal(12, {7, 3}) + eof},
        {"run reaching the end of the range", repete(14, 0), Octets_bruts{0, 1} + repete(12, 5),
         debut + literal(1, {1}) + rle(2, 11, 5) + literal(13, {5}) + eof},
        {"RLE of more than 65535 splits", repete(70002, 0), Octets_bruts{0} + repete(70000, 9) + Octets_bruts{0},
         debut + rle(1, 65535, 9) + rle(65536, 69999 - 65535, 9) + literal(70000, {9}) + eof},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Creation r = creer(c.source, c.modifie);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.messages, "");
        EXPECT_EQ(r.patch, c.patch);
        EXPECT_EQ(modele_creer(c.source, c.modifie), c.patch);
    }
}

// The model and ours on many seeded pairs, each patch applied back.
TEST(Ips, RandomPairsMatchTheModelAndApplyBack)
{
    std::mt19937 alea(20240615);
    auto tirage = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
    for (int essai = 0; essai < 300; ++essai) {
        SCOPED_TRACE(essai);
        // Small alphabets make runs and equal bytes inside ranges common.
        const int alphabet = tirage(0, 2) == 0 ? 2 : tirage(0, 1) ? 4 : 256;
        Octets_bruts source(static_cast<std::size_t>(tirage(0, 2000)));
        for (auto& o : source) o = static_cast<std::uint8_t>(tirage(0, alphabet - 1));
        Octets_bruts modifie = source;
        for (int k = tirage(0, 12); k > 0 && !modifie.empty(); --k) {
            const std::size_t at = static_cast<std::size_t>(tirage(0, static_cast<int>(modifie.size()) - 1));
            const std::size_t n = std::min<std::size_t>(modifie.size() - at, tirage(1, 40));
            const bool serie = tirage(0, 2) == 0;
            const std::uint8_t v = static_cast<std::uint8_t>(tirage(0, 255));
            for (std::size_t i = at; i < at + n; ++i)
                modifie[i] = serie ? v : static_cast<std::uint8_t>(tirage(0, alphabet - 1));
        }
        switch (tirage(0, 3)) {
        case 0: modifie.resize(modifie.size() + tirage(1, 50), static_cast<std::uint8_t>(tirage(0, 3))); break;
        case 1: modifie.resize(modifie.size() - std::min<std::size_t>(modifie.size(), tirage(1, 50))); break;
        default: break;
        }
        aller_retour(source, modifie);
        if (HasFatalFailure()) return;
    }
}

// Files are read and compared block by block: differences that start, end
// or run across any power-of-two boundary from 4 KiB on.
TEST(Ips, LargePairsAcrossBlockBoundaries)
{
    std::mt19937 alea(77);
    for (int essai = 0; essai < 3; ++essai) {
        SCOPED_TRACE(essai);
        Octets_bruts source((std::size_t(1) << 20) + 1234 * essai);
        for (auto& o : source) o = static_cast<std::uint8_t>(alea());
        Octets_bruts modifie = source;
        for (std::size_t b = 4096; b < source.size(); b += 4096) {
            const std::size_t avant = alea() % 12, apres = alea() % 12;
            const std::uint8_t v = static_cast<std::uint8_t>(alea());
            for (std::size_t i = b - avant; i < std::min(b + apres, source.size()); ++i)
                modifie[i] = essai == 1 ? v : static_cast<std::uint8_t>(~source[i]);
        }
        // One long stretch over several blocks, partly one repeated byte.
        for (std::size_t i = 300000; i < 700000; ++i) modifie[i] = i < 500000 ? 0x5A : static_cast<std::uint8_t>(~source[i]);
        if (essai == 2) modifie.resize(modifie.size() + 70000, 3);
        aller_retour(source, modifie);
    }
}

// ---- Creating: what a reader could misread ----

// 0x454F46 reads as "EOF": a record there starts one byte earlier.
TEST(Ips, NoRecordStartsAtTheTrailerOffset)
{
    const std::size_t e = 0x454F46;
    const Octets_bruts source = repete(e + 100, 0x11);
    const Octets_bruts long_bloc = sans_serie(65540);
    struct Cas {
        const char* nom;
        std::size_t debut;
        Octets_bruts donnees;
        Octets_bruts records;  // between "PATCH" and "EOF"
    } cas[] = {
        {"literal", e, {1, 2, 3}, literal(e - 1, {0x11, 1, 2, 3})},
        {"RLE", e, repete(20, 9), literal(e - 1, {0x11, 9}) + rle(e + 1, 18, 9) + literal(e + 19, {9})},
        {"literal record after an RLE", e - 19, repete(20, 9) + Octets_bruts{1},
         rle(e - 19, 19, 9) + literal(e - 1, {9, 9, 1})},
        {"second part of a split literal", e - 65535, long_bloc,
         literal(e - 65535, sans_serie(65535)) + literal(e - 1, Octets_bruts(long_bloc.begin() + 65534, long_bloc.end()))},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Octets_bruts modifie = source;
        std::copy(c.donnees.begin(), c.donnees.end(), modifie.begin() + c.debut);
        const Creation r = creer(source, modifie);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.patch, debut + c.records + eof);
        aller_retour(source, modifie);
    }
}

TEST(Ips, DifferencesBeyond16MiBAreRefused)
{
    const std::size_t seize = std::size_t(1) << 24;
    const Octets_bruts source = repete(seize + 200, 0);
    auto refus = [](const std::string& position) {
        return "Le patch ne peut pas être créé : les fichiers diffèrent au-delà de 16 Mio (position " + position +
               "), hors de portée du format IPS...\n";
    };

    Octets_bruts loin = source;
    loin[0x10] = 1;
    loin[seize] = 1;
    // An old patch at the same path is left as it was: the failure is told.
    const Octets_bruts ancien = debut + literal(0, {1}) + eof;
    ecrire(chemin_test("patch.ips"), ancien);
    ecrire(chemin_test("source"), source);
    ecrire(chemin_test("modifie"), loin);
    EXPECT_EQ(messages_de([&](Output& o) {
                  EXPECT_FALSE(creer_patch(chemin_test("source").c_str(), chemin_test("modifie").c_str(),
                                           chemin_test("patch.ips").c_str(), o));
              }),
              refus("0x1000000"));
    EXPECT_EQ(lire_octets(chemin_test("patch.ips")), ancien);

    // Octets_bruts appended past 16 MiB are as far.
    const Creation ajout = creer(repete(seize + 2, 0), repete(seize + 3, 0) + Octets_bruts{1});
    EXPECT_FALSE(ajout.ok);
    EXPECT_EQ(ajout.messages, refus("0x1000002"));
    EXPECT_FALSE(existe(chemin_test("patch.ips")));

    // So is a shorter modified file whose length needs more than three bytes.
    const Creation court = creer(source, repete(seize + 5, 0));
    EXPECT_FALSE(court.ok);
    EXPECT_EQ(court.messages, refus("0x1000005"));
    EXPECT_FALSE(existe(chemin_test("patch.ips")));
    // The longest length that three bytes hold.
    EXPECT_EQ(creer(source, repete(seize - 1, 0)).patch, debut + eof + hex("FFFFFF"));
    aller_retour(source, repete(seize - 1, 0));

    // A record at the last offset of three bytes may run past it.
    Octets_bruts limite = source;
    for (std::size_t i = seize - 1; i < seize + 5; ++i) limite[i] = static_cast<std::uint8_t>(0x80 | i);
    aller_retour(source, limite);
    EXPECT_EQ(creer(source, limite).patch,
              debut + literal(seize - 1, Octets_bruts(limite.begin() + seize - 1, limite.begin() + seize + 5)) + eof);
}

TEST(Ips, CreationOpenErrors)
{
    ecrire(chemin_test("present"), texte("abc"));
    const std::string absent = chemin_test("absent");
    const std::string present = chemin_test("present");
    const std::string sortie = chemin_test("sortie.ips");
    const std::string ouvrir = "fopen_error : Impossible d'ouvrir le fichier \"";
    struct Cas {
        std::string source, modifie, patch, messages;
    } cas[] = {
        // The source is loaded first; nothing else is tried when it is missing.
        {absent, chemin_test("absent2"), sortie, ouvrir + absent + "\"\n"},
        {present, absent, sortie, ouvrir + absent + "\"\n"},
        {present, present, chemin_test("no_dir/x.ips"), ouvrir + chemin_test("no_dir/x.ips") + "\"\n"},
    };
    for (const Cas& c : cas) {
        std::remove(sortie.c_str());
        EXPECT_EQ(messages_de([&](Output& o) { EXPECT_FALSE(creer_patch(c.source.c_str(), c.modifie.c_str(), c.patch.c_str(), o)); }),
                  c.messages);
        EXPECT_FALSE(existe(sortie));
    }
}

// ---- Applying ----

// Patches as other patchers write them, and damaged ones.
TEST(Ips, AppliesPatchesExactly)
{
    const Octets_bruts cible = sans_serie(100);
    auto avec = [&](std::size_t o, const Octets_bruts& d) {
        Octets_bruts r = cible;
        if (r.size() < o + d.size()) r.resize(o + d.size());
        std::copy(d.begin(), d.end(), r.begin() + o);
        return r;
    };
    auto tete = [](Octets_bruts o, std::size_t n) {
        o.resize(n);
        return o;
    };
    const Octets_bruts grand = sans_serie(65535, 7);
    struct Cas {
        const char* nom;
        Octets_bruts patch;
        bool ok;
        Octets_bruts fichier;
    } cas[] = {
        {"empty patch", debut + eof, true, cible},
        {"literal", debut + literal(3, {1, 2}) + eof, true, avec(3, {1, 2})},
        {"RLE", debut + rle(10, 5, 0xEE) + eof, true, avec(10, repete(5, 0xEE))},
        {"RLE count 0 writes nothing", debut + rle(10, 0, 0xEE) + eof, true, cible},
        {"literal growing the file at its end", debut + literal(100, {1, 2, 3}) + eof, true, avec(100, {1, 2, 3})},
        {"RLE growing the file at its end", debut + rle(100, 4, 9) + eof, true, avec(100, repete(4, 9))},
        {"records chaining past the end", debut + literal(98, {1, 2, 3, 4}) + rle(102, 2, 5) + literal(104, {6}) + eof,
         true, avec(98, {1, 2, 3, 4, 5, 5, 6})},
        {"65535-byte record", debut + literal(50, grand) + eof, true, avec(50, grand)},
        {"RLE count 65535", debut + rle(0, 65535, 1) + eof, true, repete(65535, 1)},
        {"split RLE run", debut + rle(0, 65535, 4) + rle(65535, 4465, 4) + eof, true, repete(70000, 4)},
        {"overlapping records, last wins", debut + rle(0, 10, 1) + literal(5, {2}) + eof, true,
         avec(0, Octets_bruts(repete(5, 1)) + Octets_bruts{2} + repete(4, 1))},
        // Other patchers write records past the end when the file grows with a gap.
        {"literal past the end: zeros up to it", debut + literal(103, {1, 2}) + eof, true,
         avec(100, {0, 0, 0, 1, 2})},
        {"RLE past the end", debut + rle(102, 3, 7) + eof, true, avec(100, {0, 0, 7, 7, 7})},
        {"gap filled by a later record", debut + literal(110, {1}) + literal(104, {2}) + eof, true,
         avec(100, {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1})},
        {"records before and after the gap", debut + literal(2, {9}) + literal(0x1000, {1}) + eof, true,
         avec(2, {9}) + Octets_bruts(0x1000 - 100, 0) + Octets_bruts{1}},
        // And the length of a shorter modified file after the trailer.
        {"length after the trailer cuts the file", debut + literal(3, {1}) + eof + hex("000040"), true,
         tete(avec(3, {1}), 0x40)},
        {"length of the file as it is", debut + eof + hex("000064"), true, cible},
        {"length 0", debut + literal(3, {1}) + eof + hex("000000"), true, {}},
        {"length reaching a grown end", debut + literal(120, {5}) + eof + hex("000079"), true,
         avec(120, {5})},
        {"length inside a grown gap", debut + literal(120, {5}) + eof + hex("00006E"), true,
         avec(100, Octets_bruts(10, 0))},
        {"length beyond the patched file", debut + literal(3, {1}) + eof + hex("000065"), false, cible},
        {"length beyond a grown end", debut + literal(120, {5}) + eof + hex("00007A"), false, cible},
        {"one byte after the trailer", debut + literal(0, {1}) + eof + hex("00"), false, cible},
        {"two bytes after the trailer", debut + literal(0, {1}) + eof + hex("0000"), false, cible},
        {"four bytes after the trailer", debut + literal(0, {1}) + eof + hex("00000000"), false, cible},
        {"records after the trailer", debut + literal(0, {1}) + eof + literal(1, {2}), false, cible},
        {"header only", debut, false, cible},
        {"short header", texte("PATC"), false, cible},
        {"wrong header", texte("PATCX") + eof, false, cible},
        {"empty file", {}, false, cible},
        // Nothing of an incorrect patch is applied.
        {"missing trailer", debut + literal(3, {1}) + rle(4, 2, 2), false, cible},
        {"missing trailer after a gap", debut + literal(300, {1}), false, cible},
        {"cut trailer", debut + literal(3, {1}) + texte("EO"), false, cible},
        {"cut offset", debut + literal(3, {1}) + hex("0000"), false, cible},
        {"cut size", debut + literal(3, {1}) + hex("000005 00"), false, cible},
        {"cut data block", debut + literal(3, {1}) + hex("000010 0004 AABBCC"), false, cible},
        {"data block running into the trailer", debut + hex("000010 0008 AABBCC") + eof, false, cible},
        {"cut RLE count", debut + literal(3, {1}) + hex("000010 0000 00"), false, cible},
        {"cut RLE value", debut + literal(3, {1}) + hex("000010 0000 0005"), false, cible},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Application a = appliquer(cible, c.patch);
        EXPECT_EQ(a.ok, c.ok);
        EXPECT_EQ(a.messages, c.ok ? "" : incorrect);
        EXPECT_EQ(a.fichier, c.fichier);
        // The model reader agrees on every case.
        Octets_bruts m = cible;
        EXPECT_EQ(modele_appliquer(m, c.patch), c.ok ? Issue::complet : Issue::incorrect);
        EXPECT_EQ(m, c.fichier);
    }
}

// Random patches, cut short at random points, against the model reader:
// records in any order, overlapping, near and far apart, growing the file.
TEST(Ips, RandomPatchesApplyAsTheModelReader)
{
    std::mt19937 alea(4242);
    for (int essai = 0; essai < 150; ++essai) {
        SCOPED_TRACE(essai);
        Octets_bruts cible(alea() % 300000);
        for (auto& o : cible) o = static_cast<std::uint8_t>(alea());
        Octets_bruts patch = debut;
        std::size_t taille = cible.size();
        for (int r = alea() % 40; r > 0; --r) {
            // Offsets within the file, at its end, or past it (a gap).
            const std::size_t o = alea() % 4 == 0 ? taille + alea() % 3 * (alea() % 5000) : alea() % (taille + 1);
            const std::size_t n = alea() % 3 == 0 ? alea() % 70000 : alea() % 300;
            if (alea() % 3 == 0) {
                patch = patch + rle(o, std::min<std::size_t>(n, 65535), static_cast<std::uint8_t>(alea()));
                taille = std::max(taille, o + std::min<std::size_t>(n, 65535));
            } else {
                const std::size_t k = std::max<std::size_t>(1, std::min<std::size_t>(n, 65535));
                Octets_bruts d(k);
                for (auto& x : d) x = static_cast<std::uint8_t>(alea());
                patch = patch + literal(o, d);
                taille = std::max(taille, o + k);
            }
        }
        patch = patch + eof;
        // A length after the trailer, sometimes beyond the patched file.
        if (alea() % 3 == 0) patch = patch + nombre(alea() % (taille + taille / 8 + 2), 3);
        if (alea() % 3 == 0) patch.resize(alea() % patch.size());

        Octets_bruts attendu_f = cible;
        const Issue issue = modele_appliquer(attendu_f, patch);
        const Application a = appliquer(cible, patch);
        EXPECT_EQ(a.ok, issue == Issue::complet);
        EXPECT_EQ(a.messages, issue == Issue::complet ? "" : incorrect);
        ASSERT_EQ(a.fichier, attendu_f);
    }
}

// Records reach at most 0xFFFFFF + 65535: a bigger file keeps its size and the
// bytes past that untouched.
TEST(Ips, AppliesToFilesLongerThanRecordsReach)
{
    Octets_bruts cible((std::size_t(1) << 24) + 65535 + 300);
    std::mt19937 alea(5);
    for (auto& o : cible) o = static_cast<std::uint8_t>(alea());
    const Octets_bruts patch = debut + literal(0xFFFFFF, sans_serie(65535)) + rle(0x10000, 3, 0) + literal(0, {9}) + eof;
    Octets_bruts attendu_f = cible;
    ASSERT_EQ(modele_appliquer(attendu_f, patch), Issue::complet);
    const Application a = appliquer(cible, patch);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.fichier, attendu_f);
}

TEST(Ips, ApplicationOpenErrors)
{
    ecrire(chemin_test("present"), texte("abc"));
    ecrire(chemin_test("present.ips"), debut + literal(0, {1}) + eof);
    const std::string ouvrir = "fopen_error : Impossible d'ouvrir le fichier \"";
    struct Cas {
        std::string fichier, patch;
    } cas[] = {{chemin_test("absent"), chemin_test("present.ips")},
               {chemin_test("present"), chemin_test("absent.ips")},
               // The target is opened first.
               {chemin_test("absent"), chemin_test("absent.ips")}};
    for (const Cas& c : cas) {
        const std::string manquant = existe(c.fichier) ? c.patch : c.fichier;
        EXPECT_EQ(messages_de([&](Output& o) { EXPECT_FALSE(patcher(c.fichier.c_str(), c.patch.c_str(), o)); }),
                  ouvrir + manquant + "\"\n");
        EXPECT_FALSE(existe(chemin_test("absent")));
    }
    EXPECT_EQ(lire_octets(chemin_test("present")), texte("abc"));
}

// A patch that cannot be written whole is reported with its name as given.
TEST(Ips, FailedWriteOfThePatch)
{
    if (!existe("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ecrire(chemin_test("source"), texte("abc"));
    ecrire(chemin_test("modifie"), texte("abd"));
    EXPECT_EQ(messages_de([&](Output& o) {
                  EXPECT_FALSE(creer_patch(chemin_test("source").c_str(), chemin_test("modifie").c_str(), "/dev/full", o));
              }),
              "Impossible d'écrire dans le fichier \"/dev/full\"\n");
    // The device itself is never removed.
    EXPECT_TRUE(existe("/dev/full"));
}
