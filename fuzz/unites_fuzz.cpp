// Any bytes as the text of the optimisers given a character table. With a
// table of one byte a unit (every byte but the line feed and the zero byte,
// which the text then does not hold), they choose what they choose without a
// table; with units of several bytes, every pair and string chosen is one
// the table can encode.
#include <cstdlib>

#include "data/output.hpp"
#include "format/dte.hpp"
#include "format/mte.hpp"
#include "fuzz/fuzz.hpp"
#include "tables/table_ext_ins.hpp"
#include "tables/texte.hpp"
#include "tests/tables/lignes_par_octet.hpp"

std::vector<std::string> fuzz::graines()
{
    return {std::string("\x05\x06\x40") + "<PT0001>\nl\xC3\xA9 chat et le chien\n<PT0002>\nle chat<FIN>\n",
            std::string("\x02\x03\xFF") + "quaa\nabab qu\xC3\xA9 abab\n", std::string("\x10\x10\x10") + "ab<cd\nefgh"};
}

namespace {

const Table_ext_ins& une_par_octet()
{
    static Table_ext_ins t;
    static bool fait = false;
    if (!fait) {
        std::string octets;
        for (int b = 1; b < 256; ++b)
            if (b != '\n') octets += static_cast<char>(b);
        Output_buffer messages;
        t.charger(lignes_par_octet(octets), 3, messages);
        fait = true;
    }
    return t;
}

const Table_ext_ins& unites_longues()
{
    static Table_ext_ins t;
    static bool fait = false;
    if (!fait) {
        Output_buffer messages;
        t.charger("61=a\n62=b\n63=c\n20= \n65=e\n6C=l\n7175=qu\n7574=ut\nC3A9=\xC3\xA9\n80=le \nFF=<FIN>\\n\n", 0,
                  messages);
        fait = true;
    }
    return t;
}

bool encodable(const Table_ext_ins& t, const std::string& s)
{
    std::string octets;
    Output_buffer messages;
    return t.encoder(s, octets, messages) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    if (n < 3 || n > 4096) return 0;
    const std::int16_t k = 1 + d[0] % 16, m = 2 + d[1] % 14;
    const std::int32_t b = 4 + d[2] * 4, r = 1 + d[2] % 2;
    const std::int32_t paires = d[0] % 12;
    std::string texte(reinterpret_cast<const char*>(d + 3), n - 3);
    for (char& c : texte)
        if (c == '\0') c = '\x01';

    std::string masque = texte;
    masquer_balises(masque);
    std::vector<std::string> octets, unites;
    std::string sans = masque;
    choisir_paires_dte(sans, paires, [&](const Paire_dte& p) {
        octets.push_back(p.apparitions ? std::string{static_cast<char>(p.premier), static_cast<char>(p.second)}
                                       : std::string());
        octets.back() += std::to_string(p.apparitions);
    });
    choisir_paires_unites(masque, une_par_octet(), paires,
                          [&](const Paire_unites& p) { unites.push_back(p.texte + std::to_string(p.apparitions)); });
    if (octets != unites) std::abort();
    choisir_paires_unites(masque, unites_longues(), paires, [&](const Paire_unites& p) {
        if (!p.texte.empty() && !encodable(unites_longues(), p.texte)) std::abort();
    });

    if (m <= r) return 0;
    const Bilan_mte a = chercher_mte(texte, k, m, b, r), u = chercher_mte_unites(texte, une_par_octet(), k, m, b, r);
    if (a.prises != u.prises || a.score_total != u.score_total || a.bibliotheque != u.bibliotheque || a.vide != u.vide)
        std::abort();
    for (const Candidat& c : chercher_mte_unites(texte, unites_longues(), k, m, b, r).prises)
        if (!encodable(unites_longues(), c.texte)) std::abort();
    return 0;
}
