#include "tools/tessil/formats.hpp"

#include <array>
#include <utility>

namespace tessil {

namespace {

const Format formats[] = {
    {"1bpp", Rangement::bits, 1},         {"1bpp-row", Rangement::bit_rows, 1},
    {"nes", Rangement::nes, 2},           {"gb", Rangement::pairs, 2},
    {"snes4", Rangement::pairs, 4},       {"gba4", Rangement::low_first, 4},
    {"md4", Rangement::high_first, 4},    {"sms4", Rangement::row_planes, 4},
    {"8bpp", Rangement::bytes, 8},
};

// The eight pixels of a cell row, one a byte, the leftmost pixel in the low
// byte: the planar formats build and split them a whole plane at a time.
using Huit = std::uint64_t;

constexpr std::array<Huit, 256> faire_etalement()
{
    std::array<Huit, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b >> (7 - i) & 1) t[b] |= Huit{1} << (8 * i);
    return t;
}

// A plane byte (leftmost pixel in the most significant bit) as eight pixels of 0 or 1.
constexpr std::array<Huit, 256> spread = faire_etalement();

// Bit `k` of each of the eight pixels as a plane byte: the multiplication
// moves bit 8i to bit 63 - i, with no two products on the same bit.
inline unsigned char plane(Huit v, int k)
{
    return static_cast<unsigned char>((((v >> k) & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
}

inline Huit load(const unsigned char* px)
{
    Huit v = 0;
    for (int i = 0; i < 8; ++i) v |= Huit{px[i]} << (8 * i);
    return v;
}

inline void store(Huit v, unsigned char* px)
{
    for (int i = 0; i < 8; ++i) px[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The bytes of an 8x8 cell that hold plane `k` of row `r`, for the planar formats.
template <Rangement P>
constexpr int plan_a(int r, int k)
{
    return P == Rangement::nes ? 8 * k + r : P == Rangement::pairs ? 16 * (k >> 1) + 2 * r + (k & 1) : 4 * r + k;
}

// The planes of a cell row, written out for each plane.
template <Rangement P, std::size_t... K>
inline Huit joindre_plans(const unsigned char* cell, int r, std::index_sequence<K...>)
{
    return ((spread[cell[plan_a<P>(r, K)]] << K) | ...);
}

template <Rangement P, std::size_t... K>
inline void separer_plans(unsigned char* cell, int r, Huit v, std::index_sequence<K...>)
{
    ((cell[plan_a<P>(r, K)] = plane(v, K)), ...);
}

// One cell row of each format, made for its packing and depth so that the
// loops over the cells of a tile hold no choice.
template <Rangement P, int Bits>
inline Huit lire_rangee_cellule(const unsigned char* cell, int r)
{
    if constexpr (P == Rangement::bytes) {
        return load(cell + 8 * r);
    } else if constexpr (P == Rangement::low_first || P == Rangement::high_first) {
        constexpr int low = P == Rangement::low_first ? 0 : 4;
        Huit v = 0;
        for (int j = 0; j < 4; ++j) {
            const unsigned b = cell[4 * r + j];
            v |= Huit{(b >> low) & 15} << (16 * j) | Huit{(b >> (4 - low)) & 15} << (16 * j + 8);
        }
        return v;
    } else {
        return joindre_plans<P>(cell, r, std::make_index_sequence<Bits>());
    }
}

template <Rangement P, int Bits>
inline void ecrire_rangee_cellule(unsigned char* cell, int r, Huit v)
{
    if constexpr (P == Rangement::bytes) {
        store(v, cell + 8 * r);
    } else if constexpr (P == Rangement::low_first || P == Rangement::high_first) {
        constexpr int low = P == Rangement::low_first ? 0 : 4;
        for (int j = 0; j < 4; ++j) {
            const unsigned left = (v >> (16 * j)) & 15, right = (v >> (16 * j + 8)) & 15;
            cell[4 * r + j] = static_cast<unsigned char>(left << low | right << (4 - low));
        }
    } else {
        separer_plans<P>(cell, r, v, std::make_index_sequence<Bits>());
    }
}

template <Rangement P, int Bits>
void lire_cellules(const unsigned char* cell, int across, int r, unsigned char* px)
{
    for (int c = 0; c < across; ++c, cell += 8 * Bits) store(lire_rangee_cellule<P, Bits>(cell, r), px + 8 * c);
}

template <Rangement P, int Bits>
void ecrire_cellules(unsigned char* cell, int across, int r, const unsigned char* px)
{
    for (int c = 0; c < across; ++c, cell += 8 * Bits) ecrire_rangee_cellule<P, Bits>(cell, r, load(px + 8 * c));
}

// Eight pixels in the bytes of an image row of 4 or 8 bits a pixel, the
// leftmost pixel first (in the high half of its byte at 4 bits).
template <int Image>
inline void vers_image(Huit v, unsigned char* out)
{
    if constexpr (Image == 8) {
        store(v, out);
    } else {
        const Huit t = (v & 0x000F000F000F000Full) << 4 | (v >> 8 & 0x000F000F000F000Full);
        for (int j = 0; j < 4; ++j) out[j] = static_cast<unsigned char>(t >> (16 * j));
    }
}

template <int Image>
inline Huit depuis_image(const unsigned char* in)
{
    if constexpr (Image == 8) {
        return load(in);
    } else {
        Huit v = 0;
        for (int j = 0; j < 4; ++j) v |= (Huit{in[j]} >> 4) << (16 * j) | (Huit{in[j]} & 15) << (16 * j + 8);
        return v;
    }
}

// Cell row r of `n` tiles one after another (`step` bytes apart, from
// the cell row's first cell on), side by side in an image row.
template <Rangement P, int Bits, int Image>
void draw(const unsigned char* tile, std::int64_t n, std::int64_t step, int across, int r, unsigned char* out)
{
    for (std::int64_t i = 0; i < n; ++i, tile += step) {
        const unsigned char* cell = tile;
        for (int c = 0; c < across; ++c, cell += 8 * Bits, out += Image)
            vers_image<Image>(lire_rangee_cellule<P, Bits>(cell, r), out);
    }
}

// Back; stops at the first tile with a value beyond the format and returns
// how many were taken whole.
template <Rangement P, int Bits, int Image>
std::int64_t take(unsigned char* tile, std::int64_t n, std::int64_t step, int across, int r, const unsigned char* in)
{
    // Any value of the format's count or more has a bit of this set.
    constexpr Huit beyond = 0x0101010101010101ull * (0xFF & ~((1u << Bits) - 1));
    for (std::int64_t i = 0; i < n; ++i, tile += step) {
        unsigned char* cell = tile;
        for (int c = 0; c < across; ++c, cell += 8 * Bits, in += Image) {
            const Huit v = depuis_image<Image>(in);
            if (v & beyond) return i;
            ecrire_rangee_cellule<P, Bits>(cell, r, v);
        }
    }
    return n;
}

// The functions of a cell format, chosen once for a row: between a tile
// row and pixels one a byte, and straight to and from image rows of 4 and
// of 8 bits a pixel.
struct Fonctions_image {
    void (*draw)(const unsigned char*, std::int64_t, std::int64_t, int, int, unsigned char*);
    std::int64_t (*take)(unsigned char*, std::int64_t, std::int64_t, int, int, const unsigned char*);
};

struct Fonctions_cellules {
    void (*get)(const unsigned char*, int, int, unsigned char*);
    void (*put)(unsigned char*, int, int, const unsigned char*);
    Fonctions_image image[2];  // 4 bits a pixel, 8 bits a pixel
};

template <Rangement P, int Bits>
constexpr Fonctions_cellules fonctions_cellules{
    lire_cellules<P, Bits>, ecrire_cellules<P, Bits>, {{draw<P, Bits, 4>, take<P, Bits, 4>}, {draw<P, Bits, 8>, take<P, Bits, 8>}}};

const Fonctions_cellules& cellules_de(const Format& f)
{
    switch (f.packing) {
    case Rangement::nes: return fonctions_cellules<Rangement::nes, 2>;
    case Rangement::pairs: return f.bits == 2 ? fonctions_cellules<Rangement::pairs, 2> : fonctions_cellules<Rangement::pairs, 4>;
    case Rangement::row_planes: return fonctions_cellules<Rangement::row_planes, 4>;
    case Rangement::low_first: return fonctions_cellules<Rangement::low_first, 4>;
    case Rangement::high_first: return fonctions_cellules<Rangement::high_first, 4>;
    default: return fonctions_cellules<Rangement::bytes, 8>;
    }
}

const Fonctions_image& fonctions_image_de(const Format& f, int image_bits)
{
    return cellules_de(f).image[image_bits == 8];
}

// Where pixel 0 of row y starts, in bits from the start of a one-bit tile.
inline std::int64_t bit_de_rangee(const Forme& s, int y)
{
    return s.format->packing == Rangement::bits ? std::int64_t{y} * s.width
                                              : std::int64_t{y} * ((s.width + 7) / 8) * 8;
}

}  // namespace

const Format* trouver_format(const std::string& name)
{
    for (const Format& f : formats)
        if (name == f.name) return &f;
    return nullptr;
}

const Format& format_par_defaut()
{
    return formats[0];
}

bool faire_forme(const Format& f, std::int64_t width, std::int64_t height, Forme& s)
{
    const int step = f.cells() ? 8 : 1;
    for (std::int64_t side : {width, height})
        if (side < step || side > 256 || side % step != 0) return false;
    s.format = &f;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    if (f.packing == Rangement::bits)
        s.bytes = (width * height + 7) / 8;
    else if (f.packing == Rangement::bit_rows)
        s.bytes = (width + 7) / 8 * height;
    else
        s.bytes = width * height * f.bits / 8;
    return true;
}

void lire_rangee(const Forme& s, const unsigned char* tile, int y, unsigned char* px)
{
    const Format& f = *s.format;
    if (!f.cells()) {
        const std::int64_t at = bit_de_rangee(s, y);
        for (int x = 0; x < s.width; ++x) {
            const std::int64_t i = at + x;
            px[x] = (tile[i >> 3] >> (7 - (i & 7))) & 1;
        }
        return;
    }
    const int across = s.width / 8;
    cellules_de(f).get(tile + std::int64_t{y / 8} * across * 8 * f.bits, across, y % 8, px);
}

void ecrire_rangee(const Forme& s, unsigned char* tile, int y, const unsigned char* px)
{
    const Format& f = *s.format;
    if (!f.cells()) {
        const std::int64_t at = bit_de_rangee(s, y);
        for (int x = 0; x < s.width; ++x) {
            const std::int64_t i = at + x;
            const unsigned char mask = static_cast<unsigned char>(0x80 >> (i & 7));
            tile[i >> 3] = static_cast<unsigned char>(px[x] & 1 ? tile[i >> 3] | mask : tile[i >> 3] & ~mask);
        }
        return;
    }
    const int across = s.width / 8;
    cellules_de(f).put(tile + std::int64_t{y / 8} * across * 8 * f.bits, across, y % 8, px);
}

bool image_directe(const Forme& s, int image_bits)
{
    return s.format->cells() && (image_bits == 4 || image_bits == 8) && (image_bits == 8 || s.format->bits <= 4);
}

void dessiner_cellules(const Forme& s, const unsigned char* tiles, std::int64_t n, int y, int image_bits,
                unsigned char* out)
{
    const int across = s.width / 8;
    const std::int64_t row = std::int64_t{y / 8} * across * 8 * s.format->bits;
    fonctions_image_de(*s.format, image_bits).draw(tiles + row, n, s.bytes, across, y % 8, out);
}

std::int64_t prendre_cellules(const Forme& s, unsigned char* tiles, std::int64_t n, int y, int image_bits,
                        const unsigned char* in)
{
    const int across = s.width / 8;
    const std::int64_t row = std::int64_t{y / 8} * across * 8 * s.format->bits;
    return fonctions_image_de(*s.format, image_bits).take(tiles + row, n, s.bytes, across, y % 8, in);
}

}  // namespace tessil
