#pragma once
// Tiles of 12 by 12 pixels, one bit per pixel, and the two-colour bitmap that
// shows them as a grid.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessil {

constexpr int tile_side = 12;       // pixels per tile row, rows per tile
constexpr int tile_bytes = 18;      // 144 bits: the rows packed with no gap
constexpr int header_bytes = 62;    // file header, 40-byte information header, 2 colours

// Where the tiles sit in a bitmap: a grid of `columns` cells across and
// `rows` down, grid row 0 at the top of the image.
struct Layout {
    std::int64_t count = 0;     // tiles
    std::int64_t columns = 0;   // grid columns
    std::int64_t rows = 0;      // grid rows holding the tiles: ceil(count / columns)
    std::int64_t width = 0;     // image width in pixels
    std::int64_t height = 0;    // image height in pixels
    std::int64_t stride = 0;    // bytes per stored pixel row
    std::int64_t image = 0;     // stride * height
};

// Bytes of one stored row of a one-bit image: rows are padded to 32 bits.
std::int64_t stride_of(std::int64_t width);

// What makes a bitmap too large for its 32-bit header fields.
enum class Size_fault { none, columns, count };

// The bitmap that extraction writes for `count` tiles in `columns` columns
// (both at least 1).
Size_fault extraction_layout(std::int64_t count, std::int64_t columns, Layout& out);

// The 62-byte header of that bitmap, colours as 0xRRGGBB.
void write_header(unsigned char* out, const Layout& l, std::uint32_t fg, std::uint32_t bg);

// Draws image row `y` (counted from the top) of the grid into `row`, which
// holds l.stride bytes set to zero. `tiles` holds l.count tiles.
void draw_row(const unsigned char* tiles, const Layout& l, std::int64_t y, unsigned char* row);

// Header and pixel rows of an extraction, as they go to the file.
std::vector<unsigned char> make_bitmap(const unsigned char* tiles, std::int64_t count,
                                       std::int64_t columns, std::uint32_t fg, std::uint32_t bg);

// What the header of a bitmap being inserted says.
struct Bitmap_info {
    std::int64_t pixels = 0;     // file offset of the pixel rows
    std::int64_t width = 0;      // may be negative in a damaged file
    std::int64_t height = 0;     // rows, always positive
    bool top_down = false;       // rows stored top row first (negative height)
    std::int64_t image = 0;      // image size field, 0 when not given
    std::int64_t palette = 0;    // file offset of the colour table: right after the header
    int entry = 4;               // bytes per colour: blue, green, red (and one reserved)
    std::int64_t colours = 2;    // colours in the table
};

enum class Header_fault { none, too_small, not_bitmap, not_monochrome, compressed };

// Reads the header from the first `n` bytes of the file. Information headers
// of 40 bytes and the longer ones that extend it (108, 124...) share their
// first fields; the old 12-byte one has 16-bit sizes.
Header_fault read_header(const unsigned char* h, std::size_t n, Bitmap_info& out);

// How the two palette entries of a bitmap stand to the foreground and
// background colours: each entry is read as the nearer one.
enum class Palette_order { direct, reversed, unclear };

// `entries` holds entries 0 and 1 of the colour table, b.entry bytes each.
// Unclear when both entries are nearer the same colour, when one is as near
// to both, or when the table has fewer than two colours.
Palette_order palette_order(const unsigned char* entries, const Bitmap_info& b, std::uint32_t fg,
                            std::uint32_t bg);

// The grid that insertion reads `count` tiles from: as many 12-pixel columns
// as the width holds, rows read with the file's own stride. False when the
// bitmap holds fewer than `count` cells, is under 12 pixels either way, or
// gives an image size smaller than its rows.
bool insertion_layout(const Bitmap_info& b, std::int64_t count, Layout& out);

// The stored rows that hold grid rows 0 to l.rows - 1: a run of 12 * l.rows
// rows starting that many bytes after the start of the pixel rows.
std::int64_t block_start(const Bitmap_info& b, const Layout& l);
std::int64_t block_size(const Layout& l);

// Takes l.count tiles from `block` (the rows above) into `tiles`, which holds
// l.count * 18 bytes set to zero.
void take_tiles(const unsigned char* block, const Layout& l, bool top_down, unsigned char* tiles);

}  // namespace tessil
