// Any bytes as the text of the MTE optimiser: the fast search gives what the
// literal one gives, for small counts and lengths.
#include <cstdlib>

#include "format/mte.hpp"
#include "fuzz/fuzz.hpp"
#include "tests/format/mte_literal.hpp"

std::vector<std::string> fuzz::graines()
{
    return {std::string("\x05\x06\x40") + "<PT0001>\nle chat et le chien\n<PT0002>\nle chat<FIN>\n",
            std::string("\x02\x03\xFF") + "aaaa\nabab abab\n", std::string("\x10\x10\x10") + "ab<cd\nefgh"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    if (n < 3 || n > 4096) return 0;
    const std::int16_t k = 1 + d[0] % 16, m = 2 + d[1] % 14;
    const std::int32_t b = 4 + d[2] * 4, r = 1 + d[2] % 2;
    if (m <= r) return 0;
    const std::string texte(reinterpret_cast<const char*>(d + 3), n - 3);
    const Bilan_mte vite = chercher_mte(texte, k, m, b, r), lent = litteral::chercher_mte(texte, k, m, b, r);
    if (vite.prises != lent.prises || vite.score_total != lent.score_total || vite.bibliotheque != lent.bibliotheque ||
        vite.vide != lent.vide)
        std::abort();
    return 0;
}
