// Whole runs of tessil on bitmaps of every depth: those it extracts, the
// same images as image tools re-save them (deeper, palettes reordered or
// padded), and those that must be refused with the ROM left as it was.
#include "tools/tessil/tessil.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support.hpp"

namespace {

// An indexed image: its colour table (0xRRGGBB) and a pixel index a byte,
// top row first.
struct Image {
    std::int64_t width = 0, height = 0;
    int bits = 8;
    std::vector<std::uint32_t> table;
    std::vector<unsigned char> px;
    unsigned char& at(std::int64_t x, std::int64_t y) { return px[static_cast<std::size_t>(y * width + x)]; }
};

std::uint32_t lire32(const std::string& f, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(f[at + i]);
    return v;
}

void ecrire32(std::string& f, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
}

std::int64_t stride(std::int64_t width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// Reads a bottom-up bitmap with a 40-byte header, as tessil writes them.
Image decode(const std::string& f)
{
    Image m;
    m.width = lire32(f, 18);
    m.height = lire32(f, 22);
    m.bits = f[28];
    const std::uint32_t used = lire32(f, 46);
    const std::size_t colours = used ? used : 1u << m.bits;
    for (std::size_t i = 0; i < colours; ++i) m.table.push_back(lire32(f, 54 + 4 * i) & 0xFFFFFF);
    const std::int64_t s = stride(m.width, m.bits);
    for (std::int64_t y = 0; y < m.height; ++y)
        for (std::int64_t x = 0; x < m.width; ++x) {
            const std::int64_t bit = x * m.bits;
            const unsigned char b = static_cast<unsigned char>(f[lire32(f, 10) + (m.height - 1 - y) * s + bit / 8]);
            m.px.push_back(static_cast<unsigned char>((b >> (8 - m.bits - bit % 8)) & ((1 << m.bits) - 1)));
        }
    return m;
}

// Writes it with a 40-byte header and `m.bits` a pixel; `used` is the
// colours-used field, -1 for the size of the table.
std::string encode(const Image& m, bool top_down = false, std::int64_t used = -1)
{
    const std::int64_t s = stride(m.width, m.bits);
    const std::size_t pixels = 54 + 4 * m.table.size();
    std::string f(pixels + static_cast<std::size_t>(s * m.height), '\0');
    f[0] = 'B';
    f[1] = 'M';
    ecrire32(f, 2, static_cast<std::uint32_t>(f.size()));
    ecrire32(f, 10, static_cast<std::uint32_t>(pixels));
    ecrire32(f, 14, 40);
    ecrire32(f, 18, static_cast<std::uint32_t>(m.width));
    ecrire32(f, 22, static_cast<std::uint32_t>(top_down ? -m.height : m.height));
    f[26] = 1;
    f[28] = static_cast<char>(m.bits);
    ecrire32(f, 46, static_cast<std::uint32_t>(used < 0 ? static_cast<std::int64_t>(m.table.size()) : used));
    for (std::size_t i = 0; i < m.table.size(); ++i) ecrire32(f, 54 + 4 * i, m.table[i]);
    for (std::int64_t y = 0; y < m.height; ++y)
        for (std::int64_t x = 0; x < m.width; ++x) {
            const std::int64_t bit = x * m.bits;
            const std::int64_t row = top_down ? y : m.height - 1 - y;
            char& b = f[pixels + static_cast<std::size_t>(row * s + bit / 8)];
            b = static_cast<char>(b | m.px[static_cast<std::size_t>(y * m.width + x)] << (8 - m.bits - bit % 8));
        }
    return f;
}

// The same picture with its table in another order: entry i goes to order[i].
Image reorder(Image m, const std::vector<int>& order)
{
    std::vector<std::uint32_t> table(m.table.size());
    for (std::size_t i = 0; i < order.size(); ++i) table[order[i]] = m.table[i];
    for (unsigned char& p : m.px) p = static_cast<unsigned char>(order[p]);
    m.table = table;
    return m;
}

// As 8 bits a pixel with 256 entries, those past the table black, as
// image editors re-save a 4-bit bitmap.
Image deeper(Image m)
{
    m.bits = 8;
    m.table.resize(256, 0);
    return m;
}

struct Ran {
    int status;
    std::string said;
};

Ran executer(const std::vector<std::string>& args)
{
    std::FILE* out = std::tmpfile();
    const int status = tessil::executer(args, out);
    std::string said(4096, '\0');
    std::rewind(out);
    said.resize(std::fread(&said[0], 1, said.size(), out));
    std::fclose(out);
    return {status, said};
}

std::string random_rom(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string r(n, '\0');
    for (char& c : r) c = static_cast<char>(gen());
    return r;
}

}  // namespace

// Extracted, re-saved by a tool, inserted back: the same bytes, whatever
// the depth and the order of the palette, given the colours it was
// extracted with.
TEST(TessilBitmaps, ResavedBitmapsGiveBackTheTiles)
{
    const std::string rom = chemin_test("font.rom"), bmp = chemin_test("font.bmp"), again = chemin_test("again.bmp");
    const std::string out = chemin_test("out.rom");
    const std::string note = "note: the palette of " + again + " lists the colours in another order; pixels were mapped by colour\n";
    struct Case {
        std::vector<std::string> format;  // and the colours, the same both ways
        std::function<Image(const Image&)> resave;
        bool by_colour;  // -b 0 (the default) given to insertion alone
        std::string said;
    };
    const std::vector<int> backwards4 = {3, 2, 1, 0};
    std::vector<int> shuffled16 = {5, 0, 15, 1, 14, 2, 13, 3, 12, 4, 11, 6, 10, 7, 9, 8};
    const Case cases[] = {
        {{"-m", "nes"}, [](const Image& m) { return deeper(m); }, false, ""},
        {{"-m", "nes"}, [](const Image& m) { return deeper(m); }, true, ""},
        {{"-m", "gb", "-W", "16"}, [&](const Image& m) { return reorder(m, backwards4); }, true, note},
        {{"-m", "nes", "-f", "0x102030"}, [&](const Image& m) { return deeper(reorder(m, backwards4)); }, false, note},
        {{"-m", "snes4"}, [](const Image& m) { return deeper(m); }, true, ""},
        {{"-m", "snes4", "-P", "0xFF00FF,0x00FF00"}, [&](const Image& m) { return reorder(m, shuffled16); }, false, note},
        {{"-m", "md4", "-H", "16"}, [&](const Image& m) { return deeper(reorder(m, shuffled16)); }, true, note},
        {{"-m", "sms4"}, [](const Image& m) { return m; }, true, ""},
        {{"-m", "8bpp"}, [](const Image& m) {
             std::vector<int> o(256);
             for (int i = 0; i < 256; ++i) o[i] = 255 - i;
             return reorder(m, o);
         }, true, note},
        // The default format from a deeper bitmap, indexes as they are or
        // black first, as tools often write it.
        {{}, [](const Image& m) { return deeper(m); }, false, ""},
        {{"-f", "0", "-b", "0xFFFFFF"},
         [](const Image& m) {
             Image d = m;
             d.bits = 4;
             d.table.resize(16, 0xFFFFFF);
             return reorder(d, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
         },
         false, note},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        const std::string bytes = random_rom(21 * 64 * 4, seed++);
        ecrire(rom, bytes);
        std::vector<std::string> e = {"-e", "-t", "21", "-c", "5"};
        e.insert(e.end(), c.format.begin(), c.format.end());
        e.insert(e.end(), {rom, bmp});
        ASSERT_EQ(executer(e).status, 0) << e[6];
        ecrire(again, encode(c.resave(decode(lire(bmp)))));
        std::vector<std::string> i = {"-i", "-n", "-t", "21"};
        i.insert(i.end(), c.format.begin(), c.format.end());
        if (c.by_colour) i.insert(i.end(), {"-b", "0"});
        i.insert(i.end(), {out, again});
        const Ran r = executer(i);
        EXPECT_EQ(r.status, 0) << i[5];
        EXPECT_EQ(r.said, c.said) << i[5];
        const std::string back = lire(out);
        EXPECT_EQ(back, bytes.substr(0, back.size())) << i[5];
        EXPECT_GT(back.size(), 0u);
    }
}

// Runs that must be refused: the message, status 1, the ROM as it was.
TEST(TessilBitmaps, Refusals)
{
    const std::string rom = chemin_test("target.rom"), bmp = chemin_test("in.bmp");
    const std::string original(2000, '\x5A');
    // Two nes tiles side by side, 16 x 8 pixels, with the grey ramp.
    Image nes;
    nes.width = 16;
    nes.height = 8;
    nes.bits = 4;
    nes.table = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
    nes.px.assign(16 * 8, 1);
    struct Case {
        std::vector<std::string> args;  // before the file names
        std::function<std::string()> bitmap;
        std::string said;
    };
    const std::string beyond = "bitmap file " + bmp + " has the value ";
    const Case cases[] = {
        // The first value out of range in reading order: row 1 of tile 1
        // comes before row 5 of tile 0.
        {{"-m", "nes"}, [&] { Image m = nes; m.at(3, 5) = 4; m.at(10, 1) = 9; m.at(15, 1) = 5; return encode(m); },
         beyond + "9 at pixel 10,1, beyond the 4 values of nes\n"},
        {{"-m", "nes"}, [&] { Image m = nes; m.at(0, 7) = 15; return encode(m, true); },
         beyond + "15 at pixel 0,7, beyond the 4 values of nes\n"},
        {{"-m", "1bpp-row", "-W", "8", "-H", "8"}, [&] { Image m = nes; m.at(0, 0) = 2; return encode(m); },
         beyond + "2 at pixel 0,0, beyond the 2 values of 1bpp-row\n"},
        {{"-m", "snes4", "-t", "1"}, [&] { Image m = deeper(nes); m.at(7, 7) = 16; return encode(m); },
         beyond + "16 at pixel 7,7, beyond the 16 values of snes4\n"},
        // With colours, an index past the colour table keeps its number.
        {{"-m", "nes", "-f", "0xFFFFFF"}, [&] { Image m = deeper(nes); m.table.resize(4); m.at(2, 0) = 200; return encode(m); },
         beyond + "200 at pixel 2,0, beyond the 4 values of nes\n"},
        // The default format reads deeper bitmaps, values 0 and 1 only.
        {{}, [&] { Image m = deeper(nes); m.width = 24; m.height = 12; m.px.assign(288, 0); m.at(11, 11) = 2; return encode(m); },
         beyond + "2 at pixel 11,11, beyond the 2 values of 1bpp\n"},
        // A used entry halfway between two values of the palette.
        {{"-m", "nes", "-P", "0,0x000010"}, [&] { Image m = nes; m.table[1] = 0x000008; return encode(m); },
         "bitmap file " + bmp + " has a palette whose colours cannot be told apart\n"},
        {{"-m", "nes", "-P", "0,0xFFFFFF,0xFFFFFF"}, [&] { Image m = nes; m.table[1] = 0xF0F0F0; return encode(m); },
         "bitmap file " + bmp + " has a palette whose colours cannot be told apart\n"},
        {{"-m", "nes", "-f", "0x123456", "-b", "0x123456"}, [&] { return encode(nes); },
         "foreground and background colours are the same\n"},
        {{"-m", "8bpp"}, [&] { std::string f = encode(nes); f[28] = 24; return f; },
         bmp + " is not an indexed bitmap of 1, 4 or 8 bits per pixel\n"},
        {{"-m", "gba4", "-W", "24"}, [&] { return encode(nes); }, "bitmap file " + bmp + " is too small\n"},
        {{"-m", "nes", "-W", "12"}, [&] { return encode(nes); }, "tile size 12x8 is not valid for nes\n"},
        {{"-m", "8bpp", "-H", "264"}, [&] { return encode(nes); }, "tile size 8x264 is not valid for 8bpp\n"},
        {{"-W", "0"}, [&] { return encode(nes); }, "tile size 0x12 is not valid for 1bpp\n"},
        {{"-m", "1bpp-row", "-W", "257", "-H", "1"}, [&] { return encode(nes); }, "tile size 257x1 is not valid for 1bpp-row\n"},
    };
    for (const Case& c : cases) {
        ecrire(rom, original);
        ecrire(bmp, c.bitmap());
        std::vector<std::string> args = {"-i", "-t", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {rom, bmp});
        const Ran r = executer(args);
        EXPECT_EQ(r.status, 1) << c.said;
        EXPECT_EQ(r.said, c.said);
        EXPECT_EQ(lire(rom), original) << c.said;
    }
}

// A used entry exactly halfway is refused; unused entries never are, and
// pixels outside the tiles' cells are not read.
TEST(TessilBitmaps, OnlyThePixelsOfTheTilesCount)
{
    const std::string rom = chemin_test("target.rom"), bmp = chemin_test("in.bmp");
    Image m;
    m.width = 20;  // two cells of 8 and four columns of nothing
    m.height = 10;
    m.bits = 8;
    m.table = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF, 0x000008};
    m.px.assign(200, 3);
    m.at(17, 0) = 4;   // halfway between the first two colours, outside the cells
    m.at(5, 9) = 250;  // below the grid row
    ecrire(bmp, encode(m));
    ecrire(rom, "");
    const Ran r = executer({"-i", "-t", "2", "-m", "gb", "-P", "0,0x000010", rom, bmp});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.said, "");
    EXPECT_EQ(lire(rom), std::string(32, '\xFF'));
}

// The bitmaps of each depth, as extraction writes them, byte for byte.
TEST(TessilBitmaps, ExtractedFiles)
{
    const std::string rom = chemin_test("font.rom"), bmp = chemin_test("font.bmp");
    // One nes tile: plane 0 then plane 1, rows of 0123 0123 and 3210 3210.
    std::string tile;
    for (int r = 0; r < 8; ++r) tile += r % 2 ? '\xAA' : '\x55';
    for (int r = 0; r < 8; ++r) tile += r % 2 ? '\xCC' : '\x33';
    ecrire(rom, tile);
    ASSERT_EQ(executer({"-t", "1", "-c", "1", "-m", "nes", "-f", "0x0000FF", "-b", "0xFF0000", rom, bmp}).status, 0);
    const std::string f = lire(bmp);
    ASSERT_EQ(f.size(), 70u + 32u);
    const std::string header("BM\x66\0\0\0\0\0\0\0\x46\0\0\0\x28\0\0\0\x08\0\0\0\x08\0\0\0\x01\0\x04\0"
                             "\0\0\0\0\x20\0\0\0\xC4\x0E\0\0\xC4\x0E\0\0\x04\0\0\0\0\0\0\0",
                             54);
    EXPECT_EQ(f.substr(0, 54), header);
    // Red to blue in thirds: 0xFF0000, 0xAA0055, 0x5500AA, 0x0000FF as blue, green, red.
    EXPECT_EQ(f.substr(54, 16), std::string("\0\0\xFF\0\x55\0\xAA\0\xAA\0\x55\0\xFF\0\0\0", 16));
    for (int y = 0; y < 8; ++y) {  // bottom row first
        const std::string row = f.substr(70 + 4 * (7 - y), 4);
        EXPECT_EQ(row, y % 2 ? std::string("\x32\x10\x32\x10", 4) : std::string("\x01\x23\x01\x23", 4)) << y;
    }
}
