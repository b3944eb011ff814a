// Any bytes as the text of the DTE optimiser: the library's choice is the
// literal one, pair for pair, and leaves the same text.
#include <cstdlib>

#include "format/dte.hpp"
#include "tables/texte.hpp"
#include "fuzz/fuzz.hpp"
#include "tests/format/dte_modele.hpp"

std::vector<std::string> fuzz::graines()
{
    return {std::string("\x04") + "abab<PT0001>\ncdcd ab\n", std::string("\x10") + "aaa\0\0\0b<c", std::string("\x02") + "x<41>y"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    if (n < 1 || n > 8192) return 0;
    const std::int32_t paires = d[0] % 12;
    std::string texte(reinterpret_cast<const char*>(d + 1), n - 1), modele = texte;
    masquer_balises(texte);
    std::vector<Paire_dte> choix;
    choisir_paires_dte(texte, paires, [&](const Paire_dte& p) { choix.push_back(p); });
    // The literal model masks the tags itself.
    if (choix != dte_modele(modele, paires) || texte != modele) std::abort();
    return 0;
}
