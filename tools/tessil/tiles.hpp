#pragma once
// The indexed bitmap that shows tiles as a grid: one bit a pixel for the
// one-bit formats, four for those of 2 and 4 bits, eight for 8 bits; a
// pixel's index is its value.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/tessil/formats.hpp"

namespace tessil {

constexpr int tile_side = 12;       // the default tile: 12 by 12 pixels,
constexpr int tile_bytes = 18;      // one bit a pixel, the rows packed with no gap
constexpr int header_bytes = 62;    // file header, 40-byte information header, 2 colours

// Where the tiles sit in a bitmap: a grid of `columns` cells across and
// `rows` down, grid row 0 at the top of the image.
struct Disposition {
    std::int64_t count = 0;     // tiles
    std::int64_t columns = 0;   // grid columns
    std::int64_t rows = 0;      // grid rows holding the tiles: ceil(count / columns)
    std::int64_t width = 0;     // image width in pixels
    std::int64_t height = 0;    // image height in pixels
    std::int64_t stride = 0;    // bytes per stored pixel row
    std::int64_t image = 0;     // stride * height
    Forme shape;                // of one cell
    int bits = 1;               // per pixel of the image
    int entries = 2;            // colours in the table extraction writes
    std::int64_t header = header_bytes;  // bytes before the pixel rows, the table included
};

// Bytes of one stored row of an image: rows are padded to 32 bits.
std::int64_t pas_de(std::int64_t width, int bits = 1);

// The bits per pixel of the bitmap that shows tiles of format `f`.
int bits_bitmap(const Format& f);

// What makes a bitmap too large for its 32-bit header fields.
enum class Faute_taille { none, columns, count };

// The bitmap that extraction writes for `count` tiles in `columns` columns
// (both at least 1).
Faute_taille disposition_extraction(std::int64_t count, std::int64_t columns, Disposition& out,
                             const Forme& shape = Forme());

// The l.header bytes of that bitmap, with the colours of values 0, 1...
// (0xRRGGBB, l.entries of them); for two colours, background and foreground.
void ecrire_entete(unsigned char* out, const Disposition& l, const std::vector<std::uint32_t>& colours);
void ecrire_entete(unsigned char* out, const Disposition& l, std::uint32_t fg, std::uint32_t bg);

// Draws image row `y` (counted from the top) of the grid into `row`, which
// holds l.stride bytes set to zero. `tiles` holds l.count tiles.
void dessiner_rangee(const unsigned char* tiles, const Disposition& l, std::int64_t y, unsigned char* row);

// Header and pixel rows of an extraction, as they go to the file.
std::vector<unsigned char> faire_bitmap(const unsigned char* tiles, std::int64_t count,
                                       std::int64_t columns, const Forme& shape,
                                       const std::vector<std::uint32_t>& colours);
std::vector<unsigned char> faire_bitmap(const unsigned char* tiles, std::int64_t count,
                                       std::int64_t columns, std::uint32_t fg, std::uint32_t bg);

// What the header of a bitmap being inserted says.
struct Infos_bitmap {
    std::int64_t pixels = 0;     // file offset of the pixel rows
    std::int64_t width = 0;      // may be negative in a damaged file
    std::int64_t height = 0;     // rows, always positive
    bool top_down = false;       // rows stored top row first (negative height)
    std::int64_t image = 0;      // image size field, 0 when not given
    std::int64_t palette = 0;    // file offset of the colour table: right after the header
    int entry = 4;               // bytes per colour: blue, green, red (and one reserved)
    std::int64_t colours = 2;    // colours in the table
    int bits = 1;                // per pixel: 1, 4 or 8
};

enum class Faute_entete { none, too_small, not_bitmap, not_monochrome, compressed };

// Reads the header from the first `n` bytes of the file. Information headers
// of 40 bytes and the longer ones that extend it (108, 124...) share their
// first fields; the old 12-byte one has 16-bit sizes. Bitmaps of 1, 4 and 8
// bits per pixel are read; any other depth is not_monochrome.
Faute_entete lire_entete(const unsigned char* h, std::size_t n, Infos_bitmap& out);

// How the two palette entries of a bitmap stand to the foreground and
// background colours: each entry is read as the nearer one.
enum class Ordre_palette { direct, reversed, unclear };

// `entries` holds entries 0 and 1 of the colour table, b.entry bytes each.
// Unclear when both entries are nearer the same colour, when one is as near
// to both, or when the table has fewer than two colours.
Ordre_palette ordre_palette(const unsigned char* entries, const Infos_bitmap& b, std::uint32_t fg,
                            std::uint32_t bg);

// The grid that insertion reads `count` tiles from: as many cell columns as
// the width holds, rows read with the file's own stride. False when the
// bitmap holds fewer than `count` cells, is smaller than a cell either way,
// or gives an image size smaller than its rows.
bool disposition_insertion(const Infos_bitmap& b, std::int64_t count, Disposition& out,
                      const Forme& shape = Forme());

// The stored rows that hold grid rows 0 to l.rows - 1: a run of
// (cell height) * l.rows rows starting that many bytes after the start of
// the pixel rows.
std::int64_t debut_bloc(const Infos_bitmap& b, const Disposition& l);
std::int64_t taille_bloc(const Disposition& l);

// Sets used[i] for each index i that a pixel of the tiles' cells has;
// `used` holds 256 entries.
void marquer_utilises(const unsigned char* block, const Disposition& l, bool top_down, bool* used);

// A pixel whose value the format cannot hold, counted from the top-left corner.
struct Faute_pixel {
    std::int64_t x = 0, y = 0;
    int value = 0;
};

// Takes l.count tiles from `block` (the rows above) into `tiles`, which holds
// l.count tiles' bytes set to zero; each pixel's index i gives the value
// map[i] (256 entries). False at the first value the format cannot hold, in
// reading order (rows from the top, each from the left), with `fault` set.
bool prendre_tuiles(const unsigned char* block, const Disposition& l, bool top_down,
                const unsigned char* map, unsigned char* tiles, Faute_pixel& fault);
// The same with the indexes as values, for a one-bit format.
void prendre_tuiles(const unsigned char* block, const Disposition& l, bool top_down, unsigned char* tiles);

}  // namespace tessil
