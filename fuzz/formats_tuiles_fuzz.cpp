// Tiles of every format and size through tessil: five bytes choose the
// format, the tile size, the columns and what is done with the rest.
// Even: the rest is a ROM whose tiles are extracted and inserted back into
// a copy of it, which must come back byte for byte. Odd: the rest is a
// bitmap inserted into a ROM, by index or by colour (with -f, -b or -P): no
// crash, and a refused run leaves the ROM as it was.
#include <cstdlib>

#include "fuzz/fuzz.hpp"
#include "tools/tessil/tessil.hpp"

namespace {

const char* const formats[] = {"1bpp", "1bpp-row", "nes", "gb", "snes4", "gba4", "md4", "sms4", "8bpp"};
const std::string rom_original(4096, '\x5A');

struct Choice {
    std::vector<std::string> options;  // format, size, columns
    std::size_t tile_bytes = 0;
    int mode = 0;
};

Choice choose(const std::uint8_t* d)
{
    Choice c;
    const int f = d[0] % 9;
    const bool cells = f >= 2;
    // Small tiles keep the runs short; a width of 0 now and then is refused.
    const int w = cells ? 8 * (d[1] % 4 + 1) : d[1] % 33, h = cells ? 8 * (d[2] % 4 + 1) : d[2] % 33 + 1;
    c.options = {"-m", formats[f], "-W", std::to_string(w), "-H", std::to_string(h), "-c", std::to_string(d[3] % 8 + 1)};
    const int bits = f < 2 ? 1 : f < 4 ? 2 : f < 8 ? 4 : 8;
    c.tile_bytes = f == 0 ? (static_cast<std::size_t>(w) * h + 7) / 8
                 : f == 1 ? static_cast<std::size_t>((w + 7) / 8) * h
                          : static_cast<std::size_t>(w) * h * bits / 8;
    c.mode = d[4];
    return c;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

std::vector<std::string> fuzz::graines()
{
    // A ROM of each format to go round, and the bitmap it extracts to insert.
    std::vector<std::string> g;
    const std::string rom = chemin("rom"), bmp = chemin("bmp");
    std::string tiles;
    for (int i = 0; i < 1024; ++i) tiles += static_cast<char>(i * 37 + i / 7);
    ecrire(rom, tiles);
    for (unsigned char f = 0; f < 9; ++f) {
        const std::uint8_t head[5] = {f, 0, 0, 2, 0};
        const std::string h(reinterpret_cast<const char*>(head), 5);
        g.push_back(h + tiles.substr(0, 256));
        std::FILE* rien = std::fopen("/dev/null", "w");
        const Choice c = choose(head);
        tessil::executer(with({"-e", "-t", "3"}, with(c.options, {rom, bmp})), rien);
        std::fclose(rien);
        std::string odd = h;
        odd[4] = 1;
        g.push_back(odd + lire(bmp));
    }
    return g;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    static std::FILE* rien = std::fopen("/dev/null", "w");
    if (n < 5) return 0;
    const Choice c = choose(d);
    const std::string rest(reinterpret_cast<const char*>(d + 5), n - 5);
    const std::string rom = fuzz::chemin("cible.rom"), bmp = fuzz::chemin("image.bmp");
    if (c.mode % 2 == 0) {
        if (c.tile_bytes == 0 || rest.size() < c.tile_bytes) return 0;
        const std::string count = std::to_string(std::min<std::size_t>(rest.size() / c.tile_bytes, 64));
        fuzz::ecrire(rom, rest);
        if (tessil::executer(with({"-e", "-t", count}, with(c.options, {rom, bmp})), rien) != 0) std::abort();
        if (tessil::executer(with({"-i", "-t", count}, with(c.options, {rom, bmp})), rien) != 0) std::abort();
        if (fuzz::lire(rom) != rest) std::abort();
        return 0;
    }
    fuzz::ecrire(bmp, rest);
    fuzz::ecrire(rom, rom_original);
    std::vector<std::string> colours;
    switch (c.mode / 2 % 4) {
    case 1: colours = {"-f", "0xFFFFFF"}; break;
    case 2: colours = {"-b", "0xFFFFFF", "-f", "0"}; break;
    case 3: colours = {"-P", "0x102030,,0xFF0000,0x00FF00"}; break;
    }
    const std::string count = std::to_string(c.mode / 8 % 8 + 1);
    const int status = tessil::executer(with({"-i", "-t", count}, with(c.options, with(colours, {rom, bmp}))), rien);
    if (status != 0 && fuzz::lire(rom) != rom_original) std::abort();
    return 0;
}
