// Any bytes as a character table file, in every mode; then the table walks
// a buffer both ways.
#include "fuzz/fuzz.hpp"
#include "fuzz/table_modes.hpp"

std::vector<std::string> fuzz::graines()
{
    return {"41=A\n42=B\n8140= \nFE=\\n\nFF=<FIN>\\n\n", "\xEF\xBB\xBF" "41=A\r\n42=B\r\n",
            "# commentaire\n/FF=<END>\n*FE\n*FD=<BR>\n41 = A\nFF**=\n", "0A=<0A>\n41=A\n41=B\n61=A\n=x\n41=\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    const std::string_view contenu(reinterpret_cast<const char*>(d), n);
    const auto retour = [](Table_ext_ins& t, const Buffer&, const Output_buffer& texte, Table_pointeurs& p,
                           Output_buffer& messages) {
        Output_buffer octets;
        Ext_ins::inserer(texte, t, octets, p, messages);
        messages.clear();
    };
    fuzz::dans_chaque_mode(contenu, std::string(contenu.substr(0, 64)), retour);
    return 0;
}
