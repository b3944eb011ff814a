#include "tools/tessil/formats.hpp"
#include "tools/tessil/palette.hpp"
#include "tools/tessil/tiles.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tessil;

namespace {

using Bytes = std::vector<unsigned char>;

const char* const all_formats[] = {"1bpp", "1bpp-row", "nes", "gb", "snes4", "gba4", "md4", "sms4", "8bpp"};

Forme shape(const char* name, int w, int h)
{
    Forme s;
    EXPECT_TRUE(faire_forme(*trouver_format(name), w, h, s)) << name << " " << w << "x" << h;
    return s;
}

int bit(const unsigned char* t, std::int64_t byte, int from_left)
{
    return (t[byte] >> (7 - from_left)) & 1;
}

// Pixel (x, y) of a tile, read the plain way, one pixel at a time, from the
// description of each format.
int reference(const std::string& f, int w, const unsigned char* t, int x, int y)
{
    if (f == "1bpp") {
        const std::int64_t i = std::int64_t{y} * w + x;
        return bit(t, i / 8, i % 8);
    }
    if (f == "1bpp-row") return bit(t, y * ((w + 7) / 8) + x / 8, x % 8);
    const int bits = f == "nes" || f == "gb" ? 2 : f == "8bpp" ? 8 : 4;
    const std::int64_t cell = (std::int64_t{y} / 8 * (w / 8) + x / 8) * 8 * bits;
    const int r = y % 8, c = x % 8;
    if (f == "nes") return bit(t, cell + r, c) + 2 * bit(t, cell + 8 + r, c);
    if (f == "gb") return bit(t, cell + 2 * r, c) + 2 * bit(t, cell + 2 * r + 1, c);
    if (f == "snes4")
        return bit(t, cell + 2 * r, c) + 2 * bit(t, cell + 2 * r + 1, c) + 4 * bit(t, cell + 16 + 2 * r, c) +
               8 * bit(t, cell + 16 + 2 * r + 1, c);
    if (f == "sms4") {
        int v = 0;
        for (int k = 0; k < 4; ++k) v += bit(t, cell + 4 * r + k, c) << k;
        return v;
    }
    if (f == "8bpp") return t[cell + 8 * r + c];
    const unsigned char b = t[cell + 4 * r + c / 2];
    const bool low = (f == "gba4") == (c % 2 == 0);
    return low ? b & 15 : b >> 4;
}

Bytes random_bytes(std::int64_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes t(static_cast<std::size_t>(n));
    for (auto& b : t) b = static_cast<unsigned char>(gen());
    return t;
}

// The value of pixel (x, y) of a whole bitmap file held in memory, as the
// header describes it (40-byte header, bottom-up rows).
int pixel_of_file(const Bytes& f, std::int64_t x, std::int64_t y)
{
    const auto lire32 = [&](int at) {
        return static_cast<std::int64_t>(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | std::uint32_t{f[at + 3]} << 24);
    };
    const std::int64_t pixels = lire32(10), width = lire32(18), height = lire32(22), bits = f[28];
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    const std::int64_t at = pixels + (height - 1 - y) * stride;
    const std::int64_t b = x * bits;
    return (f[at + b / 8] >> (8 - bits - b % 8)) & ((1 << bits) - 1);
}

Bytes take_back(const Bytes& file, const Forme& s, std::int64_t count)
{
    Infos_bitmap b;
    EXPECT_EQ(lire_entete(file.data(), file.size(), b), Faute_entete::none);
    Disposition l;
    EXPECT_TRUE(disposition_insertion(b, count, l, s));
    Bytes tiles(static_cast<std::size_t>(count * s.bytes), 0);
    unsigned char map[256];
    for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
    Faute_pixel fault;
    EXPECT_TRUE(prendre_tuiles(file.data() + b.pixels + debut_bloc(b, l), l, b.top_down, map, tiles.data(), fault));
    return tiles;
}

}  // namespace

// One 8x8 tile of each format, its bytes written out by hand, and the
// values it must give: rows as digits (hexadecimal), top row first.
TEST(TessilFormats, HandWrittenTiles)
{
    struct Case {
        const char* format;
        Bytes tile;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> ramp = {"01230123", "32103210", "00000000", "33333333",
                                           "01010101", "02020202", "03030303", "10000001"};
    const Case cases[] = {
        {"1bpp-row", {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0xFF},
         {"10000000", "01000000", "00100000", "00010000", "00001000", "00000100", "00000010", "11111111"}},
        // Plane 0 for the eight rows, then plane 1.
        {"nes", {0x55, 0xAA, 0x00, 0xFF, 0x55, 0x00, 0x55, 0x81, 0x33, 0xCC, 0x00, 0xFF, 0x00, 0x55, 0x55, 0x00},
         ramp},
        // A byte of each plane row by row.
        {"gb", {0x55, 0x33, 0xAA, 0xCC, 0x00, 0x00, 0xFF, 0xFF, 0x55, 0x00, 0x00, 0x55, 0x55, 0x55, 0x81, 0x00},
         ramp},
        // Planes 0 and 1 as for gb, then planes 2 and 3: values 0 to 15 on row 0.
        {"snes4",
         {0x55, 0x33, 0x55, 0x33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0x0F, 0x00, 0x0F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {"01234567", "89ABCDEF", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"}},
        // Two pixels a byte, the left one low (gba4) or high (md4).
        {"gba4", {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}, {"01234567", "89ABCDEF", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"}},
        {"md4", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, {"01234567", "89ABCDEF", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"}},
        // The four planes of each row, plane 0 first.
        {"sms4", {0x55, 0x33, 0x0F, 0x00, 0x55, 0x33, 0x0F, 0xFF}, {"01234567", "89ABCDEF", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"}},
        {"8bpp", {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, 0x10, 0x20}, {}},
    };
    for (const Case& c : cases) {
        const Forme s = shape(c.format, 8, 8);
        Bytes tile = c.tile;
        tile.resize(static_cast<std::size_t>(s.bytes), 0);
        for (int y = 0; y < 8; ++y) {
            unsigned char px[8];
            lire_rangee(s, tile.data(), y, px);
            std::string got;
            for (unsigned char v : px) got += "0123456789ABCDEF"[v & 15];
            if (std::string(c.format) == "8bpp") {
                if (y == 0) {
                    EXPECT_EQ(Bytes(px, px + 8), Bytes(c.tile.begin(), c.tile.begin() + 8));
                }
                continue;
            }
            EXPECT_EQ(got, c.rows[y]) << c.format << " row " << y;
        }
    }
}

TEST(TessilFormats, SizesAndBytes)
{
    struct Case {
        const char* format;
        std::int64_t w, h;
        bool ok;
        std::int64_t bytes;
    };
    const Case cases[] = {
        {"1bpp", 12, 12, true, 18},   {"1bpp", 8, 8, true, 8},        {"1bpp", 5, 3, true, 2},
        {"1bpp", 1, 1, true, 1},      {"1bpp", 256, 256, true, 8192}, {"1bpp", 0, 8, false, 0},
        {"1bpp", 257, 8, false, 0},   {"1bpp-row", 12, 12, true, 24}, {"1bpp-row", 8, 8, true, 8},
        {"1bpp-row", 9, 2, true, 4},  {"nes", 8, 8, true, 16},        {"nes", 16, 16, true, 64},
        {"nes", 12, 8, false, 0},     {"nes", 8, 0, false, 0},        {"gb", 8, 16, true, 32},
        {"snes4", 8, 8, true, 32},    {"snes4", 16, 8, true, 64},     {"gba4", 256, 256, true, 32768},
        {"md4", 264, 8, false, 0},    {"sms4", 8, 8, true, 32},       {"8bpp", 8, 8, true, 64},
        {"8bpp", 256, 256, true, 65536}, {"8bpp", -8, 8, false, 0},
    };
    for (const Case& c : cases) {
        Forme s;
        ASSERT_EQ(faire_forme(*trouver_format(c.format), c.w, c.h, s), c.ok) << c.format << " " << c.w << "x" << c.h;
        if (c.ok) {
            EXPECT_EQ(s.bytes, c.bytes) << c.format << " " << c.w << "x" << c.h;
        }
    }
    EXPECT_EQ(trouver_format("NES"), nullptr);
    EXPECT_EQ(trouver_format("snes"), nullptr);
}

// Every format at several sizes, on seeded random tiles: each pixel of the
// bitmap extraction writes against the reference reading, then the bitmap
// read back gives the same bytes.
TEST(TessilFormats, EveryPixelAndTheRoundTrip)
{
    const int sizes[][2] = {{8, 8}, {16, 16}, {8, 16}, {16, 8}, {24, 8}, {12, 12}, {5, 3}, {1, 1}, {13, 20}};
    unsigned seed = 1;
    for (const char* name : all_formats) {
        const Format& f = *trouver_format(name);
        for (const auto& wh : sizes) {
            Forme s;
            if (!faire_forme(f, wh[0], wh[1], s)) continue;
            for (std::int64_t columns : {1, 3, 16}) {
                const std::int64_t count = 7;
                Bytes tiles = random_bytes(count * s.bytes, seed++);
                // Bits that are no pixel are not in the bitmap: zero here.
                Bytes clean(tiles.size(), 0);
                for (std::int64_t i = 0; i < count; ++i)
                    for (int y = 0; y < s.height; ++y) {
                        unsigned char px[256];
                        lire_rangee(s, tiles.data() + i * s.bytes, y, px);
                        ecrire_rangee(s, clean.data() + i * s.bytes, y, px);
                    }
                const Bytes file = faire_bitmap(clean.data(), count, columns, s, palette_de(f.values(), 0xFFFFFF, 0));
                const std::int64_t rows = (count + columns - 1) / columns;
                for (std::int64_t y = 0; y < rows * s.height; ++y)
                    for (std::int64_t x = 0; x < columns * s.width; ++x) {
                        const std::int64_t i = y / s.height * columns + x / s.width;
                        const int want = i < count ? reference(name, s.width, tiles.data() + i * s.bytes,
                                                               static_cast<int>(x % s.width),
                                                               static_cast<int>(y % s.height))
                                                   : 0;
                        ASSERT_EQ(pixel_of_file(file, x, y), want)
                            << name << " " << s.width << "x" << s.height << " columns " << columns << " x " << x << " y " << y;
                    }
                EXPECT_EQ(take_back(file, s, count), clean) << name << " " << s.width << "x" << s.height;
                if (f.cells()) {
                    EXPECT_EQ(clean, tiles) << name;  // cells have no bits to spare
                }
            }
        }
    }
}

TEST(TessilFormats, HeaderOfDeeperBitmaps)
{
    struct Case {
        const char* format;
        int bits, entries;
        std::int64_t header, stride;
    };
    // Three 8x8 tiles in two columns: 16 x 16 pixels.
    const Case cases[] = {
        {"1bpp-row", 1, 2, 62, 4}, {"nes", 4, 4, 70, 8}, {"snes4", 4, 16, 118, 8}, {"8bpp", 8, 256, 1078, 16},
    };
    for (const Case& c : cases) {
        const Forme s = shape(c.format, 8, 8);
        const Format& f = *s.format;
        const Bytes tiles(static_cast<std::size_t>(3 * s.bytes), 0);
        const Bytes file = faire_bitmap(tiles.data(), 3, 2, s, palette_de(f.values(), 0xFFFFFF, 0));
        ASSERT_EQ(file.size(), static_cast<std::size_t>(c.header + 16 * c.stride)) << c.format;
        EXPECT_EQ(file[10], c.header & 0xFF) << c.format;
        EXPECT_EQ(file[11], c.header >> 8) << c.format;
        EXPECT_EQ(file[28], c.bits) << c.format;
        // Colours used: 0 for two (as always), the count for the others.
        const int used = file[46] | file[47] << 8;
        EXPECT_EQ(used, c.bits == 1 ? 0 : c.entries) << c.format;
        // The grey ramp: entry 1 of four colours is 0x55, of sixteen 0x11.
        const unsigned char second = c.entries == 2 ? 0xFF : c.entries == 4 ? 0x55 : c.entries == 16 ? 0x11 : 1;
        EXPECT_EQ(Bytes(file.begin() + 58, file.begin() + 62), (Bytes{second, second, second, 0})) << c.format;
        Infos_bitmap b;
        ASSERT_EQ(lire_entete(file.data(), file.size(), b), Faute_entete::none) << c.format;
        EXPECT_EQ(b.bits, c.bits);
        EXPECT_EQ(b.colours, c.entries);
    }
}

TEST(TessilPalette, BlendAndGivenColours)
{
    struct Case {
        int values;
        std::uint32_t fg, bg;
        std::vector<std::uint32_t> given;
        std::vector<bool> set;
        std::vector<std::uint32_t> want;
    };
    const Case cases[] = {
        {2, 0xFFFFFF, 0x000000, {}, {}, {0x000000, 0xFFFFFF}},
        {4, 0xFFFFFF, 0x000000, {}, {}, {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}},
        // Each channel on its own, both ways, rounded to the nearest:
        // 0x10 + (0xA0 - 0x10) / 3 = 64, 0xC0 - 0x90 / 3 = 0x90, 0xFF * 1 / 3 = 85.
        {4, 0xA0B0FF, 0x10C000, {}, {}, {0x10C000, 0x40BB55, 0x70B5AA, 0xA0B0FF}},
        // 0xFF / 15 = 17 a step; 100 / 15 = 6.67 a step: 7, 13, 20...
        {16, 0x6400FF, 0x000000, {}, {}, {0x000000, 0x070011, 0x0D0022, 0x140033, 0x1B0044, 0x210055, 0x280066,
                                          0x2F0077, 0x350088, 0x3C0099, 0x4300AA, 0x4900BB, 0x5000CC, 0x5700DD,
                                          0x5D00EE, 0x6400FF}},
        // Given colours replace theirs; left out, the blend stays; beyond
        // the values, they are not used.
        {4, 0xFFFFFF, 0x000000, {0x112233, 0, 0x445566}, {true, false, true}, {0x112233, 0x555555, 0x445566, 0xFFFFFF}},
        {2, 0xFFFFFF, 0x000000, {1, 2, 3}, {true, true, true}, {1, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(palette_de(c.values, c.fg, c.bg, c.given, c.set), c.want) << c.values;
    const std::uint32_t a = 0xA0, b = 0x10;
    for (int v = 0; v < 256; ++v) {  // the blend against the plain formula
        const std::uint32_t want = static_cast<std::uint32_t>(b + (static_cast<double>(a) - b) * v / 255 + 0.5);
        ASSERT_EQ(palette_de(256, a, b)[v], want) << v;
    }
}

TEST(TessilPalette, ColourLists)
{
    struct Case {
        std::string text;
        bool ok;
        std::vector<std::uint32_t> colours;
        std::vector<bool> set;
    };
    const Case cases[] = {
        {"0x112233", true, {0x112233}, {true}},
        {"0x112233,,0xFFFFFF", true, {0x112233, 0, 0xFFFFFF}, {true, false, true}},
        {"16,0x1000000,-1", true, {16, 0, 0xFFFFFF}, {true, true, true}},
        {"", true, {0}, {false}},
        {"0x1,", true, {1, 0}, {true, false}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> colours;
        std::vector<bool> set;
        ASSERT_EQ(lire_couleurs(c.text, colours, set), c.ok) << c.text;
        EXPECT_EQ(colours, c.colours) << c.text;
        EXPECT_EQ(set, c.set) << c.text;
    }
    std::string many = "0";
    for (int i = 1; i < 256; ++i) many += ",0";
    std::vector<std::uint32_t> colours;
    std::vector<bool> set;
    EXPECT_TRUE(lire_couleurs(many, colours, set));
    EXPECT_FALSE(lire_couleurs(many + ",0", colours, set));
}

// Each entry of a bitmap's table takes the value of the nearest colour; a
// used entry as near to two values cannot be read.
TEST(TessilPalette, MappingByColour)
{
    const std::vector<std::uint32_t> grey = palette_de(4, 0xFFFFFF, 0);  // 00, 55, AA, FF
    struct Case {
        std::vector<std::uint32_t> table;  // 0xRRGGBB
        std::vector<int> used;
        Faute_association fault;
        std::vector<int> map;  // of the first entries
    };
    const Case cases[] = {
        {{0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}, {0, 1, 2, 3}, Faute_association::none, {0, 1, 2, 3}},
        // Reordered, and near colours rather than equal ones.
        {{0xFFFFFF, 0xA0A0A0, 0x000000, 0x505A50}, {0, 1, 2, 3}, Faute_association::none, {3, 2, 0, 1}},
        // Either side of halfway between 00 and 55, and between 55 and AA.
        {{0x000000, 0x2A2A2A, 0x2B2B2B}, {0, 1}, Faute_association::none, {0, 0, 1}},
        {{0x000000, 0x808080, 0xFFFFFF}, {0, 2}, Faute_association::none, {0, 2, 3}},
        // Distances sum the three channels: pure green is nearest 55.
        {{0x7F7F7F, 0x00FF00}, {0}, Faute_association::none, {1, 1}},
    };
    for (const Case& c : cases) {
        Bytes table;
        for (std::uint32_t rgb : c.table) table.insert(table.end(), {static_cast<unsigned char>(rgb), static_cast<unsigned char>(rgb >> 8), static_cast<unsigned char>(rgb >> 16), 0});
        bool used[256] = {};
        for (int u : c.used) used[u] = true;
        unsigned char map[256];
        ASSERT_EQ(associer_par_couleur(table.data(), static_cast<std::int64_t>(c.table.size()), 4, grey, used, map), c.fault);
        for (std::size_t i = 0; i < c.map.size(); ++i) EXPECT_EQ(map[i], c.map[i]) << i;
        EXPECT_EQ(map[200], 200);  // past the table: its own number
    }
    // An entry exactly halfway between two values, used or not.
    const std::vector<std::uint32_t> two = {0x000000, 0x000002, 0x0000FF};
    const Bytes table = {1, 0, 0, 0, 0xFF, 0, 0, 0};
    unsigned char map[256];
    bool used[256] = {};
    EXPECT_EQ(associer_par_couleur(table.data(), 2, 4, two, used, map), Faute_association::none);
    used[0] = true;
    EXPECT_EQ(associer_par_couleur(table.data(), 2, 4, two, used, map), Faute_association::unclear);
    // Two values of one colour cannot be told apart either.
    const std::vector<std::uint32_t> same = {0x000000, 0xFFFFFF, 0xFFFFFF};
    const Bytes white = {0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(associer_par_couleur(white.data(), 1, 4, same, used, map), Faute_association::unclear);
}
