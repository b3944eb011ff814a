#include "data/bps.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <divsufsort.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "data/commun.hpp"

// ---- CRC-32 ----

namespace {

// Eight tables, for eight bytes a step ("slicing by 8").
struct Tables_crc {
    std::uint32_t t[8][256];
    Tables_crc()
    {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};

const Tables_crc tables_crc;

// Table by table, eight bytes a step; c is the register (the CRC inverted).
std::uint32_t crc_tables(const std::uint8_t* d, std::size_t n, std::uint32_t c)
{
    const auto& t = tables_crc.t;
    while (n >= 8) {
        const std::uint32_t a = c ^ (std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8 | std::uint32_t(d[2]) << 16 |
                                     std::uint32_t(d[3]) << 24);
        c = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][d[4]] ^
            t[2][d[5]] ^ t[1][d[6]] ^ t[0][d[7]];
        d += 8;
        n -= 8;
    }
    while (n-- > 0) c = (c >> 8) ^ t[0][(c ^ *d++) & 0xFF];
    return c;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CRC_PAR_PCLMUL 1
// Carry-less multiplication folds 64 bytes a step, four 128-bit lanes at a
// time, then one lane, then a Barrett reduction to 32 bits: several times the
// speed of the tables, for the source and the target checked on each patch.
// n is a multiple of 16, at least 64; c is the register.
__attribute__((target("pclmul,sse4.1"))) inline __m128i charger(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x folded over 128 bits by the constants k, added to y.
__attribute__((target("pclmul,sse4.1"))) inline __m128i plier(__m128i x, __m128i k, __m128i y)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), y);
}

__attribute__((target("pclmul,sse4.1"))) std::uint32_t crc_pclmul(const std::uint8_t* d, std::size_t n,
                                                                     std::uint32_t c)
{
    alignas(16) static const std::uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641};
    __m128i x1 = _mm_xor_si128(charger(d), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x2 = charger(d + 16), x3 = charger(d + 32), x4 = charger(d + 48);
    d += 64;
    n -= 64;
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    while (n >= 64) {
        x1 = plier(x1, k, charger(d));
        x2 = plier(x2, k, charger(d + 16));
        x3 = plier(x3, k, charger(d + 32));
        x4 = plier(x4, k, charger(d + 48));
        d += 64;
        n -= 64;
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = plier(x1, k, x2);
    x1 = plier(x1, k, x3);
    x1 = plier(x1, k, x4);
    while (n >= 16) {
        x1 = plier(x1, k, charger(d));
        d += 16;
        n -= 16;
    }
    // 128 bits to 64.
    const __m128i masque = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, masque), k, 0x00), x2);
    // Barrett reduction.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, masque), k, 0x10), masque);
    x2 = _mm_clmulepi64_si128(x2, k, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

const bool pclmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif

}  // namespace

std::uint32_t crc32(const std::uint8_t* d, std::size_t n, std::uint32_t crc)
{
    std::uint32_t c = ~crc;
#ifdef CRC_PAR_PCLMUL
    if (pclmul && n >= 64) {
        const std::size_t bloc = n & ~std::size_t(15);
        c = crc_pclmul(d, bloc, c);
        d += bloc;
        n -= bloc;
    }
#endif
    return ~crc_tables(d, n, c);
}

namespace {

enum Action { source_read = 0, target_read = 1, source_copy = 2, target_copy = 3 };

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

std::uint32_t lire_crc(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Reads a number between p and fin; false when it runs past fin or beyond
// 63 bits (nine bytes), which no size of ours comes near.
bool lire_nombre(const std::uint8_t*& p, const std::uint8_t* fin, std::uint64_t& v)
{
    std::uint64_t d = 0, s = 1;
    for (int k = 0;; ++k) {
        if (p == fin || k == 9) return false;
        const std::uint8_t b = *p++;
        d += (b & 0x7F) * s;
        if (b & 0x80) break;
        s <<= 7;
        d += s;
    }
    v = d;
    return true;
}

// The code of a cursor's move: |delta| << 1, with the sign in the low bit.
std::uint64_t code_delta(std::size_t depuis, std::size_t vers)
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

}  // namespace

std::vector<std::uint8_t> encoder_bps(const std::uint8_t* source, std::size_t ns, const std::uint8_t* cible,
                                      std::size_t nc)
{
    return Encodeur(source, ns, cible, nc).encoder();
}

// ---- Applying ----

Application_bps verifier_bps(const std::vector<std::uint8_t>& patch, const std::uint8_t* fichier, std::size_t n)
{
    Application_bps r;
    const std::size_t np = patch.size();
    // "BPS1", three numbers of a byte at least, the three CRCs.
    if (np < 4 + 3 + 12 || std::memcmp(patch.data(), "BPS1", 4) != 0) return r;
    if (crc32(patch.data(), np - 4) != lire_crc(patch.data() + np - 4)) return r;

    const std::uint8_t* p = patch.data() + 4;
    const std::uint8_t* const fin = patch.data() + np - 12;
    std::uint64_t ns = 0, nt = 0, nm = 0;
    constexpr std::uint64_t limite = std::numeric_limits<std::int32_t>::max();
    if (!lire_nombre(p, fin, ns) || !lire_nombre(p, fin, nt) || !lire_nombre(p, fin, nm)) return r;
    if (ns > limite || nt > limite || nm > static_cast<std::uint64_t>(fin - p)) return r;
    p += nm;

    const std::uint32_t crc_source = lire_crc(fin);
    const std::uint32_t crc_fichier = crc32(fichier, n);
    if (n != ns || crc_fichier != crc_source) {
        r.issue = Application_bps::mauvaise_source;
        r.taille = n;
        r.taille_attendue = ns;
        r.crc = crc_fichier;
        r.crc_attendu = crc_source;
        return r;
    }
    r.issue = Application_bps::reussie;
    r.taille_cible = static_cast<std::size_t>(nt);
    r.actions = static_cast<std::size_t>(p - patch.data());
    return r;
}

void executer_bps(Application_bps& a, const std::vector<std::uint8_t>& patch, const std::uint8_t* fichier,
                  std::size_t ns, Cible_bps& cible)
{
    a.issue = Application_bps::incorrecte;
    const std::uint8_t* p = patch.data() + a.actions;
    const std::uint8_t* const fin = patch.data() + patch.size() - 12;
    const std::size_t nt = a.taille_cible;
    std::size_t pos = 0, source_rel = 0, cible_rel = 0;
    while (pos < nt) {
        std::uint64_t action = 0;
        if (!lire_nombre(p, fin, action)) return;
        const std::uint64_t longueur = (action >> 2) + 1;
        if (longueur > nt - pos) return;
        const std::size_t l = static_cast<std::size_t>(longueur);
        switch (action & 3) {
        case source_read:
            if (pos + l > ns) return;
            cible.ajouter(fichier + pos, l);
            break;
        case target_read:
            if (l > static_cast<std::size_t>(fin - p)) return;
            cible.ajouter(p, l);
            p += l;
            break;
        default: {
            std::uint64_t code = 0;
            if (!lire_nombre(p, fin, code)) return;
            // A move of 62 bits at most: the cursor stays far from overflow.
            const std::uint64_t d = code >> 1;
            std::size_t& rel = (action & 3) == source_copy ? source_rel : cible_rel;
            // Where the bytes may come from: the source, or the target up to
            // the byte being written.
            const std::size_t borne = (action & 3) == source_copy ? ns : pos;
            if (code & 1) {
                if (d > rel) return;
                rel -= static_cast<std::size_t>(d);
            } else {
                if (d > borne - std::min<std::size_t>(rel, borne)) return;
                rel += static_cast<std::size_t>(d);
            }
            if ((action & 3) == source_copy) {
                if (rel > ns || l > ns - rel) return;
                cible.ajouter(fichier + rel, l);
            } else {
                if (rel >= pos) return;
                cible.recopier(rel, l);
            }
            rel += l;
            break;
        }
        }
        pos += l;
    }
    if (p != fin) return;

    const std::uint32_t crc_resultat = cible.crc(), crc_cible = lire_crc(fin + 4);
    if (crc_resultat != crc_cible) {
        a.issue = Application_bps::mauvais_resultat;
        a.crc = crc_resultat;
        a.crc_attendu = crc_cible;
        return;
    }
    a.issue = Application_bps::reussie;
}

namespace {

// The target whole in memory.
class Cible_memoire : public Cible_bps {
public:
    explicit Cible_memoire(std::vector<std::uint8_t>& t) : t_(t) {}

    void ajouter(const std::uint8_t* d, std::size_t n) override
    {
        std::memcpy(t_.data() + pos_, d, n);
        pos_ += n;
    }

    void recopier(std::size_t depuis, std::size_t n) override
    {
        std::uint8_t* const out = t_.data();
        // Blocks no longer than the distance never overlap.
        const std::size_t ecart = pos_ - depuis;
        if (ecart == 1) {
            std::memset(out + pos_, out[depuis], n);
        } else {
            for (std::size_t k = 0; k < n; k += ecart)
                std::memcpy(out + pos_ + k, out + depuis + k, std::min(ecart, n - k));
        }
        pos_ += n;
    }

    std::uint32_t crc() override { return crc32(t_.data(), pos_); }

private:
    std::vector<std::uint8_t>& t_;
    std::size_t pos_ = 0;
};

// A target that only follows the actions' lengths and places: a patch
// whose actions do not hold together is refused before the target it
// declares, up to 2 GiB, is allocated.
class Cible_mesure : public Cible_bps {
public:
    void ajouter(const std::uint8_t*, std::size_t) override {}
    void recopier(std::size_t, std::size_t) override {}
    std::uint32_t crc() override { return 0; }
};

}  // namespace

Application_bps appliquer_bps(const std::vector<std::uint8_t>& patch, const std::uint8_t* fichier, std::size_t n)
{
    Application_bps a = verifier_bps(patch, fichier, n);
    if (a.issue != Application_bps::reussie) return a;
    {
        Application_bps essai = a;
        Cible_mesure mesure;
        executer_bps(essai, patch, fichier, n, mesure);
        if (essai.issue == Application_bps::incorrecte) return essai;
    }
    std::vector<std::uint8_t> t(a.taille_cible);
    Cible_memoire cible(t);
    executer_bps(a, patch, fichier, n, cible);
    if (a.issue == Application_bps::reussie) a.resultat = std::move(t);
    return a;
}
