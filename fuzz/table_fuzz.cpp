// Any bytes as a character table file, in every mode; then the table walks
// a buffer both ways.
#include "data/output.hpp"
#include "fuzz/fuzz.hpp"
#include "tables/pointeurs.hpp"
#include "tables/table_ext_ins.hpp"
#include "text/ext_ins.hpp"

std::vector<std::string> fuzz::graines()
{
    return {"41=A\n42=B\n8140= \nFE=\\n\nFF=<FIN>\\n\n", "\xEF\xBB\xBF" "41=A\r\n42=B\r\n",
            "# commentaire\n/FF=<END>\n*FE\n*FD=<BR>\n41 = A\nFF**=\n", "0A=<0A>\n41=A\n41=B\n61=A\n=x\n41=\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    const std::string_view contenu(reinterpret_cast<const char*>(d), n);
    Output_buffer messages;
    for (int mode = 0; mode < 4; ++mode) {
        Table_ext_ins t;
        t.charger(contenu, mode, messages);
        messages.clear();
        Buffer octets;
        octets.push(std::string(contenu.substr(0, 64)));
        Output_buffer texte;
        Table_pointeurs p;
        Ext_ins::extraire(octets, t, texte, p, messages);
        Output_buffer retour;
        Ext_ins::inserer(texte, t, retour, p, messages);
        messages.clear();
    }
    return 0;
}
