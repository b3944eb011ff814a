#pragma once
// The tile formats of the consoles: how the pixels of one tile are stored in
// the ROM, one row of pixels at a time.

#include <cstdint>
#include <string>

namespace tessil {

enum class Rangement {
    bits,       // one bit a pixel, rows packed with no gap
    bit_rows,   // one bit a pixel, each row on whole bytes
    nes,        // 8x8 cells: plane 0 for all rows, then plane 1
    pairs,      // 8x8 cells: planes 0 and 1 row by row (then 2 and 3 the same way)
    row_planes, // 8x8 cells: the four planes of each row in four bytes
    low_first,  // 8x8 cells: two pixels a byte, the left one in the low half
    high_first, // 8x8 cells: two pixels a byte, the left one in the high half
    bytes,      // 8x8 cells: one byte a pixel
};

struct Format {
    const char* name;
    Rangement packing;
    int bits;  // per pixel
    bool cells() const { return packing != Rangement::bits && packing != Rangement::bit_rows; }
    int values() const { return 1 << bits; }
    int side() const { return cells() ? 8 : 12; }  // default width and height
};

// The format of that name, nullptr when there is none.
const Format* trouver_format(const std::string& name);
const Format& format_par_defaut();

// A tile format at one size.
struct Forme {
    const Format* format = &format_par_defaut();
    int width = 12;
    int height = 12;
    std::int64_t bytes = 18;  // of one tile in the ROM
};

// Whether the format takes tiles of that size; sets `out` when it does.
bool faire_forme(const Format& f, std::int64_t width, std::int64_t height, Forme& out);

// Row `y` of a tile into `px`, one value a byte (s.width of them).
void lire_rangee(const Forme& s, const unsigned char* tile, int y, unsigned char* px);

// Row `y` of a tile from `px`, whose values are below the format's count;
// the tile's bytes that hold other rows are kept.
void ecrire_rangee(const Forme& s, unsigned char* tile, int y, const unsigned char* px);

// The same for the formats of 8x8 cells, straight between row `y` of `n`
// tiles (one after another) and the bytes of an image row of 4 or 8 bits a
// pixel where the first tile's pixels start, for the depths where
// image_directe holds: the fast road of the bitmaps of the consoles' fonts.
// prendre_cellules stops at the first tile with a value the format cannot hold,
// its row then part written, and returns how many it took whole.
bool image_directe(const Forme& s, int image_bits);
void dessiner_cellules(const Forme& s, const unsigned char* tiles, std::int64_t n, int y, int image_bits,
                unsigned char* out);
std::int64_t prendre_cellules(const Forme& s, unsigned char* tiles, std::int64_t n, int y, int image_bits,
                        const unsigned char* in);

}  // namespace tessil
