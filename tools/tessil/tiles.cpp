#include "tools/tessil/tiles.hpp"

#include "tools/tessil/palette.hpp"

#include <algorithm>
#include <limits>

namespace tessil {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

void ecrire16(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void ecrire32(unsigned char* p, std::uint32_t v)
{
    ecrire16(p, v);
    ecrire16(p + 2, v >> 16);
}

std::uint32_t lire16(const unsigned char* p)
{
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t lire32(const unsigned char* p)
{
    return lire16(p) | lire16(p + 2) << 16;
}

void ecrire_couleur(unsigned char* p, std::uint32_t rgb)
{
    p[0] = static_cast<unsigned char>(rgb);         // blue
    p[1] = static_cast<unsigned char>(rgb >> 8);    // green
    p[2] = static_cast<unsigned char>(rgb >> 16);   // red
    p[3] = 0;
}

// Pixels of an image row of 1, 4 or 8 bits a pixel, the leftmost pixel in
// the high bits of its byte.
inline void ecrire_pixel(unsigned char* row, int bits, std::int64_t x, unsigned v)
{
    switch (bits) {
    case 1: row[x >> 3] = static_cast<unsigned char>(row[x >> 3] | v << (7 - (x & 7))); break;
    case 4: row[x >> 1] = static_cast<unsigned char>(row[x >> 1] | v << (x & 1 ? 0 : 4)); break;
    default: row[x] = static_cast<unsigned char>(v);
    }
}

inline unsigned lire_pixel(const unsigned char* row, int bits, std::int64_t x)
{
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
    default: return row[x];
    }
}

// The `n` pixels of a tile row into an image row from pixel `left` on, and
// back; whole bytes at a time where the pixels fall on them.
void tasser(unsigned char* row, int bits, std::int64_t left, const unsigned char* px, int n)
{
    int x = 0;
    if (bits == 8) {
        std::copy(px, px + n, row + left);
        return;
    }
    if (bits == 4 && left % 2 == 0)
        for (unsigned char* out = row + left / 2; x + 1 < n; x += 2) *out++ = static_cast<unsigned char>(px[x] << 4 | px[x + 1]);
    for (; x < n; ++x) ecrire_pixel(row, bits, left + x, px[x]);
}

void detasser(const unsigned char* row, int bits, std::int64_t left, unsigned char* px, int n)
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
    for (; x < n; ++x) px[x] = static_cast<unsigned char>(lire_pixel(row, bits, left + x));
}

// Calls f(first tile, tiles, row of the tiles, image line, stored row) for
// each image line of the grid rows that hold tiles, from the top; f returns
// false to stop.
template <class F>
bool chaque_ligne(const unsigned char* block, const Disposition& l, bool top_down, F f)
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
bool chaque_rangee_tuile(const unsigned char* block, const Disposition& l, bool top_down, F f)
{
    return chaque_ligne(block, l, top_down, [&](std::int64_t first, std::int64_t cells, int y, std::int64_t line,
                                             const unsigned char* row) {
        for (std::int64_t c = 0; c < cells; ++c)
            if (!f(first + c, y, c * l.shape.width, line, row)) return false;
        return true;
    });
}

}  // namespace

std::int64_t pas_de(std::int64_t width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

int bits_bitmap(const Format& f)
{
    return f.bits == 1 ? 1 : f.bits <= 4 ? 4 : 8;
}

Faute_taille disposition_extraction(std::int64_t count, std::int64_t columns, Disposition& l, const Forme& shape)
{
    if (columns > int32_max / shape.width) return Faute_taille::columns;
    const std::int64_t rows = count / columns + (count % columns != 0);
    if (rows > int32_max / shape.height) return Faute_taille::count;
    l.shape = shape;
    l.bits = bits_bitmap(*shape.format);
    l.entries = shape.format->values();
    l.header = 54 + 4 * l.entries;
    l.count = count;
    l.columns = columns;
    l.rows = rows;
    l.width = shape.width * columns;
    l.height = shape.height * rows;
    l.stride = pas_de(l.width, l.bits);
    l.image = l.stride * l.height;  // below 2^62: no overflow
    // The file size field is 32 bits and counts the header too.
    if (l.image > 0xFFFFFFFFll - l.header) return rows == 1 ? Faute_taille::columns : Faute_taille::count;
    return Faute_taille::none;
}

void ecrire_entete(unsigned char* h, const Disposition& l, const std::vector<std::uint32_t>& colours)
{
    std::fill(h, h + l.header, 0);
    h[0] = 'B';
    h[1] = 'M';
    ecrire32(h + 2, static_cast<std::uint32_t>(l.header + l.image));
    ecrire32(h + 10, static_cast<std::uint32_t>(l.header));
    ecrire32(h + 14, 40);
    ecrire32(h + 18, static_cast<std::uint32_t>(l.width));
    ecrire32(h + 22, static_cast<std::uint32_t>(l.height));  // positive: bottom row first
    ecrire16(h + 26, 1);
    ecrire16(h + 28, static_cast<std::uint32_t>(l.bits));
    ecrire32(h + 34, static_cast<std::uint32_t>(l.image));
    ecrire32(h + 38, 3780);  // 96 dots per inch
    ecrire32(h + 42, 3780);
    // Two colours are all that one bit indexes; a deeper table says how
    // many of its entries the values use.
    if (l.bits != 1) ecrire32(h + 46, static_cast<std::uint32_t>(l.entries));
    for (int i = 0; i < l.entries; ++i) ecrire_couleur(h + 54 + 4 * i, colours[i]);  // index = value
}

void ecrire_entete(unsigned char* h, const Disposition& l, std::uint32_t fg, std::uint32_t bg)
{
    ecrire_entete(h, l, std::vector<std::uint32_t>{bg, fg});
}

void dessiner_rangee(const unsigned char* tiles, const Disposition& l, std::int64_t y, unsigned char* row)
{
    const Forme& s = l.shape;
    const std::int64_t first = y / s.height * l.columns;
    if (first >= l.count) return;
    const std::int64_t cells = std::min(l.columns, l.count - first);
    const int line = static_cast<int>(y % s.height);
    if (image_directe(s, l.bits)) {
        dessiner_cellules(s, tiles + first * s.bytes, cells, line, l.bits, row);
        return;
    }
    unsigned char px[256];
    for (std::int64_t c = 0; c < cells; ++c) {
        lire_rangee(s, tiles + (first + c) * s.bytes, line, px);
        tasser(row, l.bits, c * s.width, px, s.width);
    }
}

std::vector<unsigned char> faire_bitmap(const unsigned char* tiles, std::int64_t count,
                                       std::int64_t columns, const Forme& shape,
                                       const std::vector<std::uint32_t>& colours)
{
    Disposition l;
    disposition_extraction(count, columns, l, shape);
    std::vector<unsigned char> out(static_cast<std::size_t>(l.header + l.image), 0);
    ecrire_entete(out.data(), l, colours);
    // Stored rows go bottom row first.
    for (std::int64_t s = 0; s < l.height; ++s)
        dessiner_rangee(tiles, l, l.height - 1 - s, out.data() + l.header + s * l.stride);
    return out;
}

std::vector<unsigned char> faire_bitmap(const unsigned char* tiles, std::int64_t count,
                                       std::int64_t columns, std::uint32_t fg, std::uint32_t bg)
{
    return faire_bitmap(tiles, count, columns, Forme(), {bg, fg});
}

Faute_entete lire_entete(const unsigned char* h, std::size_t n, Infos_bitmap& b)
{
    if (n < static_cast<std::size_t>(header_bytes)) return Faute_entete::too_small;
    if (h[0] != 'B' || h[1] != 'M') return Faute_entete::not_bitmap;
    const std::int64_t info = lire32(h + 14);
    std::int64_t height;
    std::uint32_t bits, compression = 0;
    b.pixels = lire32(h + 10);
    b.image = 0;
    b.palette = 14 + info;
    if (info == 12) {
        b.width = lire16(h + 18);
        height = lire16(h + 20);
        bits = lire16(h + 24);
        b.entry = 3;
        b.colours = 0;  // the old header does not count them
    } else if (info >= 40) {
        b.width = static_cast<std::int32_t>(lire32(h + 18));
        height = static_cast<std::int32_t>(lire32(h + 22));
        bits = lire16(h + 28);
        compression = lire32(h + 30);
        b.image = lire32(h + 34);
        b.entry = 4;
        b.colours = lire32(h + 46);
    } else {
        return Faute_entete::not_bitmap;
    }
    if (bits != 1 && bits != 4 && bits != 8) return Faute_entete::not_monochrome;
    b.bits = static_cast<int>(bits);
    if (b.colours == 0) b.colours = std::int64_t{1} << bits;  // as many as the pixels can index
    if (compression != 0) return Faute_entete::compressed;
    // Pixel rows inside the header would be the header read as tiles.
    if (b.pixels < 14 + info) return Faute_entete::not_bitmap;
    // Only the entries before the pixel rows are colours.
    b.colours = std::min(b.colours, (b.pixels - b.palette) / b.entry);
    b.top_down = height < 0;
    b.height = height < 0 ? -height : height;
    return Faute_entete::none;
}

namespace {

// +1 when the colour is nearer the foreground, -1 the background, 0 neither.
int side(const unsigned char* bgr, std::uint32_t fg, std::uint32_t bg)
{
    const std::int64_t f = distance(bgr, fg), g = distance(bgr, bg);
    return f < g ? 1 : f > g ? -1 : 0;
}

}  // namespace

Ordre_palette ordre_palette(const unsigned char* entries, const Infos_bitmap& b, std::uint32_t fg,
                            std::uint32_t bg)
{
    if (b.colours < 2) return Ordre_palette::unclear;
    const int zero = side(entries, fg, bg);
    const int one = side(entries + b.entry, fg, bg);
    if (zero == 0 || one == 0 || zero == one) return Ordre_palette::unclear;
    return zero < 0 ? Ordre_palette::direct : Ordre_palette::reversed;
}

bool disposition_insertion(const Infos_bitmap& b, std::int64_t count, Disposition& l, const Forme& shape)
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
    l.stride = pas_de(b.width, b.bits);
    l.image = l.stride * l.height;
    return b.image == 0 || b.image >= l.image;
}

std::int64_t debut_bloc(const Infos_bitmap& b, const Disposition& l)
{
    // Bottom-up files store the top of the image last.
    return b.top_down ? 0 : (l.height - l.shape.height * l.rows) * l.stride;
}

std::int64_t taille_bloc(const Disposition& l)
{
    return l.shape.height * l.rows * l.stride;
}

void marquer_utilises(const unsigned char* block, const Disposition& l, bool top_down, bool* used)
{
    chaque_rangee_tuile(block, l, top_down, [&](std::int64_t, int, std::int64_t left, std::int64_t, const unsigned char* row) {
        unsigned char px[256];
        detasser(row, l.bits, left, px, l.shape.width);
        for (int x = 0; x < l.shape.width; ++x) used[px[x]] = true;
        return true;
    });
}

bool prendre_tuiles(const unsigned char* block, const Disposition& l, bool top_down,
                const unsigned char* map, unsigned char* tiles, Faute_pixel& fault)
{
    const Forme& s = l.shape;
    const unsigned values = static_cast<unsigned>(s.format->values());
    bool as_they_are = image_directe(s, l.bits);
    for (int i = 0; i < 256; ++i) as_they_are = as_they_are && map[i] == i;
    unsigned char px[256];
    const auto take_one = [&](std::int64_t i, int y, std::int64_t left, std::int64_t line, const unsigned char* row) {
        detasser(row, l.bits, left, px, s.width);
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
        ecrire_rangee(s, tiles + i * s.bytes, y, px);
        return true;
    };
    if (!as_they_are) return chaque_rangee_tuile(block, l, top_down, take_one);
    // Where a value is beyond the format, the pixels one by one find it.
    return chaque_ligne(block, l, top_down, [&](std::int64_t first, std::int64_t cells, int y, std::int64_t line,
                                             const unsigned char* row) {
        for (std::int64_t done = 0;; ++done) {
            done += prendre_cellules(s, tiles + (first + done) * s.bytes, cells - done, y, l.bits,
                               row + done * s.width * l.bits / 8);
            if (done == cells) return true;
            if (!take_one(first + done, y, done * s.width, line, row)) return false;
        }
    });
}

void prendre_tuiles(const unsigned char* block, const Disposition& l, bool top_down, unsigned char* tiles)
{
    unsigned char map[256];
    for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
    Faute_pixel ignored;
    prendre_tuiles(block, l, top_down, map, tiles, ignored);
}

}  // namespace tessil
