#pragma once
// The decoder's inner loops, shared by the decoding in one pass and the
// decoding of blocks on several threads. They write cells of a type T: bytes,
// or 16-bit cells where 256 + h stands for byte h of a history not known yet.
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "tools/sompak/codec.hpp"

namespace sompak {

constexpr std::size_t historique = taille_anneau;    // output kept before the block being made
constexpr std::size_t flux_groupe = 17;      // stream bytes of one group, at most (13 really)
constexpr std::size_t donnees_groupe = 8 * copie_max;
constexpr std::size_t bloc_flux = 64 * 1024;
constexpr std::size_t bloc_donnees = 1024 * 1024;

// The next eight literals' stream bytes at `to` (the items after them
// write over the ones that are not literals).
inline void poser_huit(std::uint8_t* to, const std::uint8_t* from) { std::memcpy(to, from, 8); }
inline void poser_huit(std::uint16_t* to, const std::uint8_t* from)
{
#ifdef __SSE2__
    const __m128i octets = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(octets, _mm_setzero_si128()));
#else
    for (int k = 0; k < 8; ++k) to[k] = from[k];
#endif
}

// A copy from the byte just before: 17 times that byte.
inline void remplir(std::uint8_t* to, std::uint8_t value) { std::memset(to, value, copie_max); }
inline void remplir(std::uint16_t* to, std::uint16_t value)
{
    const std::uint64_t quatre = value * 0x0001000100010001u;
    for (int k = 0; k < 16; k += 4) std::memcpy(to + k, &quatre, 8);
    to[16] = value;
}

// Writes the `length` bytes of a copy from ring position s at out[o] on.
// Ring position s was written `back` bytes ago, 1 to 256; the history
// before the first byte made holds the ring's first zeros. Up to 17 bytes
// are written whatever the length (the output has room past its end), the
// ones past it rewritten by what follows.
template <class T>
inline void recopier(T* out, std::size_t o, unsigned s, std::size_t length, unsigned decalage)
{
    const std::size_t back = ((decalage + o - s - 1) & 0xFF) + 1;
    T* to = out + o;
    const T* from = to - back;
    // Far sources first, the most common: one way for every length. Nearer
    // ones are read eight bytes at a time, each after the ones it repeats.
    if (back >= 16) {
        std::memcpy(to, from, 16 * sizeof(T));
        to[16] = from[16];
    } else if (back >= 8) {
        std::memcpy(to, from, 8 * sizeof(T));
        if (length > 8) {
            std::memcpy(to + 8, from + 8, 8 * sizeof(T));
            to[16] = from[16];
        }
    } else if (back == 1) {
        remplir(to, from[0]);
    } else {
        for (std::size_t k = 0; k < length; ++k) to[k] = from[k];
    }
}

// One copy item, from its source byte at in[i]: its length is the high
// half of a new length byte, whose low half waits in `en_attente` for the
// next copy, or that low half.
template <class T>
inline void copier(const std::uint8_t* in, std::size_t& i, T* out, std::size_t& o, unsigned decalage,
                   int& en_attente)
{
    const unsigned s = in[i++];
    std::size_t length;
    if (en_attente < 0) {
        const unsigned lengths = in[i++];
        length = std::size_t(lengths >> 4) + copie_min;
        en_attente = int(lengths & 0x0F);
    } else {
        length = std::size_t(en_attente) + copie_min;
        en_attente = -1;
    }
    recopier(out, o, s, length, decalage);
    o += length;
}

// Decodes one group from in[i], into out[o] on, until `limit`. `checked`:
// the stream may end inside the group; false when it does.
template <bool checked, class T>
inline bool decoder_groupe(const std::uint8_t* in, std::size_t& i, std::size_t end, T* out,
                        std::size_t& o, std::size_t limit, unsigned decalage, int& en_attente)
{
    if (checked && i >= end) return false;
    unsigned control = in[i++];
    for (int item = 0; item < 8 && o < limit; ++item, control <<= 1) {
        if (checked && i >= end) return false;
        if (control & 0x80) {
            out[o++] = in[i++];
            continue;
        }
        if (checked && en_attente < 0 && i + 1 >= end) return false;
        copier(in, i, out, o, decalage, en_attente);
    }
    return true;
}

// Group after group while the stream at hand and the room allow (each
// group begins with end - i >= 17 and o <= stop): no checks, and the
// literals before each copy moved at once, for the control bits follow no
// pattern a branch could guess. Literals move more bytes than they stand
// for (the stream and the data have room past their ends); the next item
// writes over them. Whether a length byte is open is told by where the
// code stands (the two halves below) rather than by a test at each copy,
// which would follow the literals' lack of pattern.
template <class T>
inline void decoder_groupes(const std::uint8_t* in, std::size_t& i_, std::size_t end, T* out,
                            std::size_t& o_, std::size_t stop, unsigned decalage, int& en_attente)
{
    std::size_t i = i_, o = o_;
    std::uint32_t bits = 0;  // the group's items left, first at the top
    int left = 0;
    unsigned basse = 0;      // the open length byte's low half
    // The literals up to the next copy, or to the end of the group.
    auto litteraux = [&] {
        const int n = __builtin_clz(~bits);  // at most `left`: zeros follow them
        poser_huit(out + o, in + i);
        i += std::size_t(n);
        o += std::size_t(n);
        left -= n;
        if (left == 0) return false;
        bits <<= n + 1;
        --left;  // the copy's
        return true;
    };
    // The next group's control byte, when the stream and the room allow
    // one; groups of eight literals, as packed data is, are made at once.
    auto groupe = [&] {
        for (;;) {
            if (end - i < flux_groupe || o > stop) return false;
            if (in[i] != 0xFF) break;
            poser_huit(out + o, in + i + 1);
            i += 9;
            o += 8;
        }
        bits = std::uint32_t(in[i++]) << 24;
        left = 8;
        return true;
    };
    if (en_attente >= 0) {
        basse = unsigned(en_attente);
        goto items_b;
    }
items_a:  // no length byte open
    if (left == 0 && !groupe()) goto fin_a;
    if (!litteraux()) goto items_a;
    {
        const unsigned s = in[i], lengths = in[i + 1];
        i += 2;
        const std::size_t length = std::size_t(lengths >> 4) + copie_min;
        basse = lengths & 0x0F;
        recopier(out, o, s, length, decalage);
        o += length;
    }
items_b:  // the low half of a length byte waiting
    if (left == 0 && !groupe()) goto fin_b;
    if (!litteraux()) goto items_b;
    {
        const unsigned s = in[i++];
        const std::size_t length = std::size_t(basse) + copie_min;
        recopier(out, o, s, length, decalage);
        o += length;
    }
    goto items_a;
fin_a:
    en_attente = -1;
    i_ = i;
    o_ = o;
    return;
fin_b:
    en_attente = int(basse);
    i_ = i;
    o_ = o;
}

// Decodes from in[i] into out[o] on until `limit`, the stream ending at
// `end` (with room past it): group after group where nothing can run out,
// then one at a time with checks. False when the stream runs out.
template <class T>
inline bool decoder_jusqua(const std::uint8_t* in, std::size_t& i, std::size_t end, T* out, std::size_t& o,
                           std::size_t limit, unsigned decalage, int& en_attente)
{
    while (o < limit) {
        if (end - i >= flux_groupe && limit - o >= donnees_groupe) {
            const std::size_t avant = o;
            decoder_groupes(in, i, end, out, o, limit - donnees_groupe, decalage, en_attente);
            if (o != avant) continue;
        }
        if (end - i >= flux_groupe)
            decoder_groupe<false>(in, i, end, out, o, limit, decalage, en_attente);
        else if (!decoder_groupe<true>(in, i, end, out, o, limit, decalage, en_attente))
            return false;
    }
    return true;
}

}  // namespace sompak
