// Any bytes as the formatter's table file, loaded from a file and from its
// text; a usable table then cuts and formats a fixed script, whose words
// must cover it exactly, as lire_mot reads them one by one.
#include "data/output.hpp"
#include "format/formateur.hpp"
#include "format/table_format.hpp"
#include "fuzz/fuzz.hpp"

namespace {

const std::string script =
    "avant<PT0001>\n<Centrer>Bonjour le monde, \xc3\xa9t\xc3\xa9 ! \x01<FIN>\n"
    "<PT0002>\nune ligne\nbien trop longue pour la bo\xc3\xaete<BOITE>\nsuite<PT0003>\n<NEW>\nfin<FIN>\n"
    "<PT10000>\n<Centrer>a b <Centrer>c\nd<FIN>\n<PT12>\n\x00z <FIN>\n\n<PT0004>\n\xc3 <PAUSE>  ";

}  // namespace

std::vector<std::string> fuzz::graines()
{
    // The last seed gives b and c the largest signed 32-bit value, so the widths of two such
    // letters already add up past that range.
    return {" =4\n\\n=LINEBREAK\n<BOITE>\\n=NEW_DEFAUT\n<NEW>\\n=NEW\n<FIN>\\n=FIN\na=4\nb=5\n\xc3\xa9=6\n",
            "a=8\n\na=9\n =$4\n\\n=LINEBREAK\n[N]=NEW_DEFAUT\n[M]=NEW_DEFAUT\n<Centrer>=3\n<PT1>\n=7\n=3\n",
            " =0\r\n\\n=LINEBREAK\r\nx=0x1F\r\nyy=-3\r\n<BOITE>=NEW_DEFAUT\r\n<FIN>\\n=FIN\r\nabc\r\nd=5\r\n",
            " =4\n\\n=LINEBREAK\n\\n=LINEBREAK\n<B>=NEW_DEFAUT\nb=2147483647\nc=2147483647\n<PAUSE>=FIN\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    const std::string contenu(reinterpret_cast<const char*>(d), n);
    const std::string nom = fuzz::chemin("table.fmt");
    fuzz::ecrire(nom, contenu);
    Output_buffer messages;
    {
        // This table lives only for the file load, whose result is ignored; the checks below use
        // the one loaded from text.
        Table_format depuis_fichier;
        depuis_fichier.charger(nom.c_str(), messages);
    }
    Table_format t;
    messages.clear();
    if (!t.charger_texte(contenu, messages)) return 0;
    messages.clear();
    const std::size_t fenetre = longueur_fenetre(t);
    const std::vector<Mot> mots = decouper(script.data(), script.size(), t, messages);
    std::size_t position = 0;
    for (const Mot& m : mots) {
        // Addresses are compared, not just contents: each word must point into script exactly
        // where the previous one ended. After a first word of 5 bytes, the next must start at
        // offset 5. An empty word would leave position where it is.
        if (m.texte.empty() || m.texte.data() != script.data() + position) std::abort();
        // Reading again from the same offset, with all that remains, shows that a word does not
        // depend on those cut before it.
        const Mot seul = lire_mot(script.data() + position, script.size() - position, t, fenetre, messages);
        if (seul.texte != m.texte || seul.largeur != m.largeur || seul.type != m.type || seul.numero != m.numero)
            std::abort();
        position += m.texte.size();
    }
    // The loop cannot notice a missing tail, or an empty list of words; this does.
    if (position != script.size()) std::abort();
    messages.clear();
    for (const std::int32_t largeur : {-5, 0, 20, 100, 1000})
        for (const std::int32_t lignes : {0, 1, 3}) {
            // Only completion counts here, including for negative and zero widths and zero lines.
            formater(script.data(), script.size(), t, largeur, lignes, messages);
            messages.clear();
        }
    return 0;
}
