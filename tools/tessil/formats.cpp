#include "tools/tessil/formats.hpp"

#include <array>
#include <utility>

namespace tessil {

namespace {

const Format formats[] = {
    {"1bpp", Packing::bits, 1},         {"1bpp-row", Packing::bit_rows, 1},
    {"nes", Packing::nes, 2},           {"gb", Packing::pairs, 2},
    {"snes4", Packing::pairs, 4},       {"gba4", Packing::low_first, 4},
    {"md4", Packing::high_first, 4},    {"sms4", Packing::row_planes, 4},
    {"8bpp", Packing::bytes, 8},
};

// The eight pixels of a cell row, one a byte, the leftmost pixel in the low
// byte: the planar formats build and split them a whole plane at a time.
using Eight = std::uint64_t;

constexpr std::array<Eight, 256> make_spread()
{
    std::array<Eight, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b >> (7 - i) & 1) t[b] |= Eight{1} << (8 * i);
    return t;
}

// A plane byte (leftmost pixel in the most significant bit) as eight pixels of 0 or 1.
constexpr std::array<Eight, 256> spread = make_spread();

// Bit `k` of each of the eight pixels as a plane byte: the multiplication
// moves bit 8i to bit 63 - i, with no two products on the same bit.
inline unsigned char plane(Eight v, int k)
{
    return static_cast<unsigned char>((((v >> k) & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
}

inline Eight load(const unsigned char* px)
{
    Eight v = 0;
    for (int i = 0; i < 8; ++i) v |= Eight{px[i]} << (8 * i);
    return v;
}

inline void store(Eight v, unsigned char* px)
{
    for (int i = 0; i < 8; ++i) px[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The bytes of an 8x8 cell that hold plane `k` of row `r`, for the planar formats.
template <Packing P>
constexpr int plane_at(int r, int k)
{
    return P == Packing::nes ? 8 * k + r : P == Packing::pairs ? 16 * (k >> 1) + 2 * r + (k & 1) : 4 * r + k;
}

// The planes of a cell row, written out for each plane.
template <Packing P, std::size_t... K>
inline Eight join_planes(const unsigned char* cell, int r, std::index_sequence<K...>)
{
    return ((spread[cell[plane_at<P>(r, K)]] << K) | ...);
}

template <Packing P, std::size_t... K>
inline void split_planes(unsigned char* cell, int r, Eight v, std::index_sequence<K...>)
{
    ((cell[plane_at<P>(r, K)] = plane(v, K)), ...);
}

// One cell row of each format, made for its packing and depth so that the
// loops over the cells of a tile hold no choice.
template <Packing P, int Bits>
inline Eight get_cell_row(const unsigned char* cell, int r)
{
    if constexpr (P == Packing::bytes) {
        return load(cell + 8 * r);
    } else if constexpr (P == Packing::low_first || P == Packing::high_first) {
        constexpr int low = P == Packing::low_first ? 0 : 4;
        Eight v = 0;
        for (int j = 0; j < 4; ++j) {
            const unsigned b = cell[4 * r + j];
            v |= Eight{(b >> low) & 15} << (16 * j) | Eight{(b >> (4 - low)) & 15} << (16 * j + 8);
        }
        return v;
    } else {
        return join_planes<P>(cell, r, std::make_index_sequence<Bits>());
    }
}

template <Packing P, int Bits>
inline void put_cell_row(unsigned char* cell, int r, Eight v)
{
    if constexpr (P == Packing::bytes) {
        store(v, cell + 8 * r);
    } else if constexpr (P == Packing::low_first || P == Packing::high_first) {
        constexpr int low = P == Packing::low_first ? 0 : 4;
        for (int j = 0; j < 4; ++j) {
            const unsigned left = (v >> (16 * j)) & 15, right = (v >> (16 * j + 8)) & 15;
            cell[4 * r + j] = static_cast<unsigned char>(left << low | right << (4 - low));
        }
    } else {
        split_planes<P>(cell, r, v, std::make_index_sequence<Bits>());
    }
}

template <Packing P, int Bits>
void get_cells(const unsigned char* cell, int across, int r, unsigned char* px)
{
    for (int c = 0; c < across; ++c, cell += 8 * Bits) store(get_cell_row<P, Bits>(cell, r), px + 8 * c);
}

template <Packing P, int Bits>
void put_cells(unsigned char* cell, int across, int r, const unsigned char* px)
{
    for (int c = 0; c < across; ++c, cell += 8 * Bits) put_cell_row<P, Bits>(cell, r, load(px + 8 * c));
}

// Eight pixels in the bytes of an image row of 4 or 8 bits a pixel, the
// leftmost pixel first (in the high half of its byte at 4 bits).
template <int Image>
inline void to_image(Eight v, unsigned char* out)
{
    if constexpr (Image == 8) {
        store(v, out);
    } else {
        const Eight t = (v & 0x000F000F000F000Full) << 4 | (v >> 8 & 0x000F000F000F000Full);
        for (int j = 0; j < 4; ++j) out[j] = static_cast<unsigned char>(t >> (16 * j));
    }
}

template <int Image>
inline Eight from_image(const unsigned char* in)
{
    if constexpr (Image == 8) {
        return load(in);
    } else {
        Eight v = 0;
        for (int j = 0; j < 4; ++j) v |= (Eight{in[j]} >> 4) << (16 * j) | (Eight{in[j]} & 15) << (16 * j + 8);
        return v;
    }
}

// Cell row r of `n` tiles one after another (`step` bytes apart, from
// the cell row's first cell on), side by side in an image row.
template <Packing P, int Bits, int Image>
void draw(const unsigned char* tile, std::int64_t n, std::int64_t step, int across, int r, unsigned char* out)
{
    for (std::int64_t i = 0; i < n; ++i, tile += step) {
        const unsigned char* cell = tile;
        for (int c = 0; c < across; ++c, cell += 8 * Bits, out += Image)
            to_image<Image>(get_cell_row<P, Bits>(cell, r), out);
    }
}

// Back; stops at the first tile with a value beyond the format and returns
// how many were taken whole.
template <Packing P, int Bits, int Image>
std::int64_t take(unsigned char* tile, std::int64_t n, std::int64_t step, int across, int r, const unsigned char* in)
{
    // Any value of the format's count or more has a bit of this set.
    constexpr Eight beyond = 0x0101010101010101ull * (0xFF & ~((1u << Bits) - 1));
    for (std::int64_t i = 0; i < n; ++i, tile += step) {
        unsigned char* cell = tile;
        for (int c = 0; c < across; ++c, cell += 8 * Bits, in += Image) {
            const Eight v = from_image<Image>(in);
            if (v & beyond) return i;
            put_cell_row<P, Bits>(cell, r, v);
        }
    }
    return n;
}

// The functions of a cell format, chosen once for a row: between a tile
// row and pixels one a byte, and straight to and from image rows of 4 and
// of 8 bits a pixel.
struct Image_functions {
    void (*draw)(const unsigned char*, std::int64_t, std::int64_t, int, int, unsigned char*);
    std::int64_t (*take)(unsigned char*, std::int64_t, std::int64_t, int, int, const unsigned char*);
};

struct Cell_functions {
    void (*get)(const unsigned char*, int, int, unsigned char*);
    void (*put)(unsigned char*, int, int, const unsigned char*);
    Image_functions image[2];  // 4 bits a pixel, 8 bits a pixel
};

template <Packing P, int Bits>
constexpr Cell_functions cell_functions{
    get_cells<P, Bits>, put_cells<P, Bits>, {{draw<P, Bits, 4>, take<P, Bits, 4>}, {draw<P, Bits, 8>, take<P, Bits, 8>}}};

const Cell_functions& cells_of(const Format& f)
{
    switch (f.packing) {
    case Packing::nes: return cell_functions<Packing::nes, 2>;
    case Packing::pairs: return f.bits == 2 ? cell_functions<Packing::pairs, 2> : cell_functions<Packing::pairs, 4>;
    case Packing::row_planes: return cell_functions<Packing::row_planes, 4>;
    case Packing::low_first: return cell_functions<Packing::low_first, 4>;
    case Packing::high_first: return cell_functions<Packing::high_first, 4>;
    default: return cell_functions<Packing::bytes, 8>;
    }
}

const Image_functions& image_functions_of(const Format& f, int image_bits)
{
    return cells_of(f).image[image_bits == 8];
}

// Where pixel 0 of row y starts, in bits from the start of a one-bit tile.
inline std::int64_t row_bit(const Shape& s, int y)
{
    return s.format->packing == Packing::bits ? std::int64_t{y} * s.width
                                              : std::int64_t{y} * ((s.width + 7) / 8) * 8;
}

}  // namespace

const Format* find_format(const std::string& name)
{
    for (const Format& f : formats)
        if (name == f.name) return &f;
    return nullptr;
}

const Format& default_format()
{
    return formats[0];
}

bool make_shape(const Format& f, std::int64_t width, std::int64_t height, Shape& s)
{
    const int step = f.cells() ? 8 : 1;
    for (std::int64_t side : {width, height})
        if (side < step || side > 256 || side % step != 0) return false;
    s.format = &f;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    if (f.packing == Packing::bits)
        s.bytes = (width * height + 7) / 8;
    else if (f.packing == Packing::bit_rows)
        s.bytes = (width + 7) / 8 * height;
    else
        s.bytes = width * height * f.bits / 8;
    return true;
}

void get_row(const Shape& s, const unsigned char* tile, int y, unsigned char* px)
{
    const Format& f = *s.format;
    if (!f.cells()) {
        const std::int64_t at = row_bit(s, y);
        for (int x = 0; x < s.width; ++x) {
            const std::int64_t i = at + x;
            px[x] = (tile[i >> 3] >> (7 - (i & 7))) & 1;
        }
        return;
    }
    const int across = s.width / 8;
    cells_of(f).get(tile + std::int64_t{y / 8} * across * 8 * f.bits, across, y % 8, px);
}

void put_row(const Shape& s, unsigned char* tile, int y, const unsigned char* px)
{
    const Format& f = *s.format;
    if (!f.cells()) {
        const std::int64_t at = row_bit(s, y);
        for (int x = 0; x < s.width; ++x) {
            const std::int64_t i = at + x;
            const unsigned char mask = static_cast<unsigned char>(0x80 >> (i & 7));
            tile[i >> 3] = static_cast<unsigned char>(px[x] & 1 ? tile[i >> 3] | mask : tile[i >> 3] & ~mask);
        }
        return;
    }
    const int across = s.width / 8;
    cells_of(f).put(tile + std::int64_t{y / 8} * across * 8 * f.bits, across, y % 8, px);
}

bool fits_image(const Shape& s, int image_bits)
{
    return s.format->cells() && (image_bits == 4 || image_bits == 8) && (image_bits == 8 || s.format->bits <= 4);
}

void draw_cells(const Shape& s, const unsigned char* tiles, std::int64_t n, int y, int image_bits,
                unsigned char* out)
{
    const int across = s.width / 8;
    const std::int64_t row = std::int64_t{y / 8} * across * 8 * s.format->bits;
    image_functions_of(*s.format, image_bits).draw(tiles + row, n, s.bytes, across, y % 8, out);
}

std::int64_t take_cells(const Shape& s, unsigned char* tiles, std::int64_t n, int y, int image_bits,
                        const unsigned char* in)
{
    const int across = s.width / 8;
    const std::int64_t row = std::int64_t{y / 8} * across * 8 * s.format->bits;
    return image_functions_of(*s.format, image_bits).take(tiles + row, n, s.bytes, across, y % 8, in);
}

}  // namespace tessil
