// Any bytes after "BPS1" as a patch applied to a file: no crash, and a
// refused patch leaves the file exactly as it was.
#include "data/bps.hpp"
#include "data/ips.hpp"
#include "fuzz/fuzz.hpp"

namespace {
const std::string original = "Le texte original du jeu, 64 octets pour que les patchs y tombent";

// "BPS1", the bytes, and the CRC of both.
std::string avec_crc(const std::uint8_t* d, std::size_t n)
{
    std::string p = "BPS1" + std::string(reinterpret_cast<const char*>(d), n);
    const std::uint32_t c = crc32(reinterpret_cast<const std::uint8_t*>(p.data()), p.size());
    for (int k = 0; k < 4; ++k) p += static_cast<char>(c >> (8 * k));
    return p;
}
}

std::vector<std::string> fuzz::graines()
{
    std::vector<std::string> g;
    const std::string modifies[] = {"Le texte traduit du jeu", original + "et une suite plus longue",
                                    std::string(200, 'Z'), "Le", original.substr(20) + original.substr(0, 20)};
    for (const std::string& m : modifies) {
        ecrire(chemin("s"), original);
        ecrire(chemin("m"), m);
        if (creer_patch(chemin("s").c_str(), chemin("m").c_str(), chemin("p.bps").c_str()))
        {
            const std::string p = lire(chemin("p.bps"));
            g.push_back(p.substr(4, p.size() - 8));
        }
    }
    return g;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    // The patch's own CRC would refuse nearly every input: the fuzzer's
    // bytes (a patch without its first 4 and last 4 bytes) get a right one,
    // so that the checks behind it are reached too.
    const std::string cible = fuzz::chemin("cible"), patch = fuzz::chemin("patch.bps");
    fuzz::ecrire(cible, original);
    fuzz::ecrire(patch, avec_crc(d, n));
    if (!patcher(cible.c_str(), patch.c_str()) && fuzz::lire(cible) != original) std::abort();
    return 0;
}
