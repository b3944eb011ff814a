// The sort by induction: the suffixes are of type S (smaller than the next
// one) or L (larger); the leftmost S of each run (LMS) are sorted first, by
// a sort of the shorter string of their names when their substrings do not
// tell them apart, and every other suffix is then put in its place from
// them, in two passes over the array. An empty place holds 0: suffix 0 has
// nothing before it to put in place, so the passes need not tell it from
// an empty place.
#include "data/suffixes.hpp"
#include "data/tri_parallele.hpp"

#include <algorithm>
#include <new>

#include <divsufsort.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Below this, libdivsufsort alone.
constexpr std::size_t tri_parallele_min = std::size_t(1) << 20;

// Asks for the cache line of p. The compiler drops some of the requests
// written with its built-in (those of these passes, whose address it sees
// read nowhere): these it must keep.
inline void demander_octet(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

struct Octets {
    const std::uint8_t* s;
    std::size_t get(std::size_t i) const { return s[i]; }
    const void* adresse(std::size_t i) const { return s + i; }
};

// The type of each position, S as a bit set; the last one is L (the end of
// the string, smaller than everything, follows it).
class Genres {
public:
    Genres() = default;
    template <class T>
    Genres(const T& t, std::size_t n) : b_((n + 63) / 64)
    {
        if (n == 0) return;
        bool s = false;
        std::size_t suivant = t.get(n - 1);
        for (std::size_t i = n - 1; i-- > 0;) {
            const std::size_t c = t.get(i);
            s = c < suivant || (c == suivant && s);
            if (s) b_[i >> 6] |= std::uint64_t(1) << (i & 63);
            suivant = c;
        }
    }
    bool s(std::size_t i) const { return (b_[i >> 6] >> (i & 63)) & 1; }
    const void* adresse(std::size_t i) const { return &b_[i >> 6]; }
    bool lms(std::size_t i) const { return i > 0 && s(i) && !s(i - 1); }

private:
    Zone<std::uint64_t> b_;  // read at random places: in huge pages
};

// A set of positions, one bit each.
// The work's arrays are taken from the system, not from the allocator: a
// large block it gives back would raise its threshold for taking blocks
// from the system, and the encoder's next blocks, kept by the allocator
// once freed, would stay in memory.
using Bits = Zone<std::uint64_t>;
inline bool lire_bit(const Bits& b, std::size_t i) { return (b[i >> 6] >> (i & 63)) & 1; }

// Where each letter's part of the array starts or ends: in the free part of
// the array when it is large enough, else of their own. The letters of a
// shorter string of names are the places of their parts' starts, marked in
// `debuts`: a part then starts at its letter and ends at the next one.
class Seaux {
public:
    Seaux(std::size_t k, Tasse libre, std::size_t n_libre, const Bits* debuts) : k_(k), debuts_(debuts)
    {
        if (k <= n_libre) {
            p_ = libre;
            tasse_ = true;
        } else {
            v_ = Zone<std::uint32_t>(k);
        }
    }
    std::size_t get(std::size_t c) const { return tasse_ ? p_.get(c) : v_[c]; }
    const void* adresse(std::size_t c) const { return tasse_ ? p_.adresse(c) : &v_[c]; }
    void set(std::size_t c, std::size_t x)
    {
        if (tasse_)
            p_.set(c, x);
        else
            v_[c] = static_cast<std::uint32_t>(x);
    }

    template <class T>
    void compter(const T& t, std::size_t n, bool fins)
    {
        if (debuts_) {
            for (std::size_t c = k_, suivant = k_; c-- > 0;) {
                set(c, fins ? suivant : c);
                if (lire_bit(*debuts_, c)) suivant = c;
            }
            return;
        }
        for (std::size_t c = 0; c < k_; ++c) set(c, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t c = t.get(i);
            set(c, get(c) + 1);
        }
        std::size_t somme = 0;
        for (std::size_t c = 0; c < k_; ++c) {
            const std::size_t x = get(c);
            somme += x;
            set(c, fins ? somme : somme - x);
        }
    }

private:
    std::size_t k_;
    const Bits* debuts_;
    Tasse p_;
    bool tasse_ = false;
    Zone<std::uint32_t> v_;
};

// From the LMS suffixes in place at the ends of their letters' parts, the
// L suffixes from the left, then the S suffixes from the right.
template <class T>
void induire(const T& t, std::size_t n, Tasse sa, const Genres& g, Seaux& b)
{
    b.compter(t, n, false);
    auto mettre = [&](std::size_t j, bool en_tete) {
        const std::size_t c = t.get(j);
        const std::size_t p = en_tete ? b.get(c) : b.get(c) - 1;
        sa.set(p, j);
        b.set(c, en_tete ? p + 1 : p);
    };
    // What a step reads at random is asked for some steps ahead (the
    // entries there are mostly in place already): the letter and the type
    // before the suffix, then the end of that letter's part.
    constexpr std::size_t loin = 32, pres = 16, proche = 6;
    auto avant = [&](std::size_t i) {
        const std::size_t j = sa.get(i);
        return j - (j > 0);
    };
    auto demander = [&](std::size_t i) {
        const std::size_t j = avant(i);
        demander_octet(t.adresse(j));
        demander_octet(g.adresse(j));
    };
    auto demander_part = [&](std::size_t i) { demander_octet(b.adresse(t.get(avant(i)))); };
    auto demander_place = [&](std::size_t i) { demander_octet(sa.adresse(b.get(t.get(avant(i))))); };
    mettre(n - 1, true);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + loin < n) demander(i + loin);
        if (i + pres < n) demander_part(i + pres);
        if (i + proche < n) demander_place(i + proche);
        const std::size_t j = sa.get(i);
        if (j > 0 && !g.s(j - 1)) mettre(j - 1, true);
    }
    b.compter(t, n, true);
    for (std::size_t i = n; i-- > 0;) {
        if (i >= loin) demander(i - loin);
        if (i >= pres) demander_part(i - pres);
        if (i >= proche) demander_place(i - proche);
        const std::size_t j = sa.get(i);
        if (j > 0 && g.s(j - 1)) mettre(j - 1, false);
    }
}

// Whether the LMS substrings at a and b (up to the next LMS, included) differ.
template <class T>
bool differents(const T& t, const Genres& g, std::size_t n, std::size_t a, std::size_t b)
{
    for (std::size_t d = 0;; ++d) {
        if (a + d == n || b + d == n) return true;
        if (t.get(a + d) != t.get(b + d) || g.s(a + d) != g.s(b + d)) return true;
        if (d > 0 && g.lms(a + d)) return false;
    }
}

// The suffixes of t (n letters below k) sorted into sa[0, n); buckets go in
// `libre` (n_libre entries) when they fit; `debuts`, when given, marks the
// letters (see Seaux).
template <class T>
void trier(const T& t, std::size_t n, std::size_t k, Tasse sa, Tasse libre, std::size_t n_libre, const Bits* debuts)
{
    if (n == 0) return;
    for (std::size_t i = 0; i < n; ++i) sa.set(i, 0);
    if (n == 1) return;
    Genres g(t, n);
    Seaux b(k, libre, n_libre, debuts);

    // The LMS substrings sorted, then named by the place of the first of
    // their equals in that order.
    b.compter(t, n, true);
    for (std::size_t i = 1; i < n; ++i) {
        if (!g.lms(i)) continue;
        const std::size_t c = t.get(i), p = b.get(c) - 1;
        sa.set(p, i);
        b.set(c, p);
    }
    induire(t, n, sa, g, b);
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 32 < n) __builtin_prefetch(g.adresse(sa.get(i + 32)));
        const std::size_t j = sa.get(i);
        if (g.lms(j)) sa.set(m++, j);
    }
    // No two LMS are neighbours: m <= n / 2, and their halves differ.
    for (std::size_t i = m; i < n; ++i) sa.set(i, 0);
    Bits premiers((m + 63) / 64);
    std::size_t noms = 0, avant = n, nom = 0;
    for (std::size_t i = 0; i < m; ++i) {
        if (i + 16 < m) {
            const std::size_t q = sa.get(i + 16);
            __builtin_prefetch(t.adresse(q));
            __builtin_prefetch(g.adresse(q));
        }
        const std::size_t p = sa.get(i);
        if (avant == n || differents(t, g, n, p, avant)) {
            ++noms;
            nom = i;
            premiers[i >> 6] |= std::uint64_t(1) << (i & 63);
            avant = p;
        }
        sa.set(m + p / 2, nom + 1);
    }
    // The names in the order of the positions, at the end of the array.
    for (std::size_t i = n, j = n; i-- > m;) {
        const std::size_t x = sa.get(i);
        if (x != 0) sa.set(--j, x - 1);
    }
    Tasse t1 = sa.depuis(n - m);
    // The types are read again from t after the shorter sort, whose own
    // memory they leave free meanwhile.
    if (noms < m) g = Genres();
    if (noms == m) {
        for (std::size_t i = 0; i < m; ++i) sa.set(t1.get(i), i);
    } else if (n - 2 * m >= m) {
        trier(t1, m, m, sa, sa.depuis(m), n - 2 * m, &premiers);
    } else {
        // No room for a part's end by place: the names become their ranks.
        Zone<std::uint32_t> rang(premiers.size() + 1);
        for (std::size_t w = 0; w < premiers.size(); ++w)
            rang[w + 1] = rang[w] + static_cast<std::uint32_t>(__builtin_popcountll(premiers[w]));
        for (std::size_t i = 0; i < m; ++i) {
            const std::size_t x = t1.get(i), bas = premiers[x >> 6] & ((std::uint64_t(2) << (x & 63)) - 1);
            t1.set(i, rang[x >> 6] + static_cast<std::size_t>(__builtin_popcountll(bas)) - 1);
        }
        trier(t1, m, noms, sa, sa.depuis(m), n - 2 * m, nullptr);
    }
    premiers = Bits();
    if (noms < m) g = Genres(t, n);

    // The LMS suffixes in their order, at the ends of their parts, and the
    // others from them.
    for (std::size_t i = 1, r = 0; i < n; ++i)
        if (g.lms(i)) t1.set(r++, i);
    for (std::size_t i = 0; i < m; ++i) {
        if (i + 32 < m) __builtin_prefetch(t1.adresse(sa.get(i + 32)));
        sa.set(i, t1.get(sa.get(i)));
    }
    for (std::size_t i = m; i < n; ++i) sa.set(i, 0);
    b.compter(t, n, true);
    for (std::size_t i = m; i-- > 0;) {
        if (i >= 32) __builtin_prefetch(t.adresse(sa.get(i - 32)));
        const std::size_t j = sa.get(i);
        sa.set(i, 0);
        const std::size_t c = t.get(j), p = b.get(c) - 1;
        sa.set(p, j);
        b.set(c, p);
    }
    induire(t, n, sa, g, b);
}

}  // namespace

bool trier_suffixes(const std::uint8_t* s, std::size_t n, std::uint8_t* sortie, unsigned bits)
{
    try {
        trier(Octets{s}, n, 256, Tasse{sortie, 0, bits}, Tasse{}, 0, nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Suffixes::trier(const std::uint8_t* s, std::size_t n)
{
    bits_ = 1;
    while ((std::size_t(1) << bits_) < n) ++bits_;
    masque_ = (std::uint64_t(1) << bits_) - 1;
    if (n <= source_tassee_min) {
        if (!trier_court(s, n)) return false;
    } else {
        // Packed as they are sorted: on several cores a part of the array
        // at a time where the file is not mostly repeats, else by induction
        // on one core, each into a zone of zeros of its own.
        bool fait = false;
        try {
            zone_ = Zone<std::uint8_t>(taille_tassee(n, bits_));
            fait = trier_en_parallele(s, n, Tasse{zone_.data(), 0, bits_});
            if (!fait) {
                zone_ = Zone<std::uint8_t>();
                zone_ = Zone<std::uint8_t>(taille_tassee(n, bits_));
                fait = trier_suffixes(s, n, zone_.data(), bits_);
            }
        } catch (const std::bad_alloc&) {
        }
        if (!fait) {
            zone_ = Zone<std::uint8_t>();
            return false;
        }
    }
    n_ = n;
    return true;
}

bool Suffixes::trier_court(const std::uint8_t* s, std::size_t n)
{
    // Packed, the entries leave room for the reads of eight bytes past the
    // last one. No more than the array itself: with huge pages, one entry
    // more would cost a page of 2 MiB.
    try {
        zone_ = Zone<std::uint8_t>(std::max<std::size_t>(n, 8) * sizeof(saidx_t));
    } catch (const std::bad_alloc&) {
        return false;
    }
    saidx_t* const sa = reinterpret_cast<saidx_t*>(zone_.data());
    // On several cores where the file is not mostly repeats; libdivsufsort
    // otherwise, and for small files, where threads would not pay.
    const bool fait = n >= tri_parallele_min && trier_en_parallele(s, n, reinterpret_cast<std::uint32_t*>(sa));
    if (!fait && divsufsort(s, sa, static_cast<saidx_t>(n)) != 0) {
        zone_ = Zone<std::uint8_t>();
        return false;
    }
    std::uint8_t* const o = zone_.data();
    tasser_sur_place(o, n, bits_);
    const std::size_t w = (n * bits_ + 7) / 8;
    std::memset(o + w, 0, 8);
    // The rest of the array's memory is given back.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t debut = (w + 8 + page - 1) / page * page, fin = zone_.size() / page * page;
    if (debut < fin) ::madvise(o + debut, fin - debut, MADV_DONTNEED);
    return true;
}
