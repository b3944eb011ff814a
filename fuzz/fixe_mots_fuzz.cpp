// The fixed-length tools and word removal on files made of the input: a
// ROM, a word list and a text; counts and sizes small enough to stay quick.
#include <algorithm>

#include "data/output.hpp"
#include "fuzz/fuzz.hpp"
#include "text/fixe.hpp"
#include "text/supprimer_mots.hpp"

namespace {
const char* const table = "41=A\n42=B\n4142=AB\n5F=_\n8140= \nFF=<FIN>\\n\n";
}

std::vector<std::string> fuzz::graines()
{
    // Offset + 4, count, size, then where the rest is cut into ROM and text.
    return {std::string("\x04\x03\x02\x60") + "ABAB\x5F\x5F" + "AB\nBA__\nA\n",
            std::string("\x05\x02\x02\x80") + "la tour" + "tour\nla\n",
            std::string("\x04\x01\x05\x70") + "<PT0001>\n<ab" + "ab\n\r\n<\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    if (n < 4) return 0;
    const std::int32_t offset = d[0] % 32 - 4, nombre = d[1] % 16, taille = d[2] % 16;
    std::string rom, texte;
    fuzz::couper(d + 3, n - 3, rom, texte);
    const std::string r = fuzz::chemin("rom"), t = fuzz::chemin("table"), x = fuzz::chemin("texte"),
                      sortie = fuzz::chemin("sortie"), mots = fuzz::chemin("mots");
    fuzz::ecrire(t, table);
    fuzz::ecrire(r, rom);
    // A refused run leaves the files as they were.
    const std::string ancien = "texte d'avant\n";
    fuzz::ecrire(x, ancien);
    Output_buffer messages;
    if (!extraire_fixe(r.c_str(), t.c_str(), x.c_str(), offset, nombre, taille, messages) && fuzz::lire(x) != ancien)
        std::abort();
    if (fuzz::lire(r) != rom) std::abort();
    fuzz::ecrire(x, texte);
    inserer_fixe(r.c_str(), t.c_str(), x.c_str(), offset, nombre, taille, messages);
    // The ROM is never grown nor cut, and nothing before the offset changes
    // (a refused run leaves all of it, lost text fails the run but writes).
    const std::string apres = fuzz::lire(r);
    const std::size_t avant = static_cast<std::size_t>(std::max(offset, 0));
    if (apres.size() != rom.size() || apres.compare(0, avant, rom, 0, avant) != 0) std::abort();
    fuzz::ecrire(mots, texte);
    fuzz::ecrire(x, rom);
    supprimer_mots(x.c_str(), sortie.c_str(), mots.c_str(), messages);
    return 0;
}
