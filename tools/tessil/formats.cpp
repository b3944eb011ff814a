#include "tools/tessil/formats.hpp"

#include <array>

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
inline int plane_at(Packing p, int r, int k)
{
    switch (p) {
    case Packing::nes: return 8 * k + r;
    case Packing::pairs: return 16 * (k >> 1) + 2 * r + (k & 1);
    default: return 4 * r + k;  // row_planes
    }
}

Eight get_cell_row(const Format& f, const unsigned char* cell, int r)
{
    switch (f.packing) {
    case Packing::low_first:
    case Packing::high_first: {
        const int low = f.packing == Packing::low_first ? 0 : 4;
        Eight v = 0;
        for (int j = 0; j < 4; ++j) {
            const unsigned b = cell[4 * r + j];
            v |= Eight{(b >> low) & 15} << (16 * j) | Eight{(b >> (4 - low)) & 15} << (16 * j + 8);
        }
        return v;
    }
    case Packing::bytes: return load(cell + 8 * r);
    default: {
        Eight v = 0;
        for (int k = 0; k < f.bits; ++k) v |= spread[cell[plane_at(f.packing, r, k)]] << k;
        return v;
    }
    }
}

void put_cell_row(const Format& f, unsigned char* cell, int r, Eight v)
{
    switch (f.packing) {
    case Packing::low_first:
    case Packing::high_first: {
        const int low = f.packing == Packing::low_first ? 0 : 4;
        for (int j = 0; j < 4; ++j) {
            const unsigned left = (v >> (16 * j)) & 15, right = (v >> (16 * j + 8)) & 15;
            cell[4 * r + j] = static_cast<unsigned char>(left << low | right << (4 - low));
        }
        return;
    }
    case Packing::bytes: store(v, cell + 8 * r); return;
    default:
        for (int k = 0; k < f.bits; ++k) cell[plane_at(f.packing, r, k)] = plane(v, k);
    }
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
    const int across = s.width / 8, cell_bytes = 8 * f.bits;
    const unsigned char* cell = tile + std::int64_t{y / 8} * across * cell_bytes;
    for (int c = 0; c < across; ++c, cell += cell_bytes) store(get_cell_row(f, cell, y % 8), px + 8 * c);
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
    const int across = s.width / 8, cell_bytes = 8 * f.bits;
    unsigned char* cell = tile + std::int64_t{y / 8} * across * cell_bytes;
    for (int c = 0; c < across; ++c, cell += cell_bytes) put_cell_row(f, cell, y % 8, load(px + 8 * c));
}

}  // namespace tessil
