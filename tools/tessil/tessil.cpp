#include "tools/tessil/tessil.hpp"

#include "fichier_entier/fichier_entier.hpp"
#include "tools/tessil/options.hpp"
#include "tools/tessil/tiles.hpp"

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

int extract(const Settings& s, std::FILE* out)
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
    switch (extraction_layout(s.count, s.columns, l)) {
    case Size_fault::columns:
        say(out, "number of columns %lld is too large\n", s.columns);
        return 1;
    case Size_fault::count:
        say(out, "number of tiles %lld is too large\n", s.count);
        return 1;
    case Size_fault::none:
        break;
    }
    const std::int64_t need = s.count * tile_bytes;  // below the image size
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

    unsigned char header[header_bytes];
    write_header(header, l, s.fg, s.bg);
    bool ok = write_all(f, header, header_bytes);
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

int insert(const Settings& s, std::FILE* out)
{
    if (s.colours && s.fg == s.bg) {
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
    File bmp(std::fopen(s.bitmap.c_str(), "rb"));
    if (!bmp) {
        say(out, "unable to open bitmap file %s for reading\n", s.bitmap);
        return 1;
    }
    if (meme_fichier(s.rom.c_str(), fileno(bmp.get()))) {
        say(out, "%s is both read and written\n", s.rom);
        return 1;
    }
    unsigned char header[header_bytes];
    const std::size_t got = std::fread(header, 1, header_bytes, bmp.get());
    Bitmap_info b;
    switch (read_header(header, got, b)) {
    case Header_fault::too_small:
        say(out, "bitmap file %s is too small\n", s.bitmap);
        return 1;
    case Header_fault::not_bitmap:
        say(out, "%s is not a bitmap file\n", s.bitmap);
        return 1;
    case Header_fault::not_monochrome:
        say(out, "%s is not a monochrome bitmap\n", s.bitmap);
        return 1;
    case Header_fault::compressed:
        say(out, "%s is a compressed bitmap\n", s.bitmap);
        return 1;
    case Header_fault::none:
        break;
    }
    Layout l;
    if (!insertion_layout(b, s.count, l)) {
        say(out, "bitmap file %s is too small\n", s.bitmap);
        return 1;
    }
    // Given the colours, the pixels are read by colour, not by index: image
    // tools that put black first in the palette swap the indexes of a
    // bitmap drawn black on white.
    Palette_order order = Palette_order::direct;
    if (s.colours) {
        unsigned char entries[8];
        const std::size_t want = 2 * static_cast<std::size_t>(b.entry);
        if (!seek(bmp.get(), b.palette) || std::fread(entries, 1, want, bmp.get()) != want) {
            say(out, "bitmap file %s is too small\n", s.bitmap);
            return 1;
        }
        order = palette_order(entries, b, s.fg, s.bg);
        if (order == Palette_order::unclear) {
            say(out, "bitmap file %s has a palette whose two colours cannot be told apart\n",
                s.bitmap);
            return 1;
        }
        if (order == Palette_order::reversed)
            say(out,
                "note: the palette of %s lists the colours in the reverse order; pixels were mapped "
                "by colour\n",
                s.bitmap);
    }
    // Every pixel row must be in the file, not only the rows that hold the
    // tiles: a cut file is a damaged one. Checked before allocating, so a
    // header that claims a huge image costs no memory: the image holds 18
    // bytes for each of its cells, so the tiles are never larger than the file.
    const std::int64_t length = length_of(bmp.get());
    if (length < 0 || b.pixels > length || length - b.pixels < l.image) {
        say(out, "%s bitmap file is too small\n", s.bitmap);
        return 1;
    }
    std::vector<unsigned char> tiles;
    if (!allocate(tiles, s.count * tile_bytes)) {  // the bitmap holds as many cells
        say(out, "unable to allocate %lld byte for rom buffer\n", s.count * tile_bytes);
        return 1;
    }
    // Only the rows that hold the tiles are read; the message gives the
    // size of the whole image, as for an extraction.
    std::vector<unsigned char> block;
    if (!allocate(block, block_size(l))) {
        say(out, "unable to allocate %lld byte for bitmap buffer\n", l.image);
        return 1;
    }
    if (!seek(bmp.get(), b.pixels + block_start(b, l)) ||
        std::fread(block.data(), 1, block.size(), bmp.get()) != block.size()) {
        say(out, "%s bitmap file is too small\n", s.bitmap);
        return 1;
    }
    bmp.reset();
    if (order == Palette_order::reversed)
        for (unsigned char& c : block) c = static_cast<unsigned char>(~c);
    take_tiles(block.data(), l, b.top_down, tiles.data());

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
        ok = output.recopier(rom.get(), s.offset) && write_all(f, tiles.data(), size) &&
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
    return s.insert ? insert(s, out) : extract(s, out);
}

}  // namespace tessil
