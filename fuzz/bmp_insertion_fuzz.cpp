// Any bytes as the bitmap that tessil inserts into a ROM, with and without
// the colour options: no crash, and a refused run leaves the ROM as it was.
#include <cstdlib>

#include "fuzz/fuzz.hpp"
#include "tools/tessil/tessil.hpp"

namespace {
const std::string rom_original(36 * 4, '\x5A');
}

std::vector<std::string> fuzz::graines()
{
    // Bitmaps that tessil itself extracts, in both colour orders.
    std::vector<std::string> g;
    const std::string rom = chemin("rom"), bmp = chemin("bmp");
    ecrire(rom, rom_original);
    for (const char* couleurs : {"0xffffff", "0x000000"}) {
        std::FILE* rien = std::fopen("/dev/null", "w");
        tessil::executer({"-e", "-t", "8", "-c", "3", "-f", couleurs, rom, bmp}, rien);
        std::fclose(rien);
        g.push_back(lire(bmp));
    }
    return g;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    static std::FILE* rien = std::fopen("/dev/null", "w");
    const std::string rom = fuzz::chemin("cible.rom"), bmp = fuzz::chemin("image.bmp");
    fuzz::ecrire(bmp, std::string(reinterpret_cast<const char*>(d), n));
    const std::vector<std::vector<std::string>> options = {
        {"-i", "-t", "8", rom, bmp}, {"-i", "-t", "8", "-b", "0xffffff", "-f", "0", rom, bmp},
        {"-i", "-t", "3", "-o", "100", "-f", "0x123456", rom, bmp}};
    for (const auto& o : options) {
        fuzz::ecrire(rom, rom_original);
        const int statut = tessil::executer(o, rien);
        if (statut != 0 && fuzz::lire(rom) != rom_original) std::abort();
    }
    return 0;
}
