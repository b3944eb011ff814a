#pragma once
// The round trip of both patch formats: two files from one input, and the
// patch made from them (its format told by its name) turns the first into
// the second.
#include <cstdlib>

#include "data/output.hpp"
#include "data/patchs.hpp"
#include "fuzz/fuzz.hpp"

namespace fuzz {

inline std::vector<std::string> graines_aller_retour()
{
    return {std::string("\x80") + "abcdefgh" + "abXdefgh", std::string("\x40") + "court" + "beaucoup plus long",
            std::string("\xC0") + std::string(300, 'a') + std::string(100, 'b'),
            std::string("\x80") + "une deux trois quatre" + "une! deux!! trois quatre?"};
}

inline void aller_retour(const std::uint8_t* d, std::size_t n, const char* nom_patch)
{
    std::string source, modifie;
    couper(d, n, source, modifie);
    const std::string s = chemin("source"), m = chemin("modifie"), p = chemin(nom_patch), c = chemin("copie");
    ecrire(s, source);
    ecrire(m, modifie);
    ecrire(c, source);
    if (!creer_patch(s.c_str(), m.c_str(), p.c_str(), *sortie)) std::abort();
    if (!patcher(c.c_str(), p.c_str(), *sortie)) std::abort();
    if (lire(c) != modifie) std::abort();
}

}  // namespace fuzz
