// The BPS encoder: a greedy walk of the target that takes, at each place,
// the action that saves the most bytes among the copies at the expected
// places (the same position, the cursors), the last earlier place in the
// target with the same six bytes, and the longest match anywhere in the
// source, found in the source's suffix array.
#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "data/avancement.hpp"
#include "data/bps.hpp"
#include "data/bps_actions.hpp"
#include "data/bps_devant.hpp"
#include "data/longueur_commune.hpp"
#include "data/suffixes.hpp"
#include "data/zone.hpp"

namespace {

// ---- Numbers ----

void ecrire_nombre(std::vector<std::uint8_t>& o, std::uint64_t v)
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

int taille_nombre(std::uint64_t v)
{
    int n = 1;
    for (v >>= 7; v != 0; v >>= 7) {
        --v;
        ++n;
    }
    return n;
}

void ecrire_crc(std::vector<std::uint8_t>& o, std::uint32_t c)
{
    for (int k = 0; k < 4; ++k) o.push_back(static_cast<std::uint8_t>(c >> (8 * k)));
}

// The code of a cursor's move: |delta| << 1, with the sign in the low bit.
std::uint64_t code_delta(std::size_t depuis, std::size_t vers)
{
    return vers >= depuis ? std::uint64_t(vers - depuis) << 1 : (std::uint64_t(depuis - vers) << 1) | 1;
}

// ---- Encoding ----

// The source's suffix array costs nearly four bytes per byte: above this
// size the encoder does without it, and finds only what lies at the expected
// places (the same position, the cursors) or repeats in the target.
constexpr std::size_t source_indexee_max = std::size_t(512) << 20;

// Matches that are looked for no further: where a cursor leads is cheap to
// say, and a copy from elsewhere would have to be longer by its move's bytes.
constexpr std::size_t assez_long = 64;
constexpr std::size_t assez_long_curseur = 12;
// The comparisons of the suffix search stop here; the match found is then
// extended to its full length.
constexpr std::size_t comparaison_max = 4096;

struct Choix {
    Action_bps genre = target_read;
    std::size_t position = 0;  // in the source or the target (copies)
    std::size_t longueur = 0;
    int cout = 0;

    long gain() const { return static_cast<long>(longueur) - cout; }
};

// One search of the array in progress: q (mq bytes compared at most), its
// pair's range [lo, hi), the range [a, b) left, and the common lengths at
// its bounds.
struct Sonde {
    const std::uint8_t* q;
    std::size_t mq, lo, hi, a, b, l_lo, l_hi;
    std::size_t c, d;  // the part of [lo, hi) that shares q's first bits of the finer table
    bool fini;
};

constexpr std::size_t taille_lot = 8;

// The last target position with a hash, and its first two bytes: most
// candidates are told apart without reading the target where they stand,
// whose pages the encoder gives back behind itself. Six bytes, in halves.
struct Tete {
    std::uint16_t bas, haut;  // the position + 1; 0 for none
    std::uint16_t debut;

    std::size_t position() const { return std::size_t(haut) << 16 | bas; }
};

class Encodeur {
public:
    Encodeur(const std::uint8_t* s, std::size_t ns, const std::uint8_t* t, std::size_t nt, Avancement* avancement,
             const std::function<void(std::size_t)>& relacher)
        : s_(s), ns_(ns), t_(t), nt_(nt), avancement_(avancement), relacher_(relacher)
    {
        indexer_source();
        int bits = 10;
        while (bits < 22 && (std::size_t(1) << bits) < nt) ++bits;
        bits_ = bits;
        tete_ = Zone<Tete>(std::size_t(1) << bits);
    }

    std::vector<std::uint8_t> encoder()
    {
        out_.insert(out_.end(), {'B', 'P', 'S', '1'});
        ecrire_nombre(out_, ns_);
        ecrire_nombre(out_, nt_);
        ecrire_nombre(out_, 0);

        lancer_devant();
        std::size_t i = 0;
        Choix actuel = meilleur(0, 0);
        while (i < nt_) {
            if (i >= prochain_) signaler(i);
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
        devant_.reset();

        ecrire_crc(out_, crc32(s_, ns_));
        crc_cible(nt_);
        ecrire_crc(out_, crc_t_);
        ecrire_crc(out_, crc32(out_.data(), out_.size()));
        return std::move(out_);
    }

private:
    // The sort of the source's suffixes counts as much as the walk of the
    // target; what lies a step behind the walk is given back. The step is
    // short: the copies from far behind in the target (repeated text) read
    // pages again, which stay until the next step.
    void signaler(std::size_t i)
    {
        constexpr std::size_t pas = std::size_t(1) << 18;
        prochain_ = i + pas;
        if (avancement_) avancement_->pourcentage(ns_ + i, ns_ + nt_);
        if (relacher_ && i > pas) relacher_(crc_cible(i - pas));
    }

    // The other cores search the array ahead of the walk, where the source
    // does not go on as the target at the same place (elsewhere the walk
    // does not search). Without them, the walk searches alone.
    void lancer_devant()
    {
        constexpr std::size_t devant_min = std::size_t(1) << 20;
        // More threads read the memory faster than the walk needs, and
        // slow its own reads.
        constexpr unsigned devant_max = 4;
        const unsigned coeurs = std::thread::hardware_concurrency();
        if (sa_.empty() || nt_ < devant_min || coeurs < 2) return;
        auto utile = [this](std::size_t p) {
            if (p >= ns_) return true;
            const std::size_t m = std::min({assez_long_curseur, nt_ - p, ns_ - p});
            return longueur_commune(s_ + p, t_ + p, m) < assez_long_curseur;
        };
        auto sonder = [this](const std::size_t* positions, std::size_t m, Trouve* r) { this->sonder(positions, m, r); };
        try {
            devant_ = std::make_unique<Devant>(nt_, std::min(coeurs - 1, devant_max), utile, sonder);
        } catch (const std::bad_alloc&) {
            devant_.reset();
        }
    }

    // The target's CRC, taken up to `fin` as the walk goes (the bytes are
    // read while they are at hand); returns fin.
    std::size_t crc_cible(std::size_t fin)
    {
        crc_t_ = crc32(t_ + crc_fait_, fin - crc_fait_, crc_t_);
        crc_fait_ = fin;
        return fin;
    }

    void indexer_source()
    {
        if (ns_ < 2 || ns_ > source_indexee_max) return;
        if (!sa_.trier(s_, ns_)) return;
        // Where the suffixes of each first pair of bytes start (a last
        // suffix of one byte b sorts first among those of the pair b, 0),
        // counted in the source's order rather than the array's, which
        // would read the source at random places.
        debut_paire_.assign(65537, 0);
        for (std::size_t p = 0; p < ns_; ++p) ++debut_paire_[paire(p) + 1];
        for (std::size_t k = 1; k < debut_paire_.size(); ++k) debut_paire_[k] += debut_paire_[k - 1];
        // The same by more bits of the first three bytes, in a table of a
        // sixteenth of the source: the search then reads only the part of
        // its range that shares them with what it looks for. Past
        // source_tassee_min, where memory is short, half as many entries
        // at most: a step more for the search, 8 MiB less.
        const int bits_max = ns_ > source_tassee_min ? 21 : 22;
        int bits = 16;
        while (bits < bits_max && (std::size_t(4) << (bits + 1)) <= ns_ / 16) ++bits;
        if (bits == 16) return;
        decalage_ = 24 - bits;
        debut_fin_.assign((std::size_t(1) << bits) + 1, 0);
        constexpr std::size_t avance = 16;
        for (std::size_t p = 0; p < ns_; ++p) {
            if (p + avance < ns_)
                __builtin_prefetch(&debut_fin_[(cle3(s_ + p + avance, ns_ - p - avance) >> decalage_) + 1], 1);
            ++debut_fin_[(cle3(s_ + p, ns_ - p) >> decalage_) + 1];
        }
        for (std::size_t k = 1; k < debut_fin_.size(); ++k) debut_fin_[k] += debut_fin_[k - 1];
    }

    // The first three bytes of n, 0 past the end (a short suffix sorts
    // before the longer ones that begin with it).
    static std::size_t cle3(const std::uint8_t* q, std::size_t n)
    {
        return std::size_t(q[0]) << 16 | (n > 1 ? std::size_t(q[1]) << 8 : 0) | (n > 2 ? q[2] : 0);
    }

    // Steps of a search whose middle lies outside the range of the finer
    // table for its first bytes: a suffix below that range sorts before q,
    // one above it after q, and neither shares three bytes with q, so their
    // outcome is known without reading them (their common lengths, only a
    // saving, are taken as 0). False when the search has ended.
    static bool sauter(Sonde& o)
    {
        while (o.a < o.b) {
            const std::size_t mil = o.a + (o.b - o.a) / 2;
            if (mil < o.c) {
                o.a = mil + 1;
                o.l_lo = 0;
            } else if (mil >= o.d) {
                o.b = mil;
                o.l_hi = 0;
            } else {
                return true;
            }
        }
        return false;
    }

    // A search that has ended: the suffixes read next, and their nearest
    // neighbours, are asked for at once.
    void finir(Sonde& o, std::size_t& actives) const
    {
        o.fini = true;
        --actives;
        for (std::size_t n = std::max(o.a, o.lo + 2) - 2; n < std::min(o.a + 2, o.hi); ++n)
            __builtin_prefetch(s_ + sa_[n]);
    }

    std::size_t paire(std::size_t p) const { return std::size_t(s_[p]) << 8 | (p + 1 < ns_ ? s_[p + 1] : 0); }

    // The best thing to do at target position i, with `lit` bytes of a
    // literal run pending before it.
    Choix meilleur(std::size_t i, std::size_t lit)
    {
        Choix best;
        const std::size_t reste = nt_ - i;
        auto proposer = [&](Action_bps g, std::size_t pos, std::size_t l) {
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

        // What the target already holds; the slot of two places further is
        // asked for now (the walk goes a byte at a time where it looks).
        hacher_jusqua(i);
        if (reste >= 10) __builtin_prefetch(&tete_[hache(i + 2)]);
        if (reste >= 8) {
            // A candidate whose first two bytes differ saves nothing (a copy
            // costs two): no need to read it in the target.
            const Tete& e = tete_[hache(i)];
            const std::size_t p = e.position();
            if (p > 0 && e.debut == deux(i)) proposer(target_copy, p - 1, longueur_commune(t_ + p - 1, t_ + i, reste));
        }
        // Anywhere in the source. What saves less than two bytes is not
        // taken (the walk writes a literal then), and a copy costs two
        // bytes at least: a match too short to save more than that, or more
        // than the best so far, changes nothing, and is not looked at.
        std::size_t pos = 0;
        const std::size_t l = chercher(i, pos, std::max(2L, best.gain() + 1) + 2);
        if (l > 0) proposer(source_copy, pos, l);
        return best;
    }

    std::uint16_t deux(std::size_t p) const
    {
        std::uint16_t v;
        std::memcpy(&v, t_ + p, 2);
        return v;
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
        // The slots are far apart: those of the next positions are asked
        // for ahead, so that their misses overlap.
        constexpr std::size_t avance = 16;
        for (; haches_ + avance < fin; ++haches_) {
            __builtin_prefetch(&tete_[hache(haches_ + avance)], 1);
            inscrire(haches_);
        }
        for (; haches_ < fin; ++haches_) inscrire(haches_);
    }

    void inscrire(std::size_t p)
    {
        tete_[hache(p)] = Tete{static_cast<std::uint16_t>(p + 1), static_cast<std::uint16_t>((p + 1) >> 16), deux(p)};
    }

    // The longest match of the target from i on (m bytes) in the source; 0
    // when none is two bytes long, or `utile` bytes long where the search
    // stopped short of its limit. Of equally long ones, a near neighbour
    // of the source cursor is taken, whose move costs less.
    std::size_t chercher(std::size_t i, std::size_t& pos, long utile)
    {
        const Trouve& r = trouve(i);
        const std::size_t m = nt_ - i;
        if (r.l == 0 || (r.l < std::min(m, comparaison_max) && long(r.l) < utile)) return 0;
        std::size_t choisi = r.position;
        auto distance = [&](std::size_t p) { return p > source_rel_ ? p - source_rel_ : source_rel_ - p; };
        auto voir = [&](std::size_t k) {
            const std::size_t p = static_cast<std::size_t>(sa_[k]);
            if (distance(p) < distance(choisi)) choisi = p;
        };
        for (std::size_t k = r.k; k > r.bas;) voir(--k);
        for (std::size_t k = r.k; k < r.haut;) voir(++k);
        pos = choisi;
        if (r.l == std::min(m, comparaison_max)) return longueur_commune(s_ + pos, t_ + i, std::min(m, ns_ - pos));
        return r.l;
    }

    // What the suffix array holds for target position i: from the threads
    // that look ahead of the walk, or from the batch of the positions from
    // i on when i is not in the last one. The searches of a batch go step
    // by step together, so that their misses in the array and in the
    // source overlap instead of following one another. What is found does
    // not depend on the cursors, and the encoder moves forward: the
    // positions of a batch that the walk skips are the only waste.
    const Trouve& trouve(std::size_t i)
    {
        if (i >= lot_debut_ && i < lot_debut_ + lot_n_) {
            lot_utilise_ = std::max(lot_utilise_, i - lot_debut_ + 1);
            return lot_[i - lot_debut_];
        }
        if (devant_ && devant_->donner(i, lot_[0])) {
            lot_debut_ = i;
            lot_n_ = 1;
            return lot_[0];
        }
        // Twice as many as the walk used of the last batch: where copies
        // follow one another closely, fewer positions are looked up ahead.
        lot_debut_ = i;
        lot_n_ = std::min({std::clamp<std::size_t>(2 * lot_utilise_, 2, taille_lot), nt_ - i});
        lot_utilise_ = 1;
        std::size_t positions[taille_lot];
        for (std::size_t j = 0; j < lot_n_; ++j) positions[j] = i + j;
        sonder(positions, lot_n_, lot_);
        return lot_[0];
    }

    // The searches of the array for m target positions (at most taille_lot)
    // together, into r.
    void sonder(const std::size_t* positions, std::size_t m, Trouve* r) const
    {
        Sonde sondes[taille_lot];
        std::size_t actives = 0;
        for (std::size_t j = 0; j < m; ++j) {
            r[j] = Trouve();
            Sonde& o = sondes[j];
            o.q = t_ + positions[j];
            o.mq = std::min(nt_ - positions[j], comparaison_max);
            o.fini = true;
            if (sa_.empty() || o.mq < 2) continue;
            const std::size_t cle = std::size_t(o.q[0]) << 8 | o.q[1];
            o.lo = o.a = debut_paire_[cle];
            o.hi = o.b = debut_paire_[cle + 1];
            o.l_lo = o.l_hi = 0;
            o.c = o.lo;
            o.d = o.hi;
            if (!debut_fin_.empty() && o.mq >= 3) {
                const std::size_t b = cle3(o.q, 3) >> decalage_;
                o.c = debut_fin_[b];
                o.d = debut_fin_[b + 1];
            }
            o.fini = o.lo == o.hi;
            if (o.fini) continue;
            ++actives;
            if (!sauter(o)) finir(o, actives);
        }
        // The first suffix not below q; every suffix between two bounds
        // shares with q at least the smaller of the bounds' common lengths.
        while (actives > 0) {
            for (std::size_t j = 0; j < m; ++j) {
                const Sonde& o = sondes[j];
                if (o.fini) continue;
                const std::size_t mil = o.a + (o.b - o.a) / 2;
                __builtin_prefetch(s_ + sa_[mil] + std::min(o.l_lo, o.l_hi));
                // Both places the next step may read.
                __builtin_prefetch(sa_.adresse(o.a + (mil - o.a) / 2));
                __builtin_prefetch(sa_.adresse(mil + 1 + (o.b - mil - 1) / 2));
            }
            for (std::size_t j = 0; j < m; ++j) {
                Sonde& o = sondes[j];
                if (o.fini) continue;
                const std::size_t mil = o.a + (o.b - o.a) / 2;
                const std::size_t p = static_cast<std::size_t>(sa_[mil]);
                const std::size_t k = lcp(o, mil, std::min(o.l_lo, o.l_hi));
                if (k == o.mq) {
                    o.a = o.b = mil;
                } else if (p + k == ns_ || s_[p + k] < o.q[k]) {
                    o.a = mil + 1;
                    o.l_lo = k;
                } else {
                    o.b = mil;
                    o.l_hi = k;
                }
                if (o.a >= o.b || !sauter(o)) finir(o, actives);
            }
        }
        for (std::size_t j = 0; j < m; ++j) {
            const Sonde& o = sondes[j];
            if (sa_.empty() || o.mq < 2 || o.lo == o.hi) continue;
            Trouve& x = r[j];
            std::size_t meilleur_k = 0, meilleur_l = 0;
            for (std::size_t k : {o.a, o.a - 1}) {
                if (k < o.lo || k >= o.hi) continue;
                const std::size_t l = lcp(o, k, 0);
                if (l > meilleur_l) {
                    meilleur_l = l;
                    meilleur_k = k;
                }
            }
            if (meilleur_l < 2) continue;
            // The equally long neighbours, up to 16 on each side.
            x.k = x.bas = x.haut = static_cast<std::uint32_t>(meilleur_k);
            x.l = static_cast<std::uint32_t>(meilleur_l);
            x.position = static_cast<std::uint32_t>(sa_[meilleur_k]);
            // Those two steps further are asked for while one is compared.
            for (int n = 0; n < 16 && x.bas > o.lo; ++n) {
                if (x.bas >= o.lo + 3) __builtin_prefetch(s_ + sa_[x.bas - 3]);
                if (lcp(o, x.bas - 1, 0) < meilleur_l) break;
                --x.bas;
            }
            for (int n = 0; n < 16 && x.haut + 1 < o.hi; ++n) {
                if (x.haut + 3 < o.hi) __builtin_prefetch(s_ + sa_[x.haut + 3]);
                if (lcp(o, x.haut + 1, 0) < meilleur_l) break;
                ++x.haut;
            }
        }
    }

    // The common length of the suffix at k of the array with a search's
    // bytes, of which `deja` are known to agree.
    std::size_t lcp(const Sonde& o, std::size_t k, std::size_t deja) const
    {
        const std::size_t p = static_cast<std::size_t>(sa_[k]);
        const std::size_t lim = std::min(o.mq, ns_ - p);
        return deja + longueur_commune(s_ + p + deja, o.q + deja, lim - deja);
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
    Avancement* avancement_;
    const std::function<void(std::size_t)>& relacher_;
    std::size_t prochain_ = 0;  // where the walk next reports its progress
    std::uint32_t crc_t_ = 0;   // the CRC of the target's first crc_fait_ bytes
    std::size_t crc_fait_ = 0;

    Suffixes sa_;                             // the source's suffix array, empty when not built
    std::vector<std::uint32_t> debut_paire_;  // 65536 + 1 starts in sa_
    std::vector<std::uint32_t> debut_fin_;    // the same by the first 24 - decalage_ bits, when worth it
    int decalage_ = 8;
    Trouve lot_[taille_lot];                  // the last batch of searches, from lot_debut_ on
    std::size_t lot_debut_ = 0, lot_n_ = 0;
    std::size_t lot_utilise_ = taille_lot;    // of the last batch, the positions up to the last one asked for
    Zone<Tete> tete_;                         // by hash of the 6 bytes at a target position
    int bits_ = 10;
    std::size_t haches_ = 0;

    std::vector<std::uint8_t> out_;
    std::size_t source_rel_ = 0, cible_rel_ = 0;
    std::size_t lit_debut_ = 0, lit_n_ = 0;
    std::unique_ptr<Devant> devant_;  // last: its threads read all of the above
};

}  // namespace

std::vector<std::uint8_t> encoder_bps(const std::uint8_t* source, std::size_t ns, const std::uint8_t* cible,
                                      std::size_t nc, Avancement* avancement,
                                      const std::function<void(std::size_t)>& relacher)
{
    if (avancement) avancement->pourcentage(0, 1);
    return Encodeur(source, ns, cible, nc, avancement, relacher).encoder();
}

