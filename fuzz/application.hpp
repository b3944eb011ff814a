#pragma once
// Applying any bytes as a patch to a file, in either format: no crash, and
// a refused patch leaves the file exactly as it was.
#include <cstdlib>

#include "data/output.hpp"
#include "data/patchs.hpp"
#include "fuzz/fuzz.hpp"

namespace fuzz {

// The file the patches fall on.
inline const std::string original = "Le texte original du jeu, 65 octets pour que les patchs y tombent";

// Patches that creer_patch makes from the original, under a name that tells
// their format.
inline std::vector<std::string> patchs_du_projet(const char* nom_patch)
{
    std::vector<std::string> g;
    const std::string modifies[] = {"Le texte traduit du jeu", original + "et une suite plus longue",
                                    std::string(200, 'Z'), "Le", original.substr(20) + original.substr(0, 20)};
    for (const std::string& m : modifies) {
        ecrire(chemin("s"), original);
        ecrire(chemin("m"), m);
        if (creer_patch(chemin("s").c_str(), chemin("m").c_str(), chemin(nom_patch).c_str(), *sortie))
            g.push_back(lire(chemin(nom_patch)));
    }
    return g;
}

inline void appliquer(const std::string& octets, const char* nom_patch)
{
    const std::string cible = chemin("cible"), patch = chemin(nom_patch);
    ecrire(cible, original);
    ecrire(patch, octets);
    if (!patcher(cible.c_str(), patch.c_str(), *sortie) && lire(cible) != original) std::abort();
}

}  // namespace fuzz
