// sompak: decompresses a block of a ROM into a data file, or compresses a
// data file back into the ROM.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tools/sompak/codec.hpp"
#include "tools/sompak/file_size.hpp"

using sompak::compressData;
using sompak::decompressData;
using sompak::myFileSize;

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

// Whether something already stands at `path` (when in doubt, yes: only what
// this run made is ever removed). Asked without opening it: a named pipe
// opened for reading would wait for a writer that never comes.
bool exists(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return status.type() != fs::file_type::not_found;
}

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

// Both buffers of a decompression hold 2·N bytes; left uninitialised so
// that a large N costs nothing until the bytes are read.
std::unique_ptr<std::uint8_t[]> allocate(long size)
{
    // No object may be larger than PTRDIFF_MAX bytes: do not even ask.
    if (size < 0 || static_cast<unsigned long>(size) > PTRDIFF_MAX / 2) return nullptr;
    return std::unique_ptr<std::uint8_t[]>(
        new (std::nothrow) std::uint8_t[2 * static_cast<std::size_t>(size)]);
}

int decompress(const Settings& s)
{
    File rom(std::fopen(s.rom.c_str(), "rb"));
    // A directory opens but reads nothing, and measures as anything.
    if (rom && !readable(rom.get())) rom.reset();
    if (!rom) {
        std::printf("unable to open rom file %s for reading\n", s.rom.c_str());
        return 1;
    }
    // Checked here but emptied only once the data is decoded, so that a
    // failed run neither leaves undecoded bytes nor destroys an older file.
    const bool existed = exists(s.data);
    File data(std::fopen(s.data.c_str(), "ab"));
    if (!data) {
        std::printf("unable to open data file %s for writing\n", s.data.c_str());
        return 1;
    }
    // Only a file this run made is removed again (never, say, a device).
    auto fail = [&] {
        data.reset();
        if (!existed) std::remove(s.data.c_str());
        return 1;
    };

    const long n = s.size;
    // A size that no memory could hold is an allocation failure as such; any
    // other size is first checked against the ROM, so that a size far beyond
    // the ROM asks for no memory at all.
    if (n < 0 || static_cast<unsigned long>(n) > PTRDIFF_MAX / 2) {
        std::printf("unable to allocate %s byte for rom buffer\n", doubled(n).c_str());
        return fail();
    }
    if (std::fseek(rom.get(), s.offset, SEEK_SET) != 0) {
        std::printf("unable to seek to offset 0x%08lX of file %s\n",
                    static_cast<unsigned long>(s.offset), s.rom.c_str());
        return fail();
    }
    const long length = myFileSize(rom.get());
    if (length >= 0 &&
        (s.offset > length || static_cast<unsigned long>(length - s.offset) / 2 < static_cast<unsigned long>(n))) {
        std::printf("%s rom file is too small", s.rom.c_str());
        return fail();
    }
    auto packed = allocate(n);
    if (!packed) {
        std::printf("unable to allocate %s byte for rom buffer\n", doubled(n).c_str());
        return fail();
    }
    auto unpacked = allocate(n);
    if (!unpacked) {
        std::printf("unable to allocate %s byte for data buffer\n", doubled(n).c_str());
        return fail();
    }
    const std::size_t want = 2 * static_cast<std::size_t>(n);
    if (std::fread(packed.get(), 1, want, rom.get()) < want) {
        std::printf("%s rom file is too small", s.rom.c_str());
        return fail();
    }
    const std::size_t used = decompressData(packed.get(), want, unpacked.get(), std::size_t(n));
    if (used == sompak::streamOverrun) {
        std::printf("compressed data at offset 0x%08lX of file %s needs more than the %zu bytes "
                    "read: damaged block or wrong size\n",
                    static_cast<unsigned long>(s.offset), s.rom.c_str(), want);
        return fail();
    }
    data.reset(std::fopen(s.data.c_str(), "wb"));
    if (!data) {
        std::printf("unable to open data file %s for writing\n", s.data.c_str());
        return fail();
    }
    bool written = std::fwrite(unpacked.get(), 1, std::size_t(n), data.get()) == std::size_t(n);
    written = std::fclose(data.release()) == 0 && written;
    if (!written) {
        std::printf("unable to write data file %s\n", s.data.c_str());
        return fail();
    }
    std::printf("Decompressed %ld bytes (compressed size = %ld) from offset 0x%08lX of file %s "
                "to file %s\n",
                n, static_cast<long>(used), static_cast<unsigned long>(s.offset), s.rom.c_str(),
                s.data.c_str());
    return 0;
}

int compress(const Settings& s)
{
    // With -n the ROM is checked here but emptied only once the data is
    // compressed: a failed run leaves it as it was (and makes none), and a
    // data file that is the ROM itself is read before it is replaced.
    const bool existed = s.create && exists(s.rom);
    File rom(std::fopen(s.rom.c_str(), s.create ? "ab" : "rb+"));
    if (!rom) {
        std::printf("unable to open rom file %s for writing\n", s.rom.c_str());
        return 1;
    }
    auto fail = [&] {
        rom.reset();
        if (s.create && !existed) std::remove(s.rom.c_str());
        return 1;
    };
    File data(std::fopen(s.data.c_str(), "rb"));
    // A directory opens but reads nothing; a pipe cannot be measured.
    if (data && !readable(data.get())) data.reset();
    const long n = data ? myFileSize(data.get()) : -1;
    if (n < 0) {
        std::printf("unable to open data file %s for reading\n", s.data.c_str());
        return fail();
    }
    std::vector<std::uint8_t> packed, input;
    try {
        // The stream is at most n + n/8 + 3 bytes; 2·n covers it from n = 2.
        packed.reserve(std::max<std::size_t>(2 * std::size_t(n), 3));
    } catch (const std::exception&) {
        std::printf("unable to allocate %s byte for rom buffer\n", doubled(n).c_str());
        return fail();
    }
    try {
        input.resize(std::size_t(n));
    } catch (const std::exception&) {
        std::printf("unable to allocate %ld byte for data buffer\n", n);
        return fail();
    }
    if (std::fread(input.data(), 1, input.size(), data.get()) < input.size()) {
        std::printf("%s data file is too small\n", s.data.c_str());
        return fail();
    }
    const std::size_t size = compressData(input.data(), packed, input.size());
    const auto seek = [&] { return std::fseek(rom.get(), s.offset, SEEK_SET) == 0; };
    if (!seek()) {
        std::printf("unable to seek to offset 0x%08lX of file %s\n",
                    static_cast<unsigned long>(s.offset), s.rom.c_str());
        return fail();
    }
    if (s.create) {
        rom.reset(std::fopen(s.rom.c_str(), "wb"));
        if (!rom || !seek()) {
            std::printf("unable to open rom file %s for writing\n", s.rom.c_str());
            return fail();
        }
    }
    bool written = std::fwrite(packed.data(), 1, size, rom.get()) == size;
    written = std::fclose(rom.release()) == 0 && written;
    if (!written) {
        std::printf("unable to write rom file %s\n", s.rom.c_str());
        return fail();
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
