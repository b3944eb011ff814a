#include "tools/tessil/tiles.hpp"

#include "tools/tessil/palette.hpp"

#include <algorithm>
#include <limits>

namespace tessil {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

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

// Pixels of an image row of 1, 4 or 8 bits a pixel, the leftmost pixel in
// the high bits of its byte.
inline void put_pixel(unsigned char* row, int bits, std::int64_t x, unsigned v)
{
    switch (bits) {
    case 1: row[x >> 3] = static_cast<unsigned char>(row[x >> 3] | v << (7 - (x & 7))); break;
    case 4: row[x >> 1] = static_cast<unsigned char>(row[x >> 1] | v << (x & 1 ? 0 : 4)); break;
    default: row[x] = static_cast<unsigned char>(v);
    }
}

inline unsigned get_pixel(const unsigned char* row, int bits, std::int64_t x)
{
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
    default: return row[x];
    }
}

// The `n` pixels of a tile row into an image row from pixel `left` on, and
// back; whole bytes at a time where the pixels fall on them.
void pack(unsigned char* row, int bits, std::int64_t left, const unsigned char* px, int n)
{
    int x = 0;
    if (bits == 8) {
        std::copy(px, px + n, row + left);
        return;
    }
    if (bits == 4 && left % 2 == 0)
        for (unsigned char* out = row + left / 2; x + 1 < n; x += 2) *out++ = static_cast<unsigned char>(px[x] << 4 | px[x + 1]);
    for (; x < n; ++x) put_pixel(row, bits, left + x, px[x]);
}

void unpack(const unsigned char* row, int bits, std::int64_t left, unsigned char* px, int n)
{
    int x = 0;
    if (bits == 8) {
        std::copy(row + left, row + left + n, px);
        return;
    }
    if (bits == 4 && left % 2 == 0)
        for (const unsigned char* in = row + left / 2; x + 1 < n; x += 2, ++in) {
            px[x] = static_cast<unsigned char>(*in >> 4);
            px[x + 1] = static_cast<unsigned char>(*in & 15);
        }
    for (; x < n; ++x) px[x] = static_cast<unsigned char>(get_pixel(row, bits, left + x));
}

// Calls f(first tile, tiles, row of the tiles, image line, stored row) for
// each image line of the grid rows that hold tiles, from the top; f returns
// false to stop.
template <class F>
bool each_line(const unsigned char* block, const Layout& l, bool top_down, F f)
{
    const int h = l.shape.height;
    const std::int64_t lines = std::int64_t{h} * l.rows;
    for (std::int64_t line = 0; line < lines; ++line) {
        const unsigned char* row = block + (top_down ? line : lines - 1 - line) * l.stride;
        const std::int64_t first = line / h * l.columns;
        if (!f(first, std::min(l.columns, l.count - first), static_cast<int>(line % h), line, row)) return false;
    }
    return true;
}

// Calls f(tile, row of the tile, left edge, image line, stored row) for each
// row of each tile's cell, in reading order; f returns false to stop.
template <class F>
bool each_tile_row(const unsigned char* block, const Layout& l, bool top_down, F f)
{
    return each_line(block, l, top_down, [&](std::int64_t first, std::int64_t cells, int y, std::int64_t line,
                                             const unsigned char* row) {
        for (std::int64_t c = 0; c < cells; ++c)
            if (!f(first + c, y, c * l.shape.width, line, row)) return false;
        return true;
    });
}

}  // namespace

std::int64_t stride_of(std::int64_t width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

int bitmap_bits(const Format& f)
{
    return f.bits == 1 ? 1 : f.bits <= 4 ? 4 : 8;
}

Size_fault extraction_layout(std::int64_t count, std::int64_t columns, Layout& l, const Shape& shape)
{
    if (columns > int32_max / shape.width) return Size_fault::columns;
    const std::int64_t rows = count / columns + (count % columns != 0);
    if (rows > int32_max / shape.height) return Size_fault::count;
    l.shape = shape;
    l.bits = bitmap_bits(*shape.format);
    l.entries = shape.format->values();
    l.header = 54 + 4 * l.entries;
    l.count = count;
    l.columns = columns;
    l.rows = rows;
    l.width = shape.width * columns;
    l.height = shape.height * rows;
    l.stride = stride_of(l.width, l.bits);
    l.image = l.stride * l.height;  // below 2^62: no overflow
    // The file size field is 32 bits and counts the header too.
    if (l.image > 0xFFFFFFFFll - l.header) return rows == 1 ? Size_fault::columns : Size_fault::count;
    return Size_fault::none;
}

void write_header(unsigned char* h, const Layout& l, const std::vector<std::uint32_t>& colours)
{
    std::fill(h, h + l.header, 0);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<std::uint32_t>(l.header + l.image));
    put32(h + 10, static_cast<std::uint32_t>(l.header));
    put32(h + 14, 40);
    put32(h + 18, static_cast<std::uint32_t>(l.width));
    put32(h + 22, static_cast<std::uint32_t>(l.height));  // positive: bottom row first
    put16(h + 26, 1);
    put16(h + 28, static_cast<std::uint32_t>(l.bits));
    put32(h + 34, static_cast<std::uint32_t>(l.image));
    put32(h + 38, 3780);  // 96 dots per inch
    put32(h + 42, 3780);
    // Two colours are all that one bit indexes; a deeper table says how
    // many of its entries the values use.
    if (l.bits != 1) put32(h + 46, static_cast<std::uint32_t>(l.entries));
    for (int i = 0; i < l.entries; ++i) put_colour(h + 54 + 4 * i, colours[i]);  // index = value
}

void write_header(unsigned char* h, const Layout& l, std::uint32_t fg, std::uint32_t bg)
{
    write_header(h, l, std::vector<std::uint32_t>{bg, fg});
}

void draw_row(const unsigned char* tiles, const Layout& l, std::int64_t y, unsigned char* row)
{
    const Shape& s = l.shape;
    const std::int64_t first = y / s.height * l.columns;
    if (first >= l.count) return;
    const std::int64_t cells = std::min(l.columns, l.count - first);
    const int line = static_cast<int>(y % s.height);
    if (fits_image(s, l.bits)) {
        draw_cells(s, tiles + first * s.bytes, cells, line, l.bits, row);
        return;
    }
    unsigned char px[256];
    for (std::int64_t c = 0; c < cells; ++c) {
        get_row(s, tiles + (first + c) * s.bytes, line, px);
        pack(row, l.bits, c * s.width, px, s.width);
    }
}

std::vector<unsigned char> make_bitmap(const unsigned char* tiles, std::int64_t count,
                                       std::int64_t columns, const Shape& shape,
                                       const std::vector<std::uint32_t>& colours)
{
    Layout l;
    extraction_layout(count, columns, l, shape);
    std::vector<unsigned char> out(static_cast<std::size_t>(l.header + l.image), 0);
    write_header(out.data(), l, colours);
    // Stored rows go bottom row first.
    for (std::int64_t s = 0; s < l.height; ++s)
        draw_row(tiles, l, l.height - 1 - s, out.data() + l.header + s * l.stride);
    return out;
}

std::vector<unsigned char> make_bitmap(const unsigned char* tiles, std::int64_t count,
                                       std::int64_t columns, std::uint32_t fg, std::uint32_t bg)
{
    return make_bitmap(tiles, count, columns, Shape(), {bg, fg});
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
        b.colours = 0;  // the old header does not count them
    } else if (info >= 40) {
        b.width = static_cast<std::int32_t>(get32(h + 18));
        height = static_cast<std::int32_t>(get32(h + 22));
        bits = get16(h + 28);
        compression = get32(h + 30);
        b.image = get32(h + 34);
        b.entry = 4;
        b.colours = get32(h + 46);
    } else {
        return Header_fault::not_bitmap;
    }
    if (bits != 1 && bits != 4 && bits != 8) return Header_fault::not_monochrome;
    b.bits = static_cast<int>(bits);
    if (b.colours == 0) b.colours = std::int64_t{1} << bits;  // as many as the pixels can index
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

bool insertion_layout(const Bitmap_info& b, std::int64_t count, Layout& l, const Shape& shape)
{
    if (b.width < shape.width || b.height < shape.height) return false;
    const std::int64_t columns = b.width / shape.width;
    // Both factors are below 2^31: the product cannot overflow.
    if (columns * (b.height / shape.height) < count) return false;
    l.shape = shape;
    l.bits = b.bits;
    l.count = count;
    l.columns = columns;
    l.rows = count / columns + (count % columns != 0);
    l.width = b.width;
    l.height = b.height;
    l.stride = stride_of(b.width, b.bits);
    l.image = l.stride * l.height;
    return b.image == 0 || b.image >= l.image;
}

std::int64_t block_start(const Bitmap_info& b, const Layout& l)
{
    // Bottom-up files store the top of the image last.
    return b.top_down ? 0 : (l.height - l.shape.height * l.rows) * l.stride;
}

std::int64_t block_size(const Layout& l)
{
    return l.shape.height * l.rows * l.stride;
}

void mark_used(const unsigned char* block, const Layout& l, bool top_down, bool* used)
{
    each_tile_row(block, l, top_down, [&](std::int64_t, int, std::int64_t left, std::int64_t, const unsigned char* row) {
        unsigned char px[256];
        unpack(row, l.bits, left, px, l.shape.width);
        for (int x = 0; x < l.shape.width; ++x) used[px[x]] = true;
        return true;
    });
}

bool take_tiles(const unsigned char* block, const Layout& l, bool top_down,
                const unsigned char* map, unsigned char* tiles, Pixel_fault& fault)
{
    const Shape& s = l.shape;
    const unsigned values = static_cast<unsigned>(s.format->values());
    bool as_they_are = fits_image(s, l.bits);
    for (int i = 0; i < 256; ++i) as_they_are = as_they_are && map[i] == i;
    unsigned char px[256];
    const auto take_one = [&](std::int64_t i, int y, std::int64_t left, std::int64_t line, const unsigned char* row) {
        unpack(row, l.bits, left, px, s.width);
        unsigned high = 0;  // the values are a power of two: any beyond sets a higher bit
        for (int x = 0; x < s.width; ++x) high |= px[x] = map[px[x]];
        if (high >= values)
            for (int x = 0; x < s.width; ++x)
                if (px[x] >= values) {
                    fault.x = left + x;
                    fault.y = line;
                    fault.value = px[x];
                    return false;
                }
        put_row(s, tiles + i * s.bytes, y, px);
        return true;
    };
    if (!as_they_are) return each_tile_row(block, l, top_down, take_one);
    // Where a value is beyond the format, the pixels one by one find it.
    return each_line(block, l, top_down, [&](std::int64_t first, std::int64_t cells, int y, std::int64_t line,
                                             const unsigned char* row) {
        for (std::int64_t done = 0;; ++done) {
            done += take_cells(s, tiles + (first + done) * s.bytes, cells - done, y, l.bits,
                               row + done * s.width * l.bits / 8);
            if (done == cells) return true;
            if (!take_one(first + done, y, done * s.width, line, row)) return false;
        }
    });
}

void take_tiles(const unsigned char* block, const Layout& l, bool top_down, unsigned char* tiles)
{
    unsigned char map[256];
    for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
    Pixel_fault ignored;
    take_tiles(block, l, top_down, map, tiles, ignored);
}

}  // namespace tessil
