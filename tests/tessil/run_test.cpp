#include "tools/tessil/tessil.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "tests/support.hpp"

// Allocations above a limit fail, so the messages of a run short of memory
// can be checked without taking the memory.
namespace {
std::size_t fail_above = static_cast<std::size_t>(-1);
}

void* operator new(std::size_t n)
{
    if (n > fail_above) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

void ecrire32(std::string& f, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
}

// A one-bit bitmap with a 40-byte header and `rows` bytes of pixel rows.
std::string bitmap(std::uint32_t width, std::uint32_t height, std::size_t rows)
{
    std::string f(62 + rows, '\0');
    f[0] = 'B';
    f[1] = 'M';
    ecrire32(f, 10, 62);
    ecrire32(f, 14, 40);
    ecrire32(f, 18, width);
    ecrire32(f, 22, height);
    f[26] = 1;
    f[28] = 1;
    return f;
}

}  // namespace

// Short of memory, the messages give the whole size each buffer is for: the
// tiles (count * 18) and the image (stride * height), whatever part of it a
// run holds at once.
TEST(TessilRun, AllocationFailures)
{
    const std::string rom = chemin_test("t.rom");
    const std::string bmp = chemin_test("t.bmp");

    const std::uint32_t wide = 1200000;  // 100000 columns: stride 150000
    struct Case {
        std::string rom_bytes, bmp_bytes;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        // 700000 columns: 8400000 pixels, stride 1050000, 12 rows.
        {std::string(18, '\x5A'), "", {"-t", "1", "-c", "700000", rom, bmp},
         "unable to allocate 12600000 byte for bitmap buffer\n"},
        {std::string(1800000, '\x5A'), "", {"-t", "100000", rom, bmp},
         "unable to allocate 1800000 byte for rom buffer\n"},
        // One tile needs only the top grid row; the image has two.
        {std::string(18, '\x5A'), bitmap(wide, 24, 150000 * 24), {"-i", "-t", "1", rom, bmp},
         "unable to allocate 3600000 byte for bitmap buffer\n"},
        // A header that claims a huge image the file does not hold asks for
        // no memory: the file is too small, whatever the count.
        {std::string(18, '\x5A'), bitmap(0x7FFFFFFF, 0x7FFFFFFF, 0), {"-i", "-t", "100000", rom, bmp},
         bmp + " bitmap file is too small\n"},
    };
    for (const Case& c : cases) {
        fs::remove(bmp);
        ecrire(rom, c.rom_bytes);
        if (!c.bmp_bytes.empty()) ecrire(bmp, c.bmp_bytes);
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        fail_above = 1 << 20;
        const int status = tessil::executer(c.args, out);
        fail_above = static_cast<std::size_t>(-1);
        std::string said(200, '\0');
        std::rewind(out);
        said.resize(std::fread(&said[0], 1, said.size(), out));
        std::fclose(out);
        EXPECT_EQ(status, 1) << c.message;
        EXPECT_EQ(said, c.message);
        EXPECT_EQ(lire(rom), c.rom_bytes) << c.message;
        EXPECT_EQ(fs::exists(bmp), !c.bmp_bytes.empty()) << c.message;
    }
}
