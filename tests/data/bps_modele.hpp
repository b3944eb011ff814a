#pragma once
// The BPS format as its description reads, for the tests: the CRC bit by
// bit, numbers written from their reading rule, a writer of patches action
// by action, and a reader byte by byte; and our patcher run through files.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data/patchs.hpp"
#include "tests/data/messages.hpp"
#include "tests/support.hpp"

// Apart from the other format's test helpers, some of the same names.
namespace modele_bps {


inline const std::string incorrect = "Le patch est incorrect...\n";

// ---- The format, as its description reads ----

// The CRC bit by bit.
inline std::uint32_t crc_modele(const Octets_bruts& d)
{
    std::uint32_t c = 0xFFFFFFFF;
    for (std::uint8_t b : d) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320 : c >> 1;
    }
    return c ^ 0xFFFFFFFF;
}

// A number, as the reading rule defines it: n bytes of 7 bits each, the last
// marked by its high bit, stand for their digits in base 128 plus 128 + ...
// + 128^(n-1). The writer takes that rule the other way: first the number
// of bytes, then the digits.
inline void nombre(Octets_bruts& o, std::uint64_t v)
{
    std::size_t n = 1;
    std::uint64_t premier_de_n = 0, puissance = 1;  // the least value of n bytes; 128^(n-1)
    while (n < 10 && v - premier_de_n >= puissance * 128) {
        premier_de_n += puissance * 128;
        puissance *= 128;
        ++n;
    }
    std::uint64_t reste = v - premier_de_n;
    for (std::size_t k = 0; k < n; ++k) {
        o.push_back(static_cast<std::uint8_t>((reste & 0x7F) | (k + 1 == n ? 0x80 : 0)));
        reste >>= 7;
    }
}

inline void crc_le(Octets_bruts& o, std::uint32_t c)
{
    for (int k = 0; k < 4; ++k) o.push_back(static_cast<std::uint8_t>(c >> (8 * k)));
}

// A patch of the given body (header, sizes, metadata and actions) with its
// three CRCs: the source's, the target's and its own.
inline Octets_bruts avec_crcs(Octets_bruts corps, const Octets_bruts& s, const Octets_bruts& t)
{
    crc_le(corps, crc_modele(s));
    crc_le(corps, crc_modele(t));
    crc_le(corps, crc_modele(corps));
    return corps;
}

// A patch written action by action, for patches too large to write out.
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
    Octets_bruts fin(const Octets_bruts& s, const Octets_bruts& t) const { return avec_crcs(octets, s, t); }
};

enum class Lu { bon, incorrect, source, resultat };

// The reader, byte by byte; r receives the target.
inline Lu modele_lire(const Octets_bruts& p, const Octets_bruts& s, Octets_bruts& r)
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

inline Course creer(const Octets_bruts& s, const Octets_bruts& t, const std::string& nom = "p.bps")
{
    const std::string source = chemin_test("source"), modifie = chemin_test("modifie"), patch = chemin_test(nom);
    ecrire(source, s);
    ecrire(modifie, t);
    std::remove(patch.c_str());
    bool ok = false;
    const std::string messages = messages_de([&](Output& o) { ok = creer_patch(source.c_str(), modifie.c_str(), patch.c_str(), o); });
    return {ok, messages};
}

inline Course appliquer(const Octets_bruts& cible, const Octets_bruts& patch)
{
    return patcher_test(cible, "p.bps", patch);
}

// Creates the patch of s to t, reads it with the model, applies it with ours;
// returns its size.
inline std::size_t aller_retour(const Octets_bruts& s, const Octets_bruts& t)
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

inline Octets_bruts aleatoire(std::mt19937& alea, std::size_t n, int alphabet = 256)
{
    Octets_bruts o(n);
    for (auto& x : o) x = static_cast<std::uint8_t>(alea() % alphabet);
    return o;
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
inline constexpr std::size_t grande_taille = (std::size_t(20) << 20) + 5;
#else
inline constexpr std::size_t grande_taille = (std::size_t(64) << 20) + 5;
#endif

}  // namespace modele_bps
