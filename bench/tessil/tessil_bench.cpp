// Prints, for 64 MiB of snes4 tiles, the time of an extraction into a 4-bit
// bitmap and of the insertion of that bitmap into a new ROM, each against
// reading the input and writing as many bytes to a new file with a sync (what
// the program's own output does), as ratios: the goal is at most 3 each.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tools/tessil/tessil.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Reads `from` whole and writes it to `to`, synced: the floor of any
// conversion of one file into another of that size.
bool plain_copy(const std::string& from, const std::string& to)
{
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::vector<unsigned char> bytes;
    unsigned char block[1 << 16];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) bytes.insert(bytes.end(), block, block + n);
    std::fclose(in);
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    ok = ::fsync(fileno(out)) == 0 && ok;
    return std::fclose(out) == 0 && ok;
}

// The best of a few runs, so that one slowed by the rest of the machine
// does not decide.
template <class Travail>
double best(Travail work, bool& ok)
{
    double t = 1e30;
    for (int i = 0; i < 5 && ok; ++i) {
        const auto start = Clock::now();
        ok = work();
        t = std::min(t, seconds(start));
    }
    return t;
}

bool same_bytes(const std::string& a, const std::string& b)
{
    std::FILE* f = std::fopen(a.c_str(), "rb");
    std::FILE* g = std::fopen(b.c_str(), "rb");
    bool same = f && g;
    while (same) {
        const int x = std::fgetc(f), y = std::fgetc(g);
        same = x == y;
        if (x == EOF) break;
    }
    if (f) std::fclose(f);
    if (g) std::fclose(g);
    return same;
}

}  // namespace

int main()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp ? tmp : "/tmp") + "/tessil-bench-XXXXXX";
    if (!::mkdtemp(&folder[0])) return 1;
    const std::string rom = folder + "/tiles.rom", bmp = folder + "/tiles.bmp", back = folder + "/back.rom",
                      copy = folder + "/copy.bin";
    const std::size_t size = 64u << 20;  // 2097152 tiles of 32 bytes
    {
        std::mt19937 gen(23);
        std::vector<unsigned char> bytes(size);
        for (auto& b : bytes) b = static_cast<unsigned char>(gen());
        std::FILE* f = std::fopen(rom.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, size, f) != size || std::fclose(f) != 0) return 1;
    }
    std::FILE* quiet = std::fopen("/dev/null", "w");
    const std::string count = std::to_string(size / 32);
    bool ok = true;
    const double extraire = best([&] { return tessil::executer({"-e", "-m", "snes4", "-c", "32", "-t", count, rom, bmp}, quiet) == 0; }, ok);
    const double read_write_rom = best([&] { return plain_copy(rom, copy); }, ok);
    const double inserer = best([&] { return tessil::executer({"-i", "-n", "-m", "snes4", "-t", count, back, bmp}, quiet) == 0; }, ok);
    const double read_write_bmp = best([&] { return plain_copy(bmp, copy); }, ok);
    ok = ok && same_bytes(rom, back);
    std::fclose(quiet);
    for (const std::string& f : {rom, bmp, back, copy}) ::unlink(f.c_str());
    ::rmdir(folder.c_str());
    if (!ok) {
        std::puts("tessil_bench: a run failed or the tiles did not come back");
        return 1;
    }
    std::printf("tessil snes4, 64 MiB of tiles (2097152 tiles, 32 columns)\n");
    std::printf("  extraction %.3f s, read and write with a sync %.3f s: ratio %.2f (goal 3)\n", extraire,
                read_write_rom, extraire / read_write_rom);
    std::printf("  insertion  %.3f s, read and write with a sync %.3f s: ratio %.2f (goal 3)\n", inserer,
                read_write_bmp, inserer / read_write_bmp);
    return 0;
}
