#include "tools/tessil/tessil.hpp"

#include "fichier_entier/fichier_entier.hpp"
#include "tools/tessil/options.hpp"
#include "tools/tessil/palette.hpp"
#include "tools/tessil/tiles.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace tessil {

namespace {

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

constexpr std::int64_t long_max = std::numeric_limits<long>::max();

// Length of a stream by seeking to its end, position restored; -1 when it
// has none.
std::int64_t length_of(std::FILE* f)
{
    const long p = std::ftell(f);
    if (p < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long n = std::ftell(f);
    std::fseek(f, p, SEEK_SET);
    return n;
}

// Whether a stream just opened can be read; the stream is left where it was.
bool readable(std::FILE* f)
{
    const int first = std::fgetc(f);
    if (first == EOF) return !std::ferror(f);
    std::ungetc(first, f);
    return true;
}

bool allocate(std::vector<unsigned char>& v, std::int64_t n)
{
    if (n < 0 || static_cast<std::uint64_t>(n) > v.max_size()) return false;
    try {
        v.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool seek(std::FILE* f, std::int64_t offset)
{
    return offset <= long_max && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
}

bool write_all(std::FILE* f, const unsigned char* p, std::int64_t n)
{
    return std::fwrite(p, 1, static_cast<std::size_t>(n), f) == static_cast<std::size_t>(n);
}

void say(std::FILE* out, const char* format, const std::string& name)
{
    std::fprintf(out, format, name.c_str());
}

void say(std::FILE* out, const char* format, std::int64_t n)
{
    std::fprintf(out, format, static_cast<long long>(n));
}

// Opens the file a run writes (`what`: "bitmap" or "rom"); false once the
// message that says why not is printed.
bool open_output(Fichier_entier& file, const std::string& name, const char* what, std::FILE* out)
{
    switch (file.ouvrir(name)) {
    case Fichier_entier::ouverte: return true;
    case Fichier_entier::sans_temporaire:
        say(out, "unable to create a temporary file beside %s\n", name);
        return false;
    case Fichier_entier::impossible: break;
    }
    std::fprintf(out, "unable to open %s file %s for writing\n", what, name.c_str());
    return false;
}

// What a run works with, besides its settings: the tiles' shape and the
// colours of their values.
struct Work {
    Shape shape;
    std::vector<std::uint32_t> colours;
};

int extract(const Settings& s, const Work& w, std::FILE* out)
{
    File rom(std::fopen(s.rom.c_str(), "rb"));
    // A directory opens but reads nothing, and measures as anything: it
    // would pass the size check into the allocations.
    if (rom && !readable(rom.get())) rom.reset();
    if (!rom) {
        say(out, "unable to open rom file %s for reading\n", s.rom);
        return 1;
    }
    if (meme_fichier(s.bitmap.c_str(), fileno(rom.get()))) {
        say(out, "%s is both read and written\n", s.bitmap);
        return 1;
    }
    Fichier_entier bitmap(".tessil.");
    if (!open_output(bitmap, s.bitmap, "bitmap", out)) return 1;
    std::FILE* f = bitmap.flux();
    Layout l;
    const Size_fault fault = extraction_layout(s.count, s.columns, l, w.shape);
    if (fault != Size_fault::none) {
        const bool columns = fault == Size_fault::columns;
        say(out, columns ? "number of columns %lld is too large\n" : "number of tiles %lld is too large\n",
            columns ? s.columns : s.count);
        return 1;
    }
    // The image holds every tile's pixels, so this cannot overflow.
    const std::int64_t need = s.count * w.shape.bytes;
    // Checked before allocating, so a count far beyond the ROM costs no memory.
    const std::int64_t length = length_of(rom.get());
    if (length >= 0 && (s.offset > length || length - s.offset < need)) {
        say(out, "%s rom file is too small\n", s.rom);
        return 1;
    }
    std::vector<unsigned char> tiles;
    if (!allocate(tiles, need)) {
        say(out, "unable to allocate %lld byte for rom buffer\n", need);
        return 1;
    }
    // The image goes out one row at a time; the message gives the size of
    // the whole image, which is what the bitmap needs.
    std::vector<unsigned char> row;
    if (!allocate(row, l.stride)) {
        say(out, "unable to allocate %lld byte for bitmap buffer\n", l.image);
        return 1;
    }
    if (!seek(rom.get(), s.offset) ||
        std::fread(tiles.data(), 1, tiles.size(), rom.get()) != tiles.size()) {
        say(out, "%s rom file is too small\n", s.rom);
        return 1;
    }
    rom.reset();

    std::vector<unsigned char> header(static_cast<std::size_t>(l.header));
    write_header(header.data(), l, w.colours);
    bool ok = write_all(f, header.data(), l.header);
    for (std::int64_t y = l.height - 1; ok && y >= 0; --y) {  // bottom row first
        std::fill(row.begin(), row.end(), 0);
        draw_row(tiles.data(), l, y, row.data());
        ok = write_all(f, row.data(), l.stride);
    }
    if (!ok || !bitmap.valider()) {
        say(out, "unable to write bitmap file %s\n", s.bitmap);
        return 1;
    }
    return 0;
}

// Whether `f` is a regular file that ends before `offset`: tiles written
// there would leave a gap. Devices have no end to speak of.
bool ends_before(std::FILE* f, std::int64_t offset)
{
    struct stat st;
    return ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && offset > st.st_size;
}

// What a header that cannot be used gets, by fault; for a format of more
// than one bit, the depths it takes are named.
const char* header_message(Header_fault fault, const Format& f)
{
    static const char* const messages[] = {
        nullptr,
        "bitmap file %s is too small\n",
        "%s is not a bitmap file\n",
        "%s is not a monochrome bitmap\n",
        "%s is a compressed bitmap\n",
    };
    if (fault == Header_fault::not_monochrome && f.bits != 1)
        return "%s is not an indexed bitmap of 1, 4 or 8 bits per pixel\n";
    return messages[static_cast<int>(fault)];
}

// How the indexes of a bitmap become values: as they are, or by the colour
// of each palette entry.
struct Reading {
    unsigned char map[256];
    bool by_colour = false;         // map_by_colour decides, once the pixels are read
    std::vector<unsigned char> table;  // the bitmap's colour table, for map_by_colour
};

// Reads the palette for a run with colours. A one-bit bitmap of a one-bit
// format reads its two entries as the nearer of the two colours, and is
// settled here; any other keeps its table for map_by_colour.
bool read_palette(const Settings& s, const Work& w, const Bitmap_info& b, std::FILE* bmp,
                  Reading& r, std::FILE* out)
{
    for (int i = 0; i < 256; ++i) r.map[i] = static_cast<unsigned char>(i);
    if (!s.colours) return true;
    const bool two = w.shape.format->bits == 1 && b.bits == 1;
    const std::int64_t entries = two ? 2 : std::min<std::int64_t>(b.colours, 256);
    r.table.assign(static_cast<std::size_t>(entries * b.entry), 0);
    if (!seek(bmp, b.palette) || std::fread(r.table.data(), 1, r.table.size(), bmp) != r.table.size()) {
        say(out, "bitmap file %s is too small\n", s.bitmap);
        return false;
    }
    if (!two) {
        r.by_colour = true;
        return true;
    }
    const Palette_order order = palette_order(r.table.data(), b, w.colours[1], w.colours[0]);
    if (order == Palette_order::unclear) {
        say(out, "bitmap file %s has a palette whose two colours cannot be told apart\n", s.bitmap);
        return false;
    }
    if (order == Palette_order::reversed) {
        say(out,
            "note: the palette of %s lists the colours in the reverse order; pixels were mapped "
            "by colour\n",
            s.bitmap);
        std::swap(r.map[0], r.map[1]);
    }
    return true;
}

// Each entry of a deeper table read as the value of the nearest colour,
// once the pixels say which entries are used.
bool map_palette(const Settings& s, const Work& w, const Bitmap_info& b, const Layout& l,
                 const unsigned char* block, Reading& r, std::FILE* out)
{
    bool used[256] = {};
    mark_used(block, l, b.top_down, used);
    const std::int64_t entries = static_cast<std::int64_t>(r.table.size()) / b.entry;
    if (map_by_colour(r.table.data(), entries, b.entry, w.colours, used, r.map) != Mapping_fault::none) {
        say(out,
            w.shape.format->bits == 1
                ? "bitmap file %s has a palette whose two colours cannot be told apart\n"
                : "bitmap file %s has a palette whose colours cannot be told apart\n",
            s.bitmap);
        return false;
    }
    for (int i = 0; i < 256; ++i)
        if (used[i] && r.map[i] != i) {
            say(out,
                "note: the palette of %s lists the colours in another order; pixels were mapped by "
                "colour\n",
                s.bitmap);
            break;
        }
    return true;
}

// Whether a tile holds bits that are no pixel: one-bit rows that end inside
// a byte, or a last byte that the pixels do not fill.
bool has_padding(const Shape& sh)
{
    return sh.bytes * 8 != std::int64_t{sh.width} * sh.height * sh.format->bits;
}

// The tiles' bytes as the ROM holds them now (zeros past its end), so that
// the bits that are no pixel stay as they were; the stream is left at 0.
bool read_old_tiles(std::FILE* rom, std::int64_t offset, std::vector<unsigned char>& tiles)
{
    const std::int64_t length = length_of(rom);
    bool ok = length >= 0 && seek(rom, offset);
    if (ok && offset < length) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(length - offset, tiles.size()));
        ok = std::fread(tiles.data(), 1, n, rom) == n;
    }
    return seek(rom, 0) && ok;
}

// A bitmap being inserted: its stream, what its header says, its grid.
struct Source {
    File bmp;
    Bitmap_info b;
    Layout l;
};

// Opens the bitmap named in the settings and reads its header.
bool open_bitmap(const Settings& s, const Work& w, Source& src, std::FILE* out)
{
    src.bmp.reset(std::fopen(s.bitmap.c_str(), "rb"));
    if (!src.bmp) {
        say(out, "unable to open bitmap file %s for reading\n", s.bitmap);
        return false;
    }
    if (meme_fichier(s.rom.c_str(), fileno(src.bmp.get()))) {
        say(out, "%s is both read and written\n", s.rom);
        return false;
    }
    unsigned char header[header_bytes];
    const std::size_t got = std::fread(header, 1, header_bytes, src.bmp.get());
    const Header_fault fault = read_header(header, got, src.b);
    if (fault != Header_fault::none) {
        say(out, header_message(fault, *w.shape.format), s.bitmap);
        return false;
    }
    if (!insertion_layout(src.b, s.count, src.l, w.shape)) {
        say(out, "bitmap file %s is too small\n", s.bitmap);
        return false;
    }
    return true;
}

// Reads the stored rows that hold the tiles into `block`, once `tiles` is
// made for them: over the bytes that `old` (when not null) holds at the
// offset.
bool read_rows(const Settings& s, const Work& w, Source& src, std::FILE* old,
               std::vector<unsigned char>& tiles, std::vector<unsigned char>& block, std::FILE* out)
{
    const Bitmap_info& b = src.b;
    const Layout& l = src.l;
    std::FILE* bmp = src.bmp.get();
    // Every pixel row must be in the file, not only the rows that hold the
    // tiles: a cut file is a damaged one. Checked before allocating, so a
    // header that claims a huge image costs no memory: the image holds
    // every pixel of its cells, so the tiles are never much larger than
    // the file.
    const std::int64_t length = length_of(bmp);
    if (length < 0 || b.pixels > length || length - b.pixels < l.image) {
        say(out, "%s bitmap file is too small\n", s.bitmap);
        return false;
    }
    const std::int64_t need = s.count * w.shape.bytes;  // the bitmap holds as many cells
    if (!allocate(tiles, need)) {
        say(out, "unable to allocate %lld byte for rom buffer\n", need);
        return false;
    }
    if (old && !read_old_tiles(old, s.offset, tiles)) {
        say(out, "unable to read rom file %s\n", s.rom);
        return false;
    }
    // Only the rows that hold the tiles are read; the message gives the
    // size of the whole image, as for an extraction.
    if (!allocate(block, block_size(l))) {
        say(out, "unable to allocate %lld byte for bitmap buffer\n", l.image);
        return false;
    }
    if (!seek(bmp, b.pixels + block_start(b, l)) || std::fread(block.data(), 1, block.size(), bmp) != block.size()) {
        say(out, "%s bitmap file is too small\n", s.bitmap);
        return false;
    }
    return true;
}

// Reads the tiles of the bitmap named in the settings into `tiles`, over the
// bytes that `old` (when not null) holds at the offset.
bool read_bitmap(const Settings& s, const Work& w, std::FILE* old, std::vector<unsigned char>& tiles,
                 std::FILE* out)
{
    Source src;
    if (!open_bitmap(s, w, src, out)) return false;
    const Bitmap_info& b = src.b;
    const Layout& l = src.l;
    // Given the colours, the pixels are read by colour, not by index: image
    // tools that put black first in the palette swap the indexes of a
    // bitmap drawn black on white.
    Reading r;
    std::vector<unsigned char> block;
    if (!read_palette(s, w, b, src.bmp.get(), r, out) || !read_rows(s, w, src, old, tiles, block, out))
        return false;
    src.bmp.reset();
    if (r.by_colour && !map_palette(s, w, b, l, block.data(), r, out)) return false;
    Pixel_fault beyond;
    if (!take_tiles(block.data(), l, b.top_down, r.map, tiles.data(), beyond)) {
        std::fprintf(out, "bitmap file %s has the value %d at pixel %lld,%lld, beyond the %d values of %s\n",
                     s.bitmap.c_str(), beyond.value, static_cast<long long>(beyond.x),
                     static_cast<long long>(beyond.y), w.shape.format->values(), w.shape.format->name);
        return false;
    }
    return true;
}

// Colours that leave the values nothing to tell them apart by.
bool all_the_same(const std::vector<std::uint32_t>& colours)
{
    return std::all_of(colours.begin(), colours.end(), [&](std::uint32_t c) { return c == colours[0]; });
}

int insert(const Settings& s, const Work& w, std::FILE* out)
{
    if (s.colours && all_the_same(w.colours)) {
        std::fputs("foreground and background colours are the same\n", out);
        return 1;
    }
    // The ROM, new or not, replaces the file of that name only once the
    // tiles are written: an existing one is copied around them.
    File rom;
    if (!s.create) {
        rom.reset(std::fopen(s.rom.c_str(), "rb"));
        if (rom && !readable(rom.get())) rom.reset();
        if (!rom) {
            say(out, "unable to open rom file %s for writing\n", s.rom);
            return 1;
        }
    }
    Fichier_entier output(".tessil.");
    if (!open_output(output, s.rom, "rom", out)) return 1;
    std::FILE* f = output.flux();
    if (!s.create && ends_before(rom.get(), s.offset)) {
        std::fprintf(out, "offset 0x%08llX is past the end of rom file %s\n",
                     static_cast<unsigned long long>(s.offset), s.rom.c_str());
        return 1;
    }
    std::vector<unsigned char> tiles;
    std::FILE* old = !s.create && has_padding(w.shape) ? rom.get() : nullptr;
    if (!read_bitmap(s, w, old, tiles, out)) return 1;

    // A last byte past the largest file offset would leave part of the
    // tiles written: refused before writing anything.
    const std::int64_t size = static_cast<std::int64_t>(tiles.size());
    if (s.offset > std::numeric_limits<std::int64_t>::max() - size) {
        say(out, "unable to write rom file %s\n", s.rom);
        return 1;
    }
    bool ok;
    if (s.create || output.direct()) {
        // A new ROM starts with zeros before the offset; a device takes the tiles where they go.
        ok = (s.offset == 0 || seek(f, s.offset)) && write_all(f, tiles.data(), size);
    } else {
        ok = seek(rom.get(), 0) && output.recopier(rom.get(), s.offset) && write_all(f, tiles.data(), size) &&
             seek(rom.get(), s.offset + size) && output.recopier(rom.get(), -1);
    }
    if (!ok || !output.valider()) {
        say(out, "unable to write rom file %s\n", s.rom);
        return 1;
    }
    return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, std::FILE* out)
{
    Settings s;
    std::string message;
    if (!parse_arguments(args, s, message)) {
        std::fputs(message.c_str(), out);
        std::fputs(usage(), out);
        return 1;
    }
    if (s.help) {
        std::fputs(usage(), out);
        return 0;
    }
    Work w;
    if (!make_shape(*s.format, tile_width(s), tile_height(s), w.shape)) {
        std::fprintf(out, "tile size %lldx%lld is not valid for %s\n", static_cast<long long>(tile_width(s)),
                     static_cast<long long>(tile_height(s)), s.format->name);
        return 1;
    }
    w.colours = palette_of(s.format->values(), s.fg, s.bg, s.given, s.given_set);
    return s.insert ? insert(s, w, out) : extract(s, w, out);
}

}  // namespace tessil
