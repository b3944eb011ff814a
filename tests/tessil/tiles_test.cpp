#include "tools/tessil/tiles.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace tessil;

namespace {

using Bytes = std::vector<unsigned char>;

bool bit_at(const unsigned char* p, std::int64_t i)
{
    return (p[i / 8] >> (7 - i % 8)) & 1;
}

Bytes random_tiles(std::int64_t count, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes t(static_cast<std::size_t>(count * tile_bytes));
    for (auto& b : t) b = static_cast<unsigned char>(gen());
    return t;
}

// Reads tiles back from a whole bitmap file held in memory, as insertion does.
Bytes take_from_file(const Bytes& file, std::int64_t count)
{
    Infos_bitmap b;
    EXPECT_EQ(lire_entete(file.data(), file.size(), b), Faute_entete::none);
    Disposition l;
    EXPECT_TRUE(disposition_insertion(b, count, l));
    Bytes tiles(static_cast<std::size_t>(count * tile_bytes), 0);
    prendre_tuiles(file.data() + b.pixels + debut_bloc(b, l), l, b.top_down, tiles.data());
    return tiles;
}

void ecrire32(Bytes& f, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

TEST(TessilLayout, Extraction)
{
    struct Case { std::int64_t count, columns, rows, width, height, stride, image; };
    const Case cases[] = {
        {20, 16, 2, 192, 24, 24, 576},
        {20, 5, 4, 60, 48, 8, 384},
        {1, 1, 1, 12, 12, 4, 48},
        {16, 16, 1, 192, 12, 24, 288},
        {17, 16, 2, 192, 24, 24, 576},
        {3, 8, 1, 96, 12, 12, 144},
    };
    for (const Case& c : cases) {
        Disposition l;
        ASSERT_EQ(disposition_extraction(c.count, c.columns, l), Faute_taille::none) << c.count;
        EXPECT_EQ(l.rows, c.rows) << c.count << " " << c.columns;
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.stride, c.stride);
        EXPECT_EQ(l.image, c.image);
    }
}

TEST(TessilLayout, SizesBeyondTheHeaderFields)
{
    struct Case { std::int64_t count, columns; Faute_taille fault; };
    const Case cases[] = {
        // Width 12 * columns must fit a signed 32-bit field.
        {1, 178956970, Faute_taille::none},
        {1, 178956971, Faute_taille::columns},
        {1, INT64_MAX, Faute_taille::columns},
        // One grid row already too large: the columns are to blame.
        {178956971, 178956970, Faute_taille::count},
        // 62 + image size must fit the 32-bit file size field: 16 columns
        // make 288 bytes per grid row, so 14913080 rows fit and one more not.
        {238609280, 16, Faute_taille::none},
        {238609281, 16, Faute_taille::count},
        {INT64_MAX, 16, Faute_taille::count},
        {INT64_MAX, 1, Faute_taille::count},
    };
    for (const Case& c : cases) {
        Disposition l;
        EXPECT_EQ(disposition_extraction(c.count, c.columns, l), c.fault) << c.count << " " << c.columns;
    }
}

TEST(TessilBitmap, HeaderBytes)
{
    const Bytes tiles(20 * tile_bytes, 0);
    const Bytes file = faire_bitmap(tiles.data(), 20, 16, 0x123456, 0xABCDEF);
    ASSERT_EQ(file.size(), 638u);
    const unsigned char expected[62] = {
        'B', 'M', 0x7E, 0x02, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,     // file header
        40, 0, 0, 0, 192, 0, 0, 0, 24, 0, 0, 0, 1, 0, 1, 0,      // size, width, height, planes, bits
        0, 0, 0, 0, 0x40, 0x02, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,                                  // colours used, important
        0xEF, 0xCD, 0xAB, 0, 0x56, 0x34, 0x12, 0,                // background, foreground
    };
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 62), Bytes(expected, expected + 62));
    for (std::size_t i = 62; i < file.size(); ++i) ASSERT_EQ(file[i], 0) << i;
}

TEST(TessilBitmap, SingleTiles)
{
    // A full tile, a tile with its first pixel set, and one whose byte 1 holds
    // the end of row 0 (high half) and the start of row 1 (low half).
    Bytes full(tile_bytes, 0xFF);
    Bytes corner(tile_bytes, 0);
    corner[0] = 0x80;
    Bytes shared(tile_bytes, 0);
    shared[1] = 0x3C;  // row 0 pixels 10, 11; row 1 pixels 0, 1

    Bytes f = faire_bitmap(full.data(), 1, 1, 0xFFFFFF, 0);
    ASSERT_EQ(f.size(), 62u + 48u);
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(Bytes(f.begin() + 62 + 4 * r, f.begin() + 66 + 4 * r), (Bytes{0xFF, 0xF0, 0, 0})) << r;

    Bytes c = faire_bitmap(corner.data(), 1, 1, 0xFFFFFF, 0);
    Bytes rows(48, 0);
    rows[44] = 0x80;  // the top row is stored last
    EXPECT_EQ(Bytes(c.begin() + 62, c.end()), rows);

    Bytes s = faire_bitmap(shared.data(), 1, 1, 0xFFFFFF, 0);
    rows.assign(48, 0);
    rows[44 + 1] = 0x30;  // top row, pixels 10 and 11
    rows[40] = 0xC0;      // second row, pixels 0 and 1
    EXPECT_EQ(Bytes(s.begin() + 62, s.end()), rows);
}

TEST(TessilBitmap, OddColumnsStartInTheMiddleOfAByte)
{
    Bytes tiles(3 * tile_bytes, 0);
    std::fill(tiles.begin() + tile_bytes, tiles.begin() + 2 * tile_bytes, 0xFF);  // tile 1 full
    const Bytes f = faire_bitmap(tiles.data(), 3, 3, 0xFFFFFF, 0);
    ASSERT_EQ(f.size(), 62u + 12u * 8u);  // 36 pixels: stride 8
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(Bytes(f.begin() + 62 + 8 * r, f.begin() + 70 + 8 * r),
                  (Bytes{0, 0x0F, 0xFF, 0, 0, 0, 0, 0})) << r;
}

// Every pixel of the image against the plain rule: pixel (x, y) is bit
// 12 * (y mod 12) + x mod 12 of the tile in cell (x div 12, y div 12).
TEST(TessilBitmap, EveryPixelFollowsTheGrid)
{
    const std::int64_t counts[] = {1, 5, 16, 20, 37};
    const std::int64_t columns[] = {1, 3, 5, 16, 40};
    unsigned seed = 1;
    for (std::int64_t n : counts)
        for (std::int64_t k : columns) {
            const Bytes tiles = random_tiles(n, seed++);
            const Bytes f = faire_bitmap(tiles.data(), n, k, 0xFFFFFF, 0);
            Disposition l;
            disposition_extraction(n, k, l);
            ASSERT_EQ(f.size(), static_cast<std::size_t>(62 + l.image));
            for (std::int64_t y = 0; y < l.height; ++y) {
                const unsigned char* row = f.data() + 62 + (l.height - 1 - y) * l.stride;
                for (std::int64_t x = 0; x < l.stride * 8; ++x) {
                    const std::int64_t i = (y / 12) * k + x / 12;
                    bool want = false;
                    if (x < l.width && i < n)
                        want = bit_at(tiles.data() + i * tile_bytes, (y % 12) * 12 + x % 12);
                    ASSERT_EQ(bit_at(row, x), want) << n << " " << k << " x " << x << " y " << y;
                }
            }
        }
}

TEST(TessilBitmap, RoundTripBottomUpAndTopDown)
{
    unsigned seed = 100;
    for (std::int64_t n : {1, 2, 15, 16, 17, 40})
        for (std::int64_t k : {1, 2, 7, 16, 64}) {
            const Bytes tiles = random_tiles(n, seed++);
            Bytes f = faire_bitmap(tiles.data(), n, k, 0xFFFFFF, 0);
            EXPECT_EQ(take_from_file(f, n), tiles) << n << " " << k;

            // The same image stored top row first, with a negative height.
            Disposition l;
            disposition_extraction(n, k, l);
            Bytes t(f.begin(), f.begin() + 62);
            ecrire32(t, 22, static_cast<std::uint32_t>(-l.height));
            for (std::int64_t s = l.height - 1; s >= 0; --s)
                t.insert(t.end(), f.begin() + 62 + s * l.stride, f.begin() + 62 + (s + 1) * l.stride);
            EXPECT_EQ(take_from_file(t, n), tiles) << "top-down " << n << " " << k;
        }
}

TEST(TessilBitmap, InsertionReadsFewerTilesThanTheGridHolds)
{
    // Grid rows are counted from the top of the image, whatever its height.
    const Bytes tiles = random_tiles(40, 7);
    const Bytes f = faire_bitmap(tiles.data(), 40, 16, 0xFFFFFF, 0);
    for (std::int64_t n : {1, 16, 17, 32})
        EXPECT_EQ(take_from_file(f, n), Bytes(tiles.begin(), tiles.begin() + n * tile_bytes)) << n;
}

namespace {

// A 62-byte start of a bitmap with the given information header size.
Bytes header(std::uint32_t info, std::int32_t width, std::int32_t height, int bits = 1)
{
    Bytes h(62, 0);
    h[0] = 'B';
    h[1] = 'M';
    ecrire32(h, 10, 14 + info + 8);
    ecrire32(h, 14, info);
    if (info == 12) {
        h[18] = static_cast<unsigned char>(width);
        h[19] = static_cast<unsigned char>(width >> 8);
        h[20] = static_cast<unsigned char>(height);
        h[21] = static_cast<unsigned char>(height >> 8);
        h[22] = 1;
        h[24] = static_cast<unsigned char>(bits);
    } else {
        ecrire32(h, 18, static_cast<std::uint32_t>(width));
        ecrire32(h, 22, static_cast<std::uint32_t>(height));
        h[26] = 1;
        h[28] = static_cast<unsigned char>(bits);
    }
    return h;
}

}  // namespace

TEST(TessilHeader, Kinds)
{
    struct Case { std::uint32_t info; std::int32_t height; std::int64_t rows; bool top_down; };
    const Case cases[] = {
        {40, 24, 24, false}, {108, 24, 24, false}, {124, -36, 36, true}, {12, 24, 24, false},
        {40, INT32_MIN, 2147483648ll, true},
    };
    for (const Case& c : cases) {
        Infos_bitmap b;
        ASSERT_EQ(lire_entete(header(c.info, 200, c.height).data(), 62, b), Faute_entete::none) << c.info;
        EXPECT_EQ(b.pixels, 14 + c.info + 8);
        EXPECT_EQ(b.width, 200);
        EXPECT_EQ(b.height, c.rows);
        EXPECT_EQ(b.top_down, c.top_down);
    }
}

TEST(TessilHeader, Faults)
{
    Infos_bitmap b;
    Bytes h = header(40, 24, 24);
    EXPECT_EQ(lire_entete(h.data(), 61, b), Faute_entete::too_small);
    h[1] = 'N';
    EXPECT_EQ(lire_entete(h.data(), 62, b), Faute_entete::not_bitmap);
    // Indexed bitmaps of 1, 4 and 8 bits are read; other depths are not.
    for (int bits : {2, 16, 24, 32}) {
        EXPECT_EQ(lire_entete(header(40, 24, 24, bits).data(), 62, b), Faute_entete::not_monochrome) << bits;
        EXPECT_EQ(lire_entete(header(12, 24, 24, bits).data(), 62, b), Faute_entete::not_monochrome) << bits;
    }
    EXPECT_EQ(lire_entete(header(20, 24, 24).data(), 62, b), Faute_entete::not_bitmap);
    h = header(40, 24, 24);
    h[30] = 3;  // bit fields
    EXPECT_EQ(lire_entete(h.data(), 62, b), Faute_entete::compressed);
    h = header(124, 24, 24);
    ecrire32(h, 10, 62);  // pixel rows inside the 124-byte header
    EXPECT_EQ(lire_entete(h.data(), 62, b), Faute_entete::not_bitmap);
    h = header(0xFFFFFFFF, 24, 24);
    ecrire32(h, 10, 0xFFFFFFFF);
    EXPECT_EQ(lire_entete(h.data(), 62, b), Faute_entete::not_bitmap);
}

TEST(TessilHeader, InsertionGrid)
{
    struct Case {
        std::int32_t width, height;
        std::uint32_t image;
        std::int64_t count;
        bool ok;
        std::int64_t columns, stride, start;
    };
    const Case cases[] = {
        {192, 24, 576, 20, true, 16, 24, 0},
        {192, 24, 0, 20, true, 16, 24, 0},       // image size not given
        {192, 24, 575, 20, false, 0, 0, 0},      // image size short of the rows
        {192, 24, 600, 32, true, 16, 24, 0},     // larger is fine
        {192, 24, 576, 33, false, 0, 0, 0},      // fewer cells than tiles
        {200, 24, 0, 17, true, 16, 28, 0},       // stride of the file's own width
        {200, 40, 0, 16, true, 16, 28, 28 * 28}, // bottom-up: the top row is stored last
        {11, 24, 0, 1, false, 0, 0, 0},
        {24, 11, 0, 1, false, 0, 0, 0},
        {-192, 24, 0, 1, false, 0, 0, 0},
        {12, 12, 0, 1, true, 1, 4, 0},
    };
    for (const Case& c : cases) {
        Bytes h = header(40, c.width, c.height);
        ecrire32(h, 34, c.image);
        Infos_bitmap b;
        ASSERT_EQ(lire_entete(h.data(), 62, b), Faute_entete::none);
        Disposition l;
        ASSERT_EQ(disposition_insertion(b, c.count, l), c.ok) << c.width << "x" << c.height << " " << c.count;
        if (!c.ok) continue;
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.stride, c.stride);
        EXPECT_EQ(debut_bloc(b, l), c.start);
        EXPECT_EQ(taille_bloc(l), 12 * l.rows * l.stride);
    }
}

// The colour table sits right after the information header: 3 bytes an entry
// after the old 12-byte header, 4 after the others, whose colours-used field
// gives the count (0 meaning as many as one bit indexes).
TEST(TessilHeader, PaletteWhereTheHeaderEnds)
{
    struct Case {
        std::uint32_t info, used, pixels;
        std::int64_t palette;
        int entry;
        std::int64_t colours;
    };
    const Case cases[] = {
        {12, 0, 32, 26, 3, 2},    {40, 0, 62, 54, 4, 2},    {40, 2, 62, 54, 4, 2},
        {108, 2, 130, 122, 4, 2}, {124, 0, 146, 138, 4, 2}, {40, 1, 62, 54, 4, 1},
        {40, 256, 1078, 54, 4, 256},
        // Entries that the pixel rows overlap are no colours.
        {40, 256, 62, 54, 4, 2}, {40, 0, 58, 54, 4, 1}, {40, 2, 54, 54, 4, 0}, {12, 0, 31, 26, 3, 1},
    };
    for (const Case& c : cases) {
        Bytes h = header(c.info, 24, 24);
        ecrire32(h, 10, c.pixels);
        if (c.info != 12) ecrire32(h, 46, c.used);
        Infos_bitmap b;
        ASSERT_EQ(lire_entete(h.data(), 62, b), Faute_entete::none) << c.info;
        EXPECT_EQ(b.palette, c.palette) << c.info;
        EXPECT_EQ(b.entry, c.entry) << c.info;
        EXPECT_EQ(b.colours, c.colours) << c.info << " " << c.used << " " << c.pixels;
    }
}

// Each of the two entries is read as the nearer of the two colours, by the
// squared distance in RGB; a palette whose entries do not fall one on each
// side cannot be read so.
TEST(TessilPalette, EntriesReadAsTheNearerColour)
{
    struct Case {
        std::uint32_t zero, one;  // the entries, 0xRRGGBB
        std::uint32_t fg, bg;
        Ordre_palette order;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, Ordre_palette::direct},
        {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, Ordre_palette::direct},
        // Black first, as image tools write a two-colour image: drawn black
        // on white, the indexes are swapped.
        {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, Ordre_palette::reversed},
        // Colours drawn on, then reduced to black and white by a tool.
        {0x000000, 0xFFFFFF, 0x102030, 0xA0B0C0, Ordre_palette::reversed},
        {0xFFFFFF, 0x000000, 0x102030, 0xA0B0C0, Ordre_palette::direct},
        // Near colours, not equal ones; the channels are read blue, green, red.
        {0xFE0000, 0x0000FE, 0xFF0000, 0x0000FF, Ordre_palette::reversed},
        {0x00FF01, 0x010100, 0x000000, 0x00FF00, Ordre_palette::direct},
        // Both entries nearer the background, both the same, one halfway.
        {0x000000, 0x101010, 0xFFFFFF, 0x000000, Ordre_palette::unclear},
        {0x808080, 0x808080, 0xFFFFFF, 0x000000, Ordre_palette::unclear},
        {0x000000, 0x800000, 0xFF0000, 0x010000, Ordre_palette::unclear},
        {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF, Ordre_palette::unclear},
    };
    for (const Case& c : cases)
        for (int entry : {3, 4}) {
            Infos_bitmap b;
            b.entry = entry;
            Bytes table(8, 0xEE);
            for (int i = 0; i < 3; ++i) {
                table[i] = static_cast<unsigned char>(c.zero >> (8 * i));
                table[entry + i] = static_cast<unsigned char>(c.one >> (8 * i));
            }
            EXPECT_EQ(ordre_palette(table.data(), b, c.fg, c.bg), c.order)
                << std::hex << c.zero << " " << c.one << " fg " << c.fg << " bg " << c.bg << " entry "
                << entry;
        }
    // A table of one colour cannot tell two apart.
    Infos_bitmap one;
    one.colours = 1;
    const Bytes table = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(ordre_palette(table.data(), one, 0xFFFFFF, 0), Ordre_palette::unclear);
}
