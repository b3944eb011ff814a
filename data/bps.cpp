#include "data/bps.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "data/bps_actions.hpp"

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

}  // namespace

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
