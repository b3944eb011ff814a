// Extraction of any bytes through a table, and insertion of any text, with
// pointers of every size taken from the input.
#include <algorithm>

#include "data/output.hpp"
#include "fuzz/fuzz.hpp"
#include "tables/pointeurs.hpp"
#include "tables/table_ext_ins.hpp"
#include "text/ext_ins.hpp"

namespace {
const char* const table = "41=A\n42=B\n4142=AB!\n8140= \nFE=\\n\nFF=<FIN>\\n\n";
}

std::vector<std::string> fuzz::graines()
{
    return {std::string("\x02") + "ABAB\xFF\x41\xFE\x42\xFF", std::string("\x01") + "<PT0001>\nAB<FIN>\n<PT0002>\nBA<41><0a>\n",
            std::string("\x03") + "<PT10000>\nA\n<PT12345678901234567890>\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    if (n == 0) return 0;
    Output_buffer messages;
    Table_ext_ins t;
    t.charger(table, 0, messages);
    const int taille = 1 + d[0] % 4;
    Buffer octets;
    octets.push(std::string(reinterpret_cast<const char*>(d + 1), n - 1));

    Table_pointeurs p;
    p.fixer_taille_pt(taille);
    for (std::size_t i = 1; i + 1 < n && i < 16; i += 2) p.ajouter(Pointeur(i, d[i] * 3 + d[i + 1], taille));
    Output_buffer texte;
    Ext_ins::extraire(octets, t, texte, p, messages);

    // What the extraction wrote reads back to the same bytes.
    Table_pointeurs q;
    q.fixer_taille_pt(taille);
    Output_buffer retour;
    Ext_ins::inserer(texte, t, retour, q, messages);
    if (retour.bytes().size() != octets.bytes().size() || !std::equal(octets.data(), octets.data() + octets.bytes().size(), retour.data()))
        std::abort();

    Output_buffer libre;
    Ext_ins::inserer(octets, t, libre, q, messages);
    return 0;
}
