#pragma once
// The BPS encoder as it was first written: the greedy choice over the same
// places, the target's hash table and a binary search of the source's
// suffix array, with nothing made faster. The encoder of the library must
// give the same patch byte for byte.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <divsufsort.h>

#include "data/bps.hpp"

namespace reference_bps {

inline std::size_t longueur_commune(const std::uint8_t* a, const std::uint8_t* b, std::size_t max)
{
    std::size_t i = 0;
    while (i < max && a[i] == b[i]) ++i;
    return i;
}

enum Action { source_read = 0, target_read = 1, source_copy = 2, target_copy = 3 };

// ---- Numbers ----

inline void ecrire_nombre(std::vector<std::uint8_t>& o, std::uint64_t v)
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

inline int taille_nombre(std::uint64_t v)
{
    int n = 1;
    for (v >>= 7; v != 0; v >>= 7) {
        --v;
        ++n;
    }
    return n;
}

inline void ecrire_crc(std::vector<std::uint8_t>& o, std::uint32_t c)
{
    for (int k = 0; k < 4; ++k) o.push_back(static_cast<std::uint8_t>(c >> (8 * k)));
}
// The code of a cursor's move: |delta| << 1, with the sign in the low bit.
inline std::uint64_t code_delta(std::size_t depuis, std::size_t vers)
{
    return vers >= depuis ? std::uint64_t(vers - depuis) << 1 : (std::uint64_t(depuis - vers) << 1) | 1;
}

// ---- Encoding ----

// The source's suffix array costs four bytes per byte: above this size the
// encoder does without it, and finds only what lies at the expected places
// (the same position, the cursors) or repeats in the target.
constexpr std::size_t source_indexee_max = std::size_t(512) << 20;

// Matches that are looked for no further: where a cursor leads is cheap to
// say, and a copy from elsewhere would have to be longer by its move's bytes.
constexpr std::size_t assez_long = 64;
constexpr std::size_t assez_long_curseur = 12;
// The comparisons of the suffix search stop here; the match found is then
// extended to its full length.
constexpr std::size_t comparaison_max = 4096;

struct Choix {
    Action genre = target_read;
    std::size_t position = 0;  // in the source or the target (copies)
    std::size_t longueur = 0;
    int cout = 0;

    long gain() const { return static_cast<long>(longueur) - cout; }
};

class Encodeur {
public:
    Encodeur(const std::uint8_t* s, std::size_t ns, const std::uint8_t* t, std::size_t nt)
        : s_(s), ns_(ns), t_(t), nt_(nt)
    {
        indexer_source();
        int bits = 10;
        while (bits < 22 && (std::size_t(1) << bits) < nt) ++bits;
        bits_ = bits;
        tete_.assign(std::size_t(1) << bits, 0);
    }

    std::vector<std::uint8_t> encoder()
    {
        out_.insert(out_.end(), {'B', 'P', 'S', '1'});
        ecrire_nombre(out_, ns_);
        ecrire_nombre(out_, nt_);
        ecrire_nombre(out_, 0);

        std::size_t i = 0;
        Choix actuel = meilleur(0, 0);
        while (i < nt_) {
            if (actuel.gain() >= 2) {
                // A short match may hide a better one a byte further.
                if (actuel.longueur < assez_long && i + 1 < nt_) {
                    const Choix suivant = meilleur(i + 1, lit_n_ + 1);
                    if (suivant.gain() > actuel.gain() + 1) {
                        litteral(i++);
                        actuel = suivant;
                        continue;
                    }
                }
                emettre(actuel);
                i += actuel.longueur;
            } else {
                litteral(i++);
            }
            if (i < nt_) actuel = meilleur(i, lit_n_);
        }
        vider_litteraux();

        ecrire_crc(out_, crc32(s_, ns_));
        ecrire_crc(out_, crc32(t_, nt_));
        ecrire_crc(out_, crc32(out_.data(), out_.size()));
        return std::move(out_);
    }

private:
    void indexer_source()
    {
        if (ns_ < 2 || ns_ > source_indexee_max) return;
        try {
            sa_.resize(ns_);
        } catch (const std::bad_alloc&) {
            sa_.clear();
            return;
        }
        if (divsufsort(s_, sa_.data(), static_cast<saidx_t>(ns_)) != 0) {
            sa_.clear();
            return;
        }
        // Where the suffixes of each first pair of bytes start (a last
        // suffix of one byte b sorts first among those of the pair b, 0).
        debut_paire_.assign(65537, 0);
        for (std::size_t k = 0; k < ns_; ++k) ++debut_paire_[paire(static_cast<std::size_t>(sa_[k])) + 1];
        for (std::size_t k = 1; k < debut_paire_.size(); ++k) debut_paire_[k] += debut_paire_[k - 1];
    }

    std::size_t paire(std::size_t p) const { return std::size_t(s_[p]) << 8 | (p + 1 < ns_ ? s_[p + 1] : 0); }

    // The best thing to do at target position i, with `lit` bytes of a
    // literal run pending before it.
    Choix meilleur(std::size_t i, std::size_t lit)
    {
        Choix best;
        const std::size_t reste = nt_ - i;
        auto proposer = [&](Action g, std::size_t pos, std::size_t l) {
            if (l == 0) return;
            Choix c{g, pos, l, taille_nombre(std::uint64_t(l - 1) << 2 | g)};
            if (g == source_copy) c.cout += taille_nombre(code_delta(source_rel_, pos));
            if (g == target_copy) c.cout += taille_nombre(code_delta(cible_rel_, pos));
            if (c.gain() > best.gain()) best = c;
        };
        // The same place in the source, then where the cursors stand (after
        // an insertion, the source goes on where the last copy stopped; after
        // a replacement, as many bytes further).
        if (i < ns_) proposer(source_read, i, longueur_commune(s_ + i, t_ + i, std::min(reste, ns_ - i)));
        for (std::size_t p : {source_rel_, source_rel_ + lit})
            if (p < ns_ && p != i) proposer(source_copy, p, longueur_commune(s_ + p, t_ + i, std::min(reste, ns_ - p)));
        if (cible_rel_ < i) proposer(target_copy, cible_rel_, longueur_commune(t_ + cible_rel_, t_ + i, reste));
        if (best.longueur >= assez_long_curseur) return best;

        // What the target already holds.
        hacher_jusqua(i);
        if (reste >= 8) {
            const std::uint32_t c = tete_[hache(i)];
            if (c > 0) proposer(target_copy, c - 1, longueur_commune(t_ + c - 1, t_ + i, reste));
        }
        // Anywhere in the source.
        std::size_t pos = 0;
        const std::size_t l = chercher(t_ + i, reste, pos);
        if (l > 0) proposer(source_copy, pos, l);
        return best;
    }

    std::size_t hache(std::size_t p) const
    {
        std::uint64_t v;
        std::memcpy(&v, t_ + p, 8);
        v &= 0xFFFFFFFFFFFFull;  // six bytes
        return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }

    // Every target position before i, with 8 bytes readable, is in the table.
    void hacher_jusqua(std::size_t i)
    {
        const std::size_t fin = std::min(i, nt_ >= 8 ? nt_ - 7 : 0);
        for (; haches_ < fin; ++haches_) tete_[hache(haches_)] = static_cast<std::uint32_t>(haches_ + 1);
    }

    // The longest match of q (m bytes) in the source; 0 when none is two
    // bytes long. Of equally long ones, a near neighbour of the source
    // cursor is taken, whose move costs less.
    std::size_t chercher(const std::uint8_t* q, std::size_t m, std::size_t& pos) const
    {
        if (sa_.empty() || m < 2) return 0;
        const std::size_t cle = std::size_t(q[0]) << 8 | q[1];
        std::size_t lo = debut_paire_[cle], hi = debut_paire_[cle + 1];
        if (lo == hi) return 0;
        const std::size_t mq = std::min(m, comparaison_max);
        auto lcp = [&](std::size_t k, std::size_t deja) {
            const std::size_t p = static_cast<std::size_t>(sa_[k]);
            const std::size_t lim = std::min(mq, ns_ - p);
            return deja + longueur_commune(s_ + p + deja, q + deja, lim - deja);
        };
        // The first suffix not below q; every suffix between two bounds
        // shares with q at least the smaller of the bounds' common lengths.
        std::size_t l_lo = 0, l_hi = 0;
        std::size_t a = lo, b = hi;
        while (a < b) {
            const std::size_t mil = a + (b - a) / 2;
            const std::size_t p = static_cast<std::size_t>(sa_[mil]);
            const std::size_t k = lcp(mil, std::min(l_lo, l_hi));
            if (k == mq) {
                a = b = mil;
                break;
            }
            if (p + k == ns_ || s_[p + k] < q[k]) {
                a = mil + 1;
                l_lo = k;
            } else {
                b = mil;
                l_hi = k;
            }
        }
        std::size_t meilleur_k = 0, meilleur_l = 0;
        for (std::size_t k : {a, a - 1}) {
            if (k < lo || k >= hi) continue;
            const std::size_t l = lcp(k, 0);
            if (l > meilleur_l) {
                meilleur_l = l;
                meilleur_k = k;
            }
        }
        if (meilleur_l < 2) return 0;
        // Equally long neighbours, the nearest to the cursor.
        std::size_t choisi = static_cast<std::size_t>(sa_[meilleur_k]);
        auto distance = [&](std::size_t p) { return p > source_rel_ ? p - source_rel_ : source_rel_ - p; };
        for (int sens : {-1, 1}) {
            std::size_t k = meilleur_k;
            for (int n = 0; n < 16; ++n) {
                if (sens < 0 ? k == lo : k + 1 >= hi) break;
                k = sens < 0 ? k - 1 : k + 1;
                if (lcp(k, 0) < meilleur_l) break;
                const std::size_t p = static_cast<std::size_t>(sa_[k]);
                if (distance(p) < distance(choisi)) choisi = p;
            }
        }
        pos = choisi;
        if (meilleur_l == mq) return longueur_commune(s_ + pos, q, std::min(m, ns_ - pos));
        return meilleur_l;
    }

    void litteral(std::size_t i)
    {
        if (lit_n_ == 0) lit_debut_ = i;
        ++lit_n_;
    }

    void vider_litteraux()
    {
        if (lit_n_ == 0) return;
        ecrire_nombre(out_, std::uint64_t(lit_n_ - 1) << 2 | target_read);
        out_.insert(out_.end(), t_ + lit_debut_, t_ + lit_debut_ + lit_n_);
        lit_n_ = 0;
    }

    void emettre(const Choix& c)
    {
        vider_litteraux();
        ecrire_nombre(out_, std::uint64_t(c.longueur - 1) << 2 | c.genre);
        if (c.genre == source_copy) {
            ecrire_nombre(out_, code_delta(source_rel_, c.position));
            source_rel_ = c.position + c.longueur;
        } else if (c.genre == target_copy) {
            ecrire_nombre(out_, code_delta(cible_rel_, c.position));
            cible_rel_ = c.position + c.longueur;
        }
    }

    const std::uint8_t* s_;
    std::size_t ns_;
    const std::uint8_t* t_;
    std::size_t nt_;

    std::vector<saidx_t> sa_;                 // the source's suffix array, empty when not built
    std::vector<std::uint32_t> debut_paire_;  // 65536 + 1 starts in sa_
    std::vector<std::uint32_t> tete_;         // target position + 1 by hash of its 6 bytes
    int bits_ = 10;
    std::size_t haches_ = 0;

    std::vector<std::uint8_t> out_;
    std::size_t source_rel_ = 0, cible_rel_ = 0;
    std::size_t lit_debut_ = 0, lit_n_ = 0;
};


inline std::vector<std::uint8_t> encoder(const std::uint8_t* source, std::size_t ns, const std::uint8_t* cible,
                                         std::size_t nc)
{
    return Encodeur(source, ns, cible, nc).encoder();
}

}  // namespace reference_bps
