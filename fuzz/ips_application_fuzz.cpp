// Any bytes as a patch applied to a file: no crash, and a refused patch
// leaves the file exactly as it was.
#include "data/ips.hpp"
#include "fuzz/fuzz.hpp"

namespace {
const std::string original = "Le texte original du jeu, 64 octets pour que les patchs y tombent";
}

std::vector<std::string> fuzz::graines()
{
    std::vector<std::string> g;
    const std::string modifies[] = {"Le texte traduit du jeu", original + "et une suite plus longue",
                                    std::string(200, 'Z'), "Le"};
    for (const std::string& m : modifies) {
        ecrire(chemin("s"), original);
        ecrire(chemin("m"), m);
        if (creer_patch(chemin("s").c_str(), chemin("m").c_str(), chemin("p").c_str())) g.push_back(lire(chemin("p")));
    }
    return g;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    const std::string cible = fuzz::chemin("cible"), patch = fuzz::chemin("patch.ips");
    fuzz::ecrire(cible, original);
    fuzz::ecrire(patch, std::string(reinterpret_cast<const char*>(d), n));
    if (!patcher(cible.c_str(), patch.c_str()) && fuzz::lire(cible) != original) std::abort();
    return 0;
}
