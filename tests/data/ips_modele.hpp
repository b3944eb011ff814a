#pragma once
// The IPS format for the tests: records built byte by byte, a writer and a
// reader written plainly from the rules, and our tools run through files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/ips.hpp"
#include "data/patchs.hpp"
#include "tests/data/messages.hpp"
#include "tests/support.hpp"

// Apart from the other format's test helpers, some of the same names.
namespace modele_ips {


inline const std::string incorrect = "Le patch est incorrect...\n";

// ---- Building bytes ----

inline Octets_bruts hex(const std::string& s)
{
    Octets_bruts o;
    std::string chiffres;
    for (char c : s)
        if (c != ' ') chiffres += c;
    for (std::size_t i = 0; i + 1 < chiffres.size(); i += 2)
        o.push_back(static_cast<std::uint8_t>(std::stoi(chiffres.substr(i, 2), nullptr, 16)));
    return o;
}

inline Octets_bruts texte(const std::string& s) { return Octets_bruts(s.begin(), s.end()); }

inline Octets_bruts operator+(Octets_bruts a, const Octets_bruts& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Octets_bruts repete(std::size_t n, std::uint8_t v) { return Octets_bruts(n, v); }

// n bytes in which no two neighbours are equal, so that no RLE is possible.
inline Octets_bruts sans_serie(std::size_t n, std::uint8_t graine = 1)
{
    Octets_bruts o(n);
    for (std::size_t i = 0; i < n; ++i) o[i] = static_cast<std::uint8_t>(graine + i % 251 + 1);
    return o;
}

inline Octets_bruts nombre(std::size_t v, int octets)
{
    Octets_bruts o;
    for (int i = octets - 1; i >= 0; --i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return o;
}

// Records as every patcher writes them.
inline Octets_bruts literal(std::size_t offset, const Octets_bruts& donnees)
{
    return nombre(offset, 3) + nombre(donnees.size(), 2) + donnees;
}
inline Octets_bruts rle(std::size_t offset, std::size_t compte, std::uint8_t v)
{
    return nombre(offset, 3) + nombre(0, 2) + nombre(compte, 2) + Octets_bruts{v};
}
inline const Octets_bruts debut = texte("PATCH");
inline const Octets_bruts eof = texte("EOF");

// ---- An independent model of the format ----

// The writer, as the rules read, position by position; empty when a record
// would need an offset beyond three bytes.
inline Octets_bruts modele_creer(const Octets_bruts& s, const Octets_bruts& d)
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
inline Issue modele_appliquer(Octets_bruts& cible, const Octets_bruts& p)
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

inline Creation creer(const Octets_bruts& source, const Octets_bruts& modifie)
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

inline Application appliquer(const Octets_bruts& cible, const Octets_bruts& patch)
{
    const Course c = patcher_test(cible, "p.ips", patch);
    return {c.ok, c.messages, lire_octets(chemin_test("cible"))};
}

// The codec in memory on the same pair: the patch of the model, read as
// correct, and applied to the source's bytes it gives the modified ones.
inline void aller_retour_en_memoire(const Octets_bruts& source, const Octets_bruts& modifie)
{
    ASSERT_LE(source.size(), portee_ips);
    const Creation_ips c = creer_ips(source.data(), source.size(), modifie.data(), modifie.size());
    EXPECT_EQ(c.hors_portee, 0u);
    ASSERT_EQ(c.patch, modele_creer(source, modifie));
    const Lecture_ips l = lire_ips(c.patch.data(), c.patch.size());
    ASSERT_TRUE(l.correcte);
    EXPECT_EQ(l.coupe, modifie.size() < source.size());
    std::unique_ptr<std::uint8_t[]> octets(new std::uint8_t[portee_ips]);
    std::copy(source.begin(), source.end(), octets.get());
    std::size_t n = appliquer_ips(c.patch.data(), c.patch.size(), l, octets.get(), source.size());
    if (l.coupe) n = std::min(n, l.longueur);
    EXPECT_EQ(Octets_bruts(octets.get(), octets.get() + n), modifie);
}

// Creates the patch, checks its bytes against the model, then applies it with
// ours and with the model reader.
inline void aller_retour(const Octets_bruts& source, const Octets_bruts& modifie)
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

    aller_retour_en_memoire(source, modifie);
}

}  // namespace modele_ips
