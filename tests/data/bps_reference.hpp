#pragma once
// The choices of the BPS encoder, in plain words, for the tests: at each
// place of the target, the action that saves the most bytes among the copies
// where the cursors stand, the last earlier place of the target with the same
// six bytes, and the longest match in the source as a binary search of its
// sorted suffixes finds it; every comparison made byte by byte from the
// start, the patch written with the model's writer (bps_modele.hpp). The
// encoder of the library must give the same patch byte for byte.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <divsufsort.h>

#include "tests/data/bps_modele.hpp"

namespace reference_bps {

// What the encoder weighs: a copy found where a cursor stands is taken at
// once from this length on; a match shorter than `court` may give way to a
// better one a byte further; the source's suffixes are compared over at most
// `au_plus` bytes.
constexpr std::size_t curseur_suffit = 12, court = 64, au_plus = 4096;

// The bytes a number takes, as the model writes it.
inline long octets_de(std::uint64_t v)
{
    Octets_bruts o;
    modele_bps::nombre(o, v);
    return static_cast<long>(o.size());
}

inline std::size_t egaux(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::size_t k = 0;
    while (k < n && a[k] == b[k]) ++k;
    return k;
}

struct Option {
    int genre = 1;  // 0 source_read, 2 source_copy, 3 target_copy; 1 nothing found
    std::size_t de = 0, n = 0;
    long prix = 0;
    long vaut() const { return static_cast<long>(n) - prix; }
};

class Modele {
public:
    Modele(const Octets_bruts& s, const Octets_bruts& t) : s_(s), t_(t)
    {
        if (s.size() >= 2 && s.size() <= (std::size_t(512) << 20)) {
            sa_.resize(s.size());
            if (divsufsort(s.data(), sa_.data(), static_cast<saidx_t>(s.size())) != 0) sa_.clear();
        }
        // Where the suffixes of each first two bytes (0 past the end) start
        // among the sorted ones.
        avant_paire_.assign(65537, 0);
        for (std::size_t p = 0; !sa_.empty() && p < s.size(); ++p)
            ++avant_paire_[paire(s_.data() + p, s.size() - p) + 1];
        for (std::size_t c = 1; c < avant_paire_.size(); ++c) avant_paire_[c] += avant_paire_[c - 1];
        bits_ = 10;
        while (bits_ < 22 && (std::size_t(1) << bits_) < t.size()) ++bits_;
        derniere_.assign(std::size_t(1) << bits_, -1);
    }

    Octets_bruts patch()
    {
        modele_bps::Ecriture w(s_.size(), t_.size());
        const std::size_t nt = t_.size();
        Octets_bruts attente;  // the literal bytes not written yet
        auto ecrire_attente = [&] {
            if (!attente.empty()) w.target_read(attente);
            attente.clear();
        };
        std::size_t i = 0;
        Option ici = choisir(0, 0);
        while (i < nt) {
            bool prendre = ici.vaut() >= 2;
            if (prendre && ici.n < court && i + 1 < nt) {
                const Option apres = choisir(i + 1, attente.size() + 1);
                if (apres.vaut() > ici.vaut() + 1) {
                    attente.push_back(t_[i++]);
                    ici = apres;
                    continue;
                }
            }
            if (prendre) {
                ecrire_attente();
                if (ici.genre == 0) w.source_read(ici.n);
                if (ici.genre == 2) w.source_copy(ici.n, static_cast<long>(ici.de) - static_cast<long>(src_));
                if (ici.genre == 3) w.target_copy(ici.n, static_cast<long>(ici.de) - static_cast<long>(cib_));
                if (ici.genre == 2) src_ = ici.de + ici.n;
                if (ici.genre == 3) cib_ = ici.de + ici.n;
                i += ici.n;
            } else {
                attente.push_back(t_[i++]);
            }
            if (i < nt) ici = choisir(i, attente.size());
        }
        ecrire_attente();
        return w.fin(s_, t_);
    }

private:
    static std::size_t paire(const std::uint8_t* q, std::size_t reste)
    {
        return std::size_t(q[0]) << 8 | (reste > 1 ? q[1] : 0);
    }

    // The best of the places, `lit` literal bytes pending before i.
    Option choisir(std::size_t i, std::size_t lit)
    {
        Option mieux;
        const std::size_t ns = s_.size(), reste = t_.size() - i;
        auto voir = [&](int genre, std::size_t de, std::size_t n) {
            if (n == 0) return;
            Option o{genre, de, n, octets_de(std::uint64_t(n - 1) * 4 + static_cast<std::uint64_t>(genre))};
            const std::size_t curseur = genre == 2 ? src_ : cib_;
            if (genre >= 2) o.prix += octets_de(de >= curseur ? (de - curseur) * 2 : (curseur - de) * 2 + 1);
            if (o.vaut() > mieux.vaut()) mieux = o;
        };
        if (i < ns) voir(0, i, egaux(s_.data() + i, t_.data() + i, std::min(reste, ns - i)));
        for (std::size_t de : {src_, src_ + lit})
            if (de < ns && de != i) voir(2, de, egaux(s_.data() + de, t_.data() + i, std::min(reste, ns - de)));
        if (cib_ < i) voir(3, cib_, egaux(t_.data() + cib_, t_.data() + i, reste));
        if (mieux.n >= curseur_suffit) return mieux;

        // The places of the target before i with eight bytes after them,
        // each in the slot of its first six bytes, the last one kept.
        for (; inscrits_ < i && inscrits_ + 8 <= t_.size(); ++inscrits_)
            derniere_[cle(inscrits_)] = static_cast<long>(inscrits_);
        if (reste >= 8 && derniere_[cle(i)] >= 0) {
            const std::size_t de = static_cast<std::size_t>(derniere_[cle(i)]);
            voir(3, de, egaux(t_.data() + de, t_.data() + i, reste));
        }
        std::size_t de = 0;
        const std::size_t n = dans_la_source(i, de);
        if (n > 0) voir(2, de, n);
        return mieux;
    }

    std::size_t cle(std::size_t p) const
    {
        std::uint64_t v = 0;
        for (int k = 5; k >= 0; --k) v = v << 8 | t_[p + static_cast<std::size_t>(k)];
        return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }

    // How a suffix of the source compares with the m bytes q: its common
    // length, and whether it sorts before them.
    struct Face {
        std::size_t commun;
        bool avant;
    };
    Face comparer(std::size_t p, const std::uint8_t* q, std::size_t m) const
    {
        const std::size_t n = egaux(s_.data() + p, q, std::min(m, s_.size() - p));
        return {n, n < m && (p + n == s_.size() || s_[p + n] < q[n])};
    }

    // The longest match of the target at i in the source, through a binary
    // search of the suffixes that begin with its first two bytes, stopped at
    // the first one that agrees on all the bytes compared; of the
    // neighbours of the best, up to 16 on each side that match as long, the
    // nearest to the source cursor (the first seen of equally near ones).
    std::size_t dans_la_source(std::size_t i, std::size_t& de) const
    {
        const std::size_t reste = t_.size() - i;
        if (sa_.empty() || reste < 2) return 0;
        const std::uint8_t* q = t_.data() + i;
        const std::size_t m = std::min(reste, au_plus), k = paire(q, reste);
        const std::size_t bas = avant_paire_[k], haut = avant_paire_[k + 1];
        if (bas == haut) return 0;
        auto suffixe = [&](std::size_t r) { return static_cast<std::size_t>(sa_[r]); };
        std::size_t a = bas, b = haut;
        while (a < b) {
            const std::size_t mil = (a + b) / 2;
            const Face f = comparer(suffixe(mil), q, m);
            if (f.commun == m) {
                a = mil;
                break;
            }
            if (f.avant)
                a = mil + 1;
            else
                b = mil;
        }
        std::size_t rang = a, l = 0;
        if (a < haut) l = comparer(suffixe(a), q, m).commun;
        if (a > bas && comparer(suffixe(a - 1), q, m).commun > l) {
            rang = a - 1;
            l = comparer(suffixe(a - 1), q, m).commun;
        }
        if (l < 2) return 0;
        std::vector<std::size_t> egaux_au_mieux{suffixe(rang)};
        for (std::size_t r = rang; r > bas && rang - r < 16 && comparer(suffixe(r - 1), q, m).commun >= l; --r)
            egaux_au_mieux.push_back(suffixe(r - 1));
        for (std::size_t r = rang; r + 1 < haut && r - rang < 16 && comparer(suffixe(r + 1), q, m).commun >= l; ++r)
            egaux_au_mieux.push_back(suffixe(r + 1));
        auto loin = [&](std::size_t p) { return p > src_ ? p - src_ : src_ - p; };
        de = egaux_au_mieux[0];
        for (std::size_t p : egaux_au_mieux)
            if (loin(p) < loin(de)) de = p;
        return l == m ? egaux(s_.data() + de, q, std::min(reste, s_.size() - de)) : l;
    }

    const Octets_bruts& s_;
    const Octets_bruts& t_;
    std::vector<saidx_t> sa_;
    std::vector<std::size_t> avant_paire_;
    int bits_;
    std::vector<long> derniere_;
    std::size_t inscrits_ = 0;
    std::size_t src_ = 0, cib_ = 0;  // the cursors
};

inline Octets_bruts encoder(const Octets_bruts& s, const Octets_bruts& t) { return Modele(s, t).patch(); }

}  // namespace reference_bps
