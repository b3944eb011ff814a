#include "data/tri_parallele.hpp"

#include "data/zone.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Octet = std::uint8_t;

// A run of the array [a, b) whose suffixes share their first bytes.
struct Groupe {
    std::uint32_t a, b;
    // The first bytes that its suffixes are known to share; `courses` for
    // runs of one byte of lengths of their own.
    std::uint32_t niveau;
};

constexpr std::uint32_t courses = UINT32_MAX;

// Eight bytes of a suffix at a time, the first one highest, zeros past the
// end; `reste`: the bytes of the suffix there, 8 for eight or more. Two
// suffixes with the same bytes and the same `reste` below 8 are one.
struct Cle {
    std::uint64_t mot;
    std::uint32_t reste;
    std::uint32_t p;

    bool operator<(const Cle& o) const { return mot != o.mot ? mot < o.mot : reste < o.reste; }
};

// n bits, and the count of the set ones before each word once counted.
class Bits {
public:
    explicit Bits(std::size_t n) : mots_(n / 64 + 1, 0), avant_(n / 64 + 2, 0) {}
    void effacer() { std::fill(mots_.begin(), mots_.end(), 0); }
    void mettre(std::size_t i) { mots_[i >> 6] |= std::uint64_t(1) << (i & 63); }
    bool lire(std::size_t i) const { return mots_[i >> 6] >> (i & 63) & 1; }
    // The bits set in all; then rang() holds.
    std::size_t compter()
    {
        std::size_t c = 0;
        for (std::size_t w = 0; w < mots_.size(); ++w) {
            avant_[w] = static_cast<std::uint32_t>(c);
            c += static_cast<std::size_t>(__builtin_popcountll(mots_[w]));
        }
        avant_[mots_.size()] = static_cast<std::uint32_t>(c);
        return c;
    }
    // The bits set before i.
    std::size_t rang(std::size_t i) const
    {
        const std::size_t w = i >> 6;
        if ((i & 63) == 0) return avant_[w];
        return avant_[w] + static_cast<std::size_t>(__builtin_popcountll(mots_[w] << (64 - (i & 63))));
    }

private:
    std::vector<std::uint64_t> mots_;
    std::vector<std::uint32_t> avant_;
};

// Runs f(k) for k below fils, on threads where the system gives them, the
// rest (and k = 0) on the calling thread.
void partager(unsigned fils, const std::function<void(unsigned)>& f)
{
    std::vector<std::thread> t;
    unsigned k = 1;
    try {
        for (; k < fils; ++k) t.emplace_back(f, k);
    } catch (...) {
    }
    for (unsigned j = k; j < fils; ++j) f(j);
    f(0);
    for (std::thread& x : t) x.join();
}

// The m entries of `de` packed into `bits` each, a byte at a time from o
// on, which stands at a byte's bound; the last byte, when the entries end
// inside it, holds nothing else.
void empaqueter(const std::uint32_t* de, std::size_t m, unsigned bits, std::uint8_t* o)
{
    std::uint64_t reserve = 0;
    unsigned en_reserve = 0;
    for (std::size_t k = 0; k < m; ++k) {
        reserve |= std::uint64_t(de[k]) << en_reserve;
        for (en_reserve += bits; en_reserve >= 8; en_reserve -= 8) {
            *o++ = static_cast<std::uint8_t>(reserve);
            reserve >>= 8;
        }
    }
    if (en_reserve > 0) *o = static_cast<std::uint8_t>(reserve);
}

// The m entries of `de` packed from `debut`, an entry on a byte's bound, on
// `fils` threads, each a run of a multiple of eight entries (which ends at
// a byte's bound).
void empaqueter_sur(unsigned fils, const std::uint32_t* de, std::size_t m, Tasse t, std::size_t debut)
{
    const std::size_t par = ((m + fils - 1) / fils + 7) / 8 * 8;
    partager(fils, [&](unsigned k) {
        const std::size_t a = std::min(m, k * par), b = std::min(m, (k + 1) * par);
        if (a < b) empaqueter(de + a, b - a, t.bits, t.o + (t.debut + (debut + a) * t.bits) / 8);
    });
}

class Tri {
public:
    Tri(const Octet* s, std::size_t n, const Reglages_tri& r) : s_(s), n_(n), r_(r)
    {
        fils_ = r.fils ? r.fils : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    }

    bool trier(std::uint32_t* sa)
    {
        if (n_ == 0) return true;
        if (trop_periodique() || echec_) return false;
        compter();
        sa_ = sa;
        if (echec_) return false;
        disperser(0, 65536);
        affiner_seaux(0, 65536);
        if (abandon_ || echec_) return false;
        return departager();
    }

    // The same into packed entries, a run of buckets at a time: each run,
    // of a sixteenth of the suffixes or one bucket, sorted in four bytes an
    // entry, then packed in its place.
    bool trier(Tasse sortie)
    {
        if (n_ == 0) return true;
        if (trop_periodique() || echec_) return false;
        compter();
        if (echec_) return false;
        std::size_t plus_grand = 0;
        for (std::size_t c = 0; c < 65536; ++c) plus_grand = std::max<std::size_t>(plus_grand, bornes_[c + 1] - bornes_[c]);
        if (plus_grand > n_ / 8) return false;
        const std::size_t taille = std::max(n_ / 16, plus_grand);
        {
            Zone<std::uint32_t> travail(taille);
            sa_ = travail.data();
            for (std::uint32_t c0 = 0; c0 < 65536;) {
                std::uint32_t c1 = c0 + 1;
                while (c1 < 65536 && bornes_[c1 + 1] - bornes_[c0] <= taille) ++c1;
                base_ = bornes_[c0];
                disperser(c0, c1);
                affiner_seaux(c0, c1);
                if (abandon_ || echec_) return false;
                tasser(sortie, base_, bornes_[c1] - base_);
                c0 = c1;
            }
        }
        sa_ = nullptr;
        base_ = 0;
        tasse_ = sortie;
        return departager();
    }

private:
    // Runs f(t) for each of the threads' parts. Memory that cannot be had
    // ends the sort (echec_).
    template <class F>
    void en_parallele(F&& f)
    {
        partager(fils_, [&](unsigned k) {
            try {
                f(k);
            } catch (...) {
                echec_ = true;
            }
        });
    }

    // The suffix at place k of the array.
    std::uint32_t place(std::size_t k) const
    {
        return tasse_.o ? static_cast<std::uint32_t>(tasse_.get(k)) : sa_[k];
    }

    // The m entries of sa_ into `sortie` from entry `debut` on: one at a
    // time up to a byte's bound, then on all the threads. The bytes after
    // them are not written yet.
    void tasser(Tasse sortie, std::size_t debut, std::size_t m)
    {
        std::size_t k0 = 0;
        for (; k0 < m && (sortie.debut + (debut + k0) * sortie.bits) % 8 != 0; ++k0) sortie.set(debut + k0, sa_[k0]);
        empaqueter_sur(fils_, sa_ + k0, m - k0, sortie, debut + k0);
    }

    // [debut, fin) of the n positions for thread k of fils_.
    std::pair<std::size_t, std::size_t> part(unsigned k) const
    {
        return {n_ * k / fils_, n_ * (k + 1) / fils_};
    }

    // Whether more than a sixteenth of the file lies in runs of a byte and
    // short periods (counted on one position in four: its eight bytes
    // repeat 1, 2, 4 or 8 bytes further), whose suffixes share thousands
    // of bytes and are better left to the other sort.
    bool trop_periodique()
    {
        if (n_ < 64 || r_.repetes_sur <= 1) return false;
        std::atomic<std::size_t> total{0};
        en_parallele([&](unsigned k) {
            auto [debut, fin] = part(k);
            fin = std::min(fin, n_ - 16);
            std::size_t c = 0;
            for (std::size_t p = debut; p < fin; p += 4) {
                const std::uint64_t w = lire(p);
                c += w == lire(p + 1) || w == lire(p + 2) || w == lire(p + 4) || w == lire(p + 8);
            }
            total += c;
        });
        return total * 4 > n_ / 16;
    }

    std::uint64_t lire(std::size_t p) const
    {
        std::uint64_t w;
        std::memcpy(&w, s_ + p, 8);
        return w;
    }

    // The bytes at p + d on, as a Cle.
    Cle cle(std::uint32_t p, std::size_t d) const
    {
        const std::size_t q = p + d;
        if (q + 8 <= n_) return Cle{__builtin_bswap64(lire(q)), 8, p};
        std::uint64_t w = 0;
        for (std::size_t k = q; k < n_; ++k) w |= std::uint64_t(s_[k]) << (8 * (7 - (k - q)));
        return Cle{w, static_cast<std::uint32_t>(n_ - q), p};
    }

    std::size_t paire(std::size_t p) const { return std::size_t(s_[p]) << 8 | (p + 1 < n_ ? s_[p + 1] : 0); }

    // The suffixes counted by their first two bytes (each thread its part
    // of the file): where each bucket starts in the array (bornes_), and
    // where each thread's suffixes start in it (places_). The last suffix,
    // of one byte b, comes first among those of the pair b, 0.
    void compter()
    {
        places_.assign(fils_, std::vector<std::uint32_t>(65536, 0));
        en_parallele([&](unsigned k) {
            auto [debut, fin] = part(k);
            fin = std::min(fin, n_ - 1);
            std::uint32_t* c = places_[k].data();
            for (std::size_t p = debut; p < fin; ++p) ++c[paire(p)];
        });
        bornes_.assign(65537, 0);
        std::size_t somme = 0;
        const std::size_t derniere = paire(n_ - 1);
        for (std::size_t c = 0; c < 65536; ++c) {
            bornes_[c] = static_cast<std::uint32_t>(somme);
            if (c == derniere) ++somme;
            for (unsigned k = 0; k < fils_; ++k) {
                const std::uint32_t x = places_[k][c];
                places_[k][c] = static_cast<std::uint32_t>(somme);
                somme += x;
            }
        }
        bornes_[65536] = static_cast<std::uint32_t>(somme);
    }

    // The positions of the buckets [c0, c1) into sa_, which holds the array
    // from base_ on, in order within a bucket.
    void disperser(std::size_t c0, std::size_t c1)
    {
        const std::size_t dernier = n_ - 1;
        if (paire(dernier) >= c0 && paire(dernier) < c1) sa_[bornes_[paire(dernier)] - base_] = std::uint32_t(dernier);
        en_parallele([&](unsigned k) {
            auto [debut, fin] = part(k);
            fin = std::min(fin, dernier);
            std::uint32_t* c = places_[k].data();
            for (std::size_t p = debut; p < fin; ++p) {
                const std::size_t x = paire(p);
                if (x >= c0 && x < c1) sa_[c[x]++ - base_] = static_cast<std::uint32_t>(p);
            }
        });
    }

    // The buckets [c0, c1), largest first, shared out among the threads as
    // they come free.
    void affiner_seaux(std::uint32_t c0, std::uint32_t c1)
    {
        std::vector<std::uint32_t> ordre;  // those of two suffixes or more
        for (std::uint32_t c = c0; c < c1; ++c)
            if (bornes_[c + 1] - bornes_[c] > 1) ordre.push_back(c);
        std::sort(ordre.begin(), ordre.end(), [&](std::uint32_t x, std::uint32_t y) {
            return bornes_[x + 1] - bornes_[x] > bornes_[y + 1] - bornes_[y];
        });
        std::atomic<std::size_t> suivant{0};
        en_parallele([&](unsigned) {
            std::vector<Cle> cles;
            std::vector<std::pair<Groupe, std::uint32_t>> pile;
            std::vector<Groupe> profonds;
            for (std::size_t i; !abandon_ && !echec_ && (i = suivant++) < ordre.size();) {
                const std::uint32_t c = ordre[i];
                // The last suffix is already in its place.
                const std::uint32_t a = bornes_[c] + (c == paire(n_ - 1) ? 1 : 0) - base_;
                affiner(Groupe{a, bornes_[c + 1] - base_, 0}, 2, cles, pile, profonds);
            }
            std::lock_guard<std::mutex> verrou(mutex_);
            profonds_.insert(profonds_.end(), profonds.begin(), profonds.end());
        });
    }

    // Sorts the group g, whose suffixes share their first d bytes, as far as
    // `profondeur` bytes; what is still tied then goes to `profonds`.
    void affiner(Groupe g0, std::size_t d0, std::vector<Cle>& cles, std::vector<std::pair<Groupe, std::uint32_t>>& pile,
                 std::vector<Groupe>& profonds)
    {
        pile.push_back({g0, static_cast<std::uint32_t>(d0)});
        while (!pile.empty()) {
            const auto [g, d] = pile.back();
            pile.pop_back();
            const std::size_t m = g.b - g.a;
            if (m < 2) continue;
            if (d >= r_.profondeur) {
                profonds.push_back(Groupe{g.a + base_, g.b + base_, d});
                if ((profonds_total_ += m) > n_ / r_.repetes_sur && r_.repetes_sur > 1) abandon_ = true;
                if (abandon_) return;
                continue;
            }
            if (m > r_.grand_groupe) {
                par_octet(g, d, pile);
                continue;
            }
            cles.resize(m);
            constexpr std::size_t avance = 16;
            for (std::size_t k = 0; k < m; ++k) {
                if (k + avance < m) __builtin_prefetch(s_ + sa_[g.a + k + avance] + d);
                cles[k] = cle(sa_[g.a + k], d);
            }
            std::sort(cles.begin(), cles.end());
            for (std::size_t k = 0; k < m; ++k) sa_[g.a + k] = cles[k].p;
            for (std::size_t k = 0; k < m;) {
                std::size_t e = k + 1;
                while (e < m && cles[e].mot == cles[k].mot && cles[e].reste == cles[k].reste) ++e;
                if (e - k > 1 && cles[k].reste == 8)
                    pile.push_back({Groupe{g.a + std::uint32_t(k), g.a + std::uint32_t(e), 0}, d + 8});
                k = e;
            }
        }
    }

    // One step of a large group: its suffixes put in place by their byte at
    // d (the one that ends there first), each part then sorted further.
    void par_octet(Groupe g, std::uint32_t d, std::vector<std::pair<Groupe, std::uint32_t>>& pile)
    {
        auto octet = [&](std::uint32_t p) -> unsigned { return p + d < n_ ? 1u + s_[p + d] : 0u; };
        std::size_t compte[257] = {}, debut[258], suite[257];
        for (std::uint32_t k = g.a; k < g.b; ++k) ++compte[octet(sa_[k])];
        debut[0] = g.a;
        for (int c = 0; c < 257; ++c) {
            debut[c + 1] = debut[c] + compte[c];
            suite[c] = debut[c];
        }
        for (int c = 0; c < 257; ++c) {
            while (suite[c] < debut[c + 1]) {
                std::uint32_t v = sa_[suite[c]];
                unsigned cv = octet(v);
                while (int(cv) != c) {
                    std::swap(v, sa_[suite[cv]++]);
                    cv = octet(v);
                }
                sa_[suite[c]++] = v;
            }
        }
        // The part that ends at d holds one suffix; the others go on.
        for (int c = 1; c < 257; ++c)
            if (debut[c + 1] - debut[c] > 1)
                pile.push_back({Groupe{std::uint32_t(debut[c]), std::uint32_t(debut[c + 1]), 0}, d + 1});
    }

    // The groups still tied after `profondeur` bytes, sorted by the ranks of
    // the suffixes as many bytes further as their members are known to
    // share, round after round; the ranks found by one pass over the array
    // for the positions asked for.
    bool departager();

    const Octet* s_;
    std::size_t n_;
    std::uint32_t* sa_ = nullptr;   // the array, or the part of it being sorted, from base_ on
    std::uint32_t base_ = 0;
    Tasse tasse_;                    // packed: the whole array, once its parts are sorted
    std::vector<std::vector<std::uint32_t>> places_;
    Reglages_tri r_;
    unsigned fils_ = 1;
    std::vector<std::uint32_t> bornes_;
    std::mutex mutex_;
    std::vector<Groupe> profonds_;
    std::atomic<std::size_t> profonds_total_{0};
    std::atomic<bool> abandon_{false};
    std::atomic<bool> echec_{false};
};

bool Tri::departager()
{
    std::vector<Groupe> groupes = std::move(profonds_);
    if (groupes.empty()) return !echec_;
    auto par_debut = [](const Groupe& x, const Groupe& y) { return x.a < y.a; };
    std::sort(groupes.begin(), groupes.end(), par_debut);
    // A group whose suffixes begin with one byte c as many times as they
    // share bytes holds every run of c as long or longer: a suffix there is
    // c r times, then the suffix at the end of its run. Those whose run ends
    // with a byte below c (or the end of the file) sort first, by r upward;
    // the others after them, by r downward; for one r, by the suffix after
    // the run.
    std::vector<std::vector<std::uint32_t>> fins(groupes.size());
    for (std::size_t i = 0; i < groupes.size(); ++i) {
        Groupe& g = groupes[i];
        const std::uint32_t p0 = place(g.a);
        const std::size_t l = g.niveau;
        if (std::count(s_ + p0, s_ + p0 + l, s_[p0]) != std::ptrdiff_t(l)) continue;
        g.niveau = courses;
        std::vector<std::uint32_t> par_place;
        for (std::uint32_t k = g.a; k < g.b; ++k) par_place.push_back(place(k));
        std::sort(par_place.begin(), par_place.end());
        std::vector<std::uint32_t> fin_de(par_place.size());  // the end of the run, by position
        std::size_t e = 0;
        for (std::size_t k = par_place.size(); k-- > 0;) {
            const std::size_t p = par_place[k];
            if (!(k + 1 < par_place.size() && par_place[k + 1] == p + 1)) {
                e = p + l;
                while (e < n_ && s_[e] == s_[p]) ++e;
            }
            fin_de[k] = std::uint32_t(e);
        }
        fins[i].resize(g.b - g.a);
        for (std::uint32_t k = g.a; k < g.b; ++k)
            fins[i][k - g.a] = fin_de[std::lower_bound(par_place.begin(), par_place.end(), place(k)) - par_place.begin()];
    }
    // Bits by position (the suffixes asked for) and by place in the array
    // (where a tied group starts), each with the count of the bits before
    // every word: a bit's rank among the others is one read away.
    Bits demandes(n_), debuts(n_);
    std::vector<std::uint32_t> ou;  // the place in the array, by rank among the positions asked for
    // The bytes known shared grow at least by `profondeur` a round, most
    // often twofold: a file that takes more rounds than a doubling from 64
    // bytes to 4 GiB would is left to the other sort.
    for (int tour = 0; !groupes.empty() && !echec_; ++tour) {
        if (tour == 32) return false;
        // The suffix whose rank decides, for the member at k of group i:
        // as many bytes further as the group's members are known to share,
        // or past the run (the empty suffix there sorts before all others).
        auto suite = [&](std::size_t i, std::uint32_t k) -> std::size_t {
            const Groupe& g = groupes[i];
            if (g.niveau == courses) return fins[i][k - g.a];
            return std::size_t(place(k)) + g.niveau;
        };
        demandes.effacer();
        debuts.effacer();
        for (std::size_t i = 0; i < groupes.size(); ++i) {
            debuts.mettre(groupes[i].a);
            for (std::uint32_t k = groupes[i].a; k < groupes[i].b; ++k) {
                const std::size_t p = suite(i, k);
                if (p < n_) demandes.mettre(p);
            }
        }
        ou.resize(demandes.compter());
        debuts.compter();
        en_parallele([&](unsigned t) {
            const auto [debut, fin] = part(t);
            for (std::size_t k = debut; k < fin; ++k) {
                const std::uint32_t p = place(k);
                if (demandes.lire(p)) ou[demandes.rang(p)] = static_cast<std::uint32_t>(k);
            }
        });
        // The rank of the suffix at p: its place in the array, or the
        // first place of the tied group that holds it, with the bytes that
        // group's members share; 0 for the empty suffix.
        auto rang = [&](std::size_t p, std::size_t& commun) -> std::uint64_t {
            commun = 0;
            if (p >= n_) return 0;
            const std::uint32_t k = ou[demandes.rang(p)];
            const std::size_t gi = debuts.rang(std::size_t(k) + 1);
            if (gi > 0 && k < groupes[gi - 1].b) {
                const Groupe& g = groupes[gi - 1];
                commun = g.niveau == courses ? r_.profondeur : g.niveau;
                return std::uint64_t(g.a) + 1;
            }
            return std::uint64_t(k) + 1;
        };
        std::atomic<std::size_t> suivant{0};
        std::vector<std::vector<Groupe>> restes(fils_);
        std::vector<std::vector<std::uint32_t>> a_ecrire(fils_);  // packed: each thread's groups in its order
        std::vector<std::vector<std::size_t>> pris(fils_);
        en_parallele([&](unsigned t) {
            struct Rangee {
                std::uint64_t avant, rang;  // what sorts first, then the rank
                std::uint32_t p, niveau;    // the bytes shared by those tied
                bool operator<(const Rangee& o) const { return avant != o.avant ? avant < o.avant : rang < o.rang; }
            };
            std::vector<Rangee> cles;
            for (std::size_t i0; (i0 = suivant.fetch_add(256)) < groupes.size();)
            for (std::size_t i = i0; i < std::min(i0 + 256, groupes.size()); ++i) {
                const Groupe g = groupes[i];
                pris[t].push_back(i);
                cles.clear();
                for (std::uint32_t k = g.a; k < g.b; ++k) {
                    const std::size_t q = suite(i, k);
                    const std::uint32_t p = place(k);
                    std::size_t commun;
                    Rangee x{0, rang(q, commun), p, 0};
                    const std::uint64_t avance = q - p;
                    if (g.niveau == courses) {
                        const bool montee = q < n_ && s_[q] > s_[p];
                        x.avant = montee ? (std::uint64_t(1) << 40) - avance : avance;
                    }
                    x.niveau = static_cast<std::uint32_t>(std::min<std::uint64_t>(avance + commun, n_));
                    cles.push_back(x);
                }
                std::sort(cles.begin(), cles.end());
                if (tasse_.o) {  // written below by one thread: packed entries share bytes
                    for (const Rangee& x : cles) a_ecrire[t].push_back(x.p);
                } else {
                    for (std::size_t k = 0; k < cles.size(); ++k) sa_[g.a + k] = cles[k].p;
                }
                for (std::size_t k = 0; k < cles.size();) {
                    std::size_t e = k + 1;
                    while (e < cles.size() && !(cles[k] < cles[e])) ++e;
                    if (e - k > 1)
                        restes[t].push_back(Groupe{g.a + std::uint32_t(k), g.a + std::uint32_t(e), cles[k].niveau});
                    k = e;
                }
            }
        });
        if (tasse_.o)
            for (unsigned f = 0; f < fils_; ++f) {
                std::size_t j = 0;
                for (std::size_t i : pris[f])
                    for (std::uint32_t k = groupes[i].a; k < groupes[i].b; ++k) tasse_.set(k, a_ecrire[f][j++]);
            }
        groupes.clear();
        for (auto& x : restes) groupes.insert(groupes.end(), x.begin(), x.end());
        std::sort(groupes.begin(), groupes.end(), par_debut);
        fins.assign(groupes.size(), {});
    }
    return !echec_;
}

// Memory that cannot be had, or a lock that fails, ends the sort.
template <class Sortie>
bool trier_ou_renoncer(const std::uint8_t* s, std::size_t n, Sortie sortie, const Reglages_tri& r)
{
    try {
        return Tri(s, n, r).trier(sortie);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

bool trier_en_parallele(const std::uint8_t* s, std::size_t n, std::uint32_t* sa, const Reglages_tri& r)
{
    return trier_ou_renoncer(s, n, sa, r);
}

void tasser_sur_place(std::uint8_t* zone, std::size_t n, unsigned bits)
{
    const unsigned fils = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    // A window of entries at a time, copied aside, then packed from the
    // copy: what a window's packed bytes cover was read before (theirs, or
    // an earlier window's), never what a later window still has to read.
    // A small window where memory is short.
    std::size_t fenetre = std::max<std::size_t>(std::size_t(1) << 15, n / 64 / 8 * 8);
    std::vector<std::uint32_t> tas;
    std::uint32_t pile[1024];
    std::uint32_t* copie = pile;
    try {
        tas.resize(std::min(fenetre, n));
        copie = tas.data();
    } catch (const std::bad_alloc&) {
        fenetre = 1024;
    }
    for (std::size_t w0 = 0; w0 < n; w0 += fenetre) {
        const std::size_t m = std::min(fenetre, n - w0);
        std::memcpy(copie, zone + w0 * 4, m * 4);
        empaqueter_sur(fils, copie, m, Tasse{zone, 0, bits}, w0);
    }
}

bool trier_en_parallele(const std::uint8_t* s, std::size_t n, Tasse sortie, const Reglages_tri& r)
{
    return trier_ou_renoncer(s, n, sortie, r);
}
