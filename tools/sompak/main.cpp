// sompak: decompresses a block of a ROM into a data file, or compresses a
// data file back into the ROM.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tools/sompak/codec.hpp"
#include "tools/sompak/file_size.hpp"
#include "tools/sompak/output_file.hpp"

using sompak::compressData;
using sompak::myFileSize;
using sompak::OutputFile;
using sompak::sayUnopened;

namespace {

struct Settings {
    bool compress = false;
    bool create = false;
    long offset = 0;
    long size = 0;
    bool haveRom = false, haveData = false;
    std::string rom, data;
};

void usage()
{
    std::puts("\nsompak - decompress or compress data from/to roms");
    std::puts("Usage: sompak [options] romfile decfile\n");
    std::puts("General Options:");
    std::puts("  -o\tOffset in rom file to start extracting or inserting, default = 0");
    std::puts("  -d\tDecompress data from rom");
    std::puts("  -c\tCompress data to rom\n");
    std::puts("Decompress Options:");
    std::puts("  -s\tSize of the uncompressed data (Mandatory)");
    std::puts("Compress Options:");
    std::puts("  -n\tCreate new file, default off");
}

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// Whether a stream just opened can be read (a directory opens, but reading
// it fails); the stream is left where it was.
bool readable(std::FILE* f)
{
    const int first = std::fgetc(f);
    if (first == EOF) return !std::ferror(f);
    std::ungetc(first, f);
    return true;
}

// Twice a value, in decimal, without overflowing: the allocation messages
// show the size asked for even when no integer type holds it.
std::string doubled(long value)
{
    const unsigned long magnitude =
        value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    std::string digits = std::to_string(magnitude), twice;
    int carry = 0;
    for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
        const int v = (*d - '0') * 2 + carry;
        twice.insert(twice.begin(), char('0' + v % 10));
        carry = v / 10;
    }
    if (carry) twice.insert(twice.begin(), '1');
    return (value < 0 ? "-" : "") + twice;
}

int decompress(const Settings& s)
{
    File rom(std::fopen(s.rom.c_str(), "rb"));
    // A directory opens but reads nothing.
    if (rom && !readable(rom.get())) rom.reset();
    if (!rom) {
        std::printf("unable to open rom file %s for reading\n", s.rom.c_str());
        return 1;
    }
    if (meme_fichier(s.data.c_str(), fileno(rom.get()))) {
        std::printf("%s is both read and written\n", s.data.c_str());
        return 1;
    }
    // Replaced only once the whole data is decoded and written.
    OutputFile data;
    if (const auto why = data.open(s.data); why != Fichier_entier::ouverte) {
        sayUnopened(why, "data", s.data);
        return 1;
    }
    const long n = s.size;
    // A size that no memory could hold is refused as such.
    if (n < 0 || static_cast<unsigned long>(n) > PTRDIFF_MAX / 2) {
        std::printf("unable to allocate %s byte for rom buffer\n", doubled(n).c_str());
        return 1;
    }
    if (std::fseek(rom.get(), s.offset, SEEK_SET) != 0) {
        std::printf("unable to seek to offset 0x%08lX of file %s\n",
                    static_cast<unsigned long>(s.offset), s.rom.c_str());
        return 1;
    }
    // The stream is read as far as it goes, up to the end of the ROM.
    std::size_t used;
    try {
        used = sompak::decompressStream(
            std::size_t(n),
            [&](std::uint8_t* to, std::size_t most) { return std::fread(to, 1, most, rom.get()); },
            [&](const std::uint8_t* from, std::size_t count) { return data.write(from, count); });
    } catch (const std::bad_alloc&) {
        std::printf("unable to allocate %s byte for data buffer\n", doubled(n).c_str());
        return 1;
    }
    if (used == sompak::streamOverrun) {
        if (std::ferror(rom.get()))
            std::printf("unable to read rom file %s\n", s.rom.c_str());
        else
            std::printf("%s rom file is too small\n", s.rom.c_str());
        return 1;
    }
    if (used == sompak::dataUnwritten || !data.commit()) {
        std::printf("unable to write data file %s\n", s.data.c_str());
        return 1;
    }
    std::printf("Decompressed %ld bytes (compressed size = %ld) from offset 0x%08lX of file %s "
                "to file %s\n",
                n, static_cast<long>(used), static_cast<unsigned long>(s.offset), s.rom.c_str(),
                s.data.c_str());
    return 0;
}

// The ROM of a compression, new (-n) or not, replaced only at the end of a
// run that worked: an existing one is copied around the new block.
class RomOutput {
public:
    Fichier_entier::Ouverture open(const Settings& s)
    {
        create_ = s.create;
        if (!create_) {
            old_.reset(std::fopen(s.rom.c_str(), "rb"));
            if (old_ && !readable(old_.get())) old_.reset();
            if (!old_) return Fichier_entier::impossible;
        }
        return file_.open(s.rom);
    }
    bool seek(long offset)
    {
        offset_ = offset;
        return file_.seek(offset) && (!old_ || std::fseek(old_.get(), offset, SEEK_SET) == 0);
    }
    // The size of an existing regular ROM; -1 for a new one, a device...
    long size() const
    {
        struct stat st;
        if (create_ || fstat(fileno(old_.get()), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
        return static_cast<long>(st.st_size);
    }
    bool write(const std::uint8_t* bytes, std::size_t count)
    {
        if (create_ || file_.direct()) return file_.write(bytes, count) && file_.commit();
        return file_.seek(0) && copy(offset_, 0) && file_.write(bytes, count) &&
               copy(-1, offset_ + static_cast<long>(count)) && file_.commit();
    }

private:
    // The old ROM's bytes from `from` on, n of them (all for n < 0).
    bool copy(long n, long from)
    {
        return std::fseek(old_.get(), from, SEEK_SET) == 0 && file_.copyFrom(old_.get(), n);
    }

    bool create_ = false;
    long offset_ = 0;
    OutputFile file_;
    File old_;
};

int compress(const Settings& s)
{
    RomOutput rom;
    if (const auto why = rom.open(s); why != Fichier_entier::ouverte) {
        sayUnopened(why, "rom", s.rom);
        return 1;
    }
    File data(std::fopen(s.data.c_str(), "rb"));
    // A directory opens but reads nothing; a pipe cannot be measured.
    if (data && !readable(data.get())) data.reset();
    const long n = data ? myFileSize(data.get()) : -1;
    if (n < 0) {
        std::printf("unable to open data file %s for reading\n", s.data.c_str());
        return 1;
    }
    std::vector<std::uint8_t> packed, input;
    try {
        // The stream is at most n + n/8 + 3 bytes; 2·n covers it from n = 2.
        packed.reserve(std::max<std::size_t>(2 * std::size_t(n), 3));
    } catch (const std::exception&) {
        std::printf("unable to allocate %s byte for rom buffer\n", doubled(n).c_str());
        return 1;
    }
    try {
        input.resize(std::size_t(n));
    } catch (const std::exception&) {
        std::printf("unable to allocate %ld byte for data buffer\n", n);
        return 1;
    }
    if (std::fread(input.data(), 1, input.size(), data.get()) < input.size()) {
        std::printf("%s data file is too small\n", s.data.c_str());
        return 1;
    }
    data.reset();
    const std::size_t size = compressData(input.data(), packed, input.size());
    if (!rom.seek(s.offset)) {
        std::printf("unable to seek to offset 0x%08lX of file %s\n",
                    static_cast<unsigned long>(s.offset), s.rom.c_str());
        return 1;
    }
    // Growth at the very end is fine; a gap of zeros before the block is not.
    const long romSize = rom.size();
    if (romSize >= 0 && s.offset > romSize) {
        std::printf("offset 0x%08lX is past the end of rom file %s\n",
                    static_cast<unsigned long>(s.offset), s.rom.c_str());
        return 1;
    }
    if (!rom.write(packed.data(), size)) {
        std::printf("unable to write rom file %s\n", s.rom.c_str());
        return 1;
    }
    std::printf("Compressed %ld bytes (uncompressed size = %ld) from file %s to offset 0x%08lX "
                "of file %s\n",
                static_cast<long>(size), n, s.data.c_str(), static_cast<unsigned long>(s.offset),
                s.rom.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        }
        if (arg == "-o" || arg == "-s") {
            if (i + 1 == argc) {
                std::printf("missing value for option: %s\n", arg.c_str());
                usage();
                return 1;
            }
            // Decimal, 0x hexadecimal or 0 octal; text that is no number gives 0.
            const long value = std::strtol(argv[++i], nullptr, 0);
            (arg == "-o" ? s.offset : s.size) = value;
        } else if (arg == "-d") {
            s.compress = false;
        } else if (arg == "-c") {
            s.compress = true;
        } else if (arg == "-n") {
            s.create = true;
        } else if (arg[0] != '-' && !s.haveRom) {
            s.rom = arg;
            s.haveRom = true;
        } else if (arg[0] != '-' && !s.haveData) {
            s.data = arg;
            s.haveData = true;
        } else {
            std::printf("invalid option: %s\n", arg.c_str());
            usage();
            return 1;
        }
    }
    if (!s.haveRom) std::puts("missing rom filename");
    if (!s.haveData) std::puts("missing decompressed data filename");
    if (!s.compress && s.size == 0) {
        std::puts("missing decompressed data length");
        usage();
        return 1;
    }
    if (!s.haveRom || !s.haveData) {
        usage();
        return 1;
    }
    return s.compress ? compress(s) : decompress(s);
}
