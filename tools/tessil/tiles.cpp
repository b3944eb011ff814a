#include "tools/tessil/tiles.hpp"

#include <algorithm>
#include <limits>

namespace tessil {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
// The file size field is 32 bits and counts the header too.
constexpr std::int64_t image_max = 0xFFFFFFFFll - header_bytes;

// Bit i of a run of bytes, the most significant bit of each byte first.
inline bool bit(const unsigned char* p, std::int64_t i)
{
    return (p[i >> 3] >> (7 - (i & 7))) & 1;
}

inline void set(unsigned char* p, std::int64_t i)
{
    p[i >> 3] = static_cast<unsigned char>(p[i >> 3] | (0x80 >> (i & 7)));
}

void put16(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, std::uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

std::uint32_t get16(const unsigned char* p)
{
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t get32(const unsigned char* p)
{
    return get16(p) | get16(p + 2) << 16;
}

void put_colour(unsigned char* p, std::uint32_t rgb)
{
    p[0] = static_cast<unsigned char>(rgb);         // blue
    p[1] = static_cast<unsigned char>(rgb >> 8);    // green
    p[2] = static_cast<unsigned char>(rgb >> 16);   // red
    p[3] = 0;
}

}  // namespace

std::int64_t stride_of(std::int64_t width)
{
    return (width + 31) / 32 * 4;
}

Size_fault extraction_layout(std::int64_t count, std::int64_t columns, Layout& l)
{
    if (columns > int32_max / tile_side) return Size_fault::columns;
    const std::int64_t rows = count / columns + (count % columns != 0);
    if (rows > int32_max / tile_side) return Size_fault::count;
    l.count = count;
    l.columns = columns;
    l.rows = rows;
    l.width = tile_side * columns;
    l.height = tile_side * rows;
    l.stride = stride_of(l.width);
    l.image = l.stride * l.height;  // below 2^59: no overflow
    if (l.image > image_max) return rows == 1 ? Size_fault::columns : Size_fault::count;
    return Size_fault::none;
}

void write_header(unsigned char* h, const Layout& l, std::uint32_t fg, std::uint32_t bg)
{
    std::fill(h, h + header_bytes, 0);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<std::uint32_t>(header_bytes + l.image));
    put32(h + 10, header_bytes);
    put32(h + 14, 40);
    put32(h + 18, static_cast<std::uint32_t>(l.width));
    put32(h + 22, static_cast<std::uint32_t>(l.height));  // positive: bottom row first
    put16(h + 26, 1);
    put16(h + 28, 1);
    put32(h + 34, static_cast<std::uint32_t>(l.image));
    put32(h + 38, 3780);  // 96 dots per inch
    put32(h + 42, 3780);
    put_colour(h + 54, bg);  // a pixel's bit is its colour index
    put_colour(h + 58, fg);
}

void draw_row(const unsigned char* tiles, const Layout& l, std::int64_t y, unsigned char* row)
{
    const std::int64_t grid_row = y / tile_side;
    const std::int64_t first = grid_row * l.columns;
    if (first >= l.count) return;
    const std::int64_t cells = std::min(l.columns, l.count - first);
    const std::int64_t line = (y % tile_side) * tile_side;
    for (std::int64_t c = 0; c < cells; ++c) {
        const unsigned char* tile = tiles + (first + c) * tile_bytes;
        for (int x = 0; x < tile_side; ++x)
            if (bit(tile, line + x)) set(row, c * tile_side + x);
    }
}

std::vector<unsigned char> make_bitmap(const unsigned char* tiles, std::int64_t count,
                                       std::int64_t columns, std::uint32_t fg, std::uint32_t bg)
{
    Layout l;
    extraction_layout(count, columns, l);
    std::vector<unsigned char> out(static_cast<std::size_t>(header_bytes + l.image), 0);
    write_header(out.data(), l, fg, bg);
    // Stored rows go bottom row first.
    for (std::int64_t s = 0; s < l.height; ++s)
        draw_row(tiles, l, l.height - 1 - s, out.data() + header_bytes + s * l.stride);
    return out;
}

Header_fault read_header(const unsigned char* h, std::size_t n, Bitmap_info& b)
{
    if (n < static_cast<std::size_t>(header_bytes)) return Header_fault::too_small;
    if (h[0] != 'B' || h[1] != 'M') return Header_fault::not_bitmap;
    const std::int64_t info = get32(h + 14);
    std::int64_t height;
    std::uint32_t bits, compression = 0;
    b.pixels = get32(h + 10);
    b.image = 0;
    b.palette = 14 + info;
    if (info == 12) {
        b.width = get16(h + 18);
        height = get16(h + 20);
        bits = get16(h + 24);
        b.entry = 3;
        b.colours = 2;  // the old header does not count them
    } else if (info >= 40) {
        b.width = static_cast<std::int32_t>(get32(h + 18));
        height = static_cast<std::int32_t>(get32(h + 22));
        bits = get16(h + 28);
        compression = get32(h + 30);
        b.image = get32(h + 34);
        b.entry = 4;
        b.colours = get32(h + 46);
        if (b.colours == 0) b.colours = 2;  // as many as the pixels can index
    } else {
        return Header_fault::not_bitmap;
    }
    if (bits != 1) return Header_fault::not_monochrome;
    if (compression != 0) return Header_fault::compressed;
    // Pixel rows inside the header would be the header read as tiles.
    if (b.pixels < 14 + info) return Header_fault::not_bitmap;
    // Only the entries before the pixel rows are colours.
    b.colours = std::min(b.colours, (b.pixels - b.palette) / b.entry);
    b.top_down = height < 0;
    b.height = height < 0 ? -height : height;
    return Header_fault::none;
}

namespace {

std::int64_t distance(const unsigned char* bgr, std::uint32_t rgb)
{
    const std::int64_t b = bgr[0] - static_cast<std::int64_t>(rgb & 0xFF);
    const std::int64_t g = bgr[1] - static_cast<std::int64_t>(rgb >> 8 & 0xFF);
    const std::int64_t r = bgr[2] - static_cast<std::int64_t>(rgb >> 16 & 0xFF);
    return r * r + g * g + b * b;
}

// +1 when the colour is nearer the foreground, -1 the background, 0 neither.
int side(const unsigned char* bgr, std::uint32_t fg, std::uint32_t bg)
{
    const std::int64_t f = distance(bgr, fg), g = distance(bgr, bg);
    return f < g ? 1 : f > g ? -1 : 0;
}

}  // namespace

Palette_order palette_order(const unsigned char* entries, const Bitmap_info& b, std::uint32_t fg,
                            std::uint32_t bg)
{
    if (b.colours < 2) return Palette_order::unclear;
    const int zero = side(entries, fg, bg);
    const int one = side(entries + b.entry, fg, bg);
    if (zero == 0 || one == 0 || zero == one) return Palette_order::unclear;
    return zero < 0 ? Palette_order::direct : Palette_order::reversed;
}

bool insertion_layout(const Bitmap_info& b, std::int64_t count, Layout& l)
{
    if (b.width < tile_side || b.height < tile_side) return false;
    const std::int64_t columns = b.width / tile_side;
    // Both factors are below 2^28: the product cannot overflow.
    if (columns * (b.height / tile_side) < count) return false;
    l.count = count;
    l.columns = columns;
    l.rows = count / columns + (count % columns != 0);
    l.width = b.width;
    l.height = b.height;
    l.stride = stride_of(b.width);
    l.image = l.stride * l.height;
    return b.image == 0 || b.image >= l.image;
}

std::int64_t block_start(const Bitmap_info& b, const Layout& l)
{
    // Bottom-up files store the top of the image last.
    return b.top_down ? 0 : (l.height - tile_side * l.rows) * l.stride;
}

std::int64_t block_size(const Layout& l)
{
    return tile_side * l.rows * l.stride;
}

void take_tiles(const unsigned char* block, const Layout& l, bool top_down, unsigned char* tiles)
{
    const std::int64_t lines = tile_side * l.rows;
    for (std::int64_t i = 0; i < l.count; ++i) {
        const std::int64_t left = (i % l.columns) * tile_side;
        const std::int64_t top = (i / l.columns) * tile_side;
        unsigned char* tile = tiles + i * tile_bytes;
        for (int y = 0; y < tile_side; ++y) {
            const std::int64_t line = top + y;
            const unsigned char* row = block + (top_down ? line : lines - 1 - line) * l.stride;
            for (int x = 0; x < tile_side; ++x)
                if (bit(row, left + x)) set(tile, y * tile_side + x);
        }
    }
}

}  // namespace tessil
