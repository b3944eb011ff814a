// The formatter on files made of the input: a table and a text, the width
// and the number of lines from its first bytes. A run that fails leaves the
// old destination as it was; one that works writes what formater gives for
// the text as it is loaded (line ends made line feeds), in place too; no
// temporary file stays behind either way.
#include <dirent.h>

#include "data/buffer.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "format/formateur.hpp"
#include "format/table_format.hpp"
#include "fuzz/fuzz.hpp"

namespace {

// True when the scratch folder holds a file that begins with the prefix of
// the temporary files written beside a target.
bool temporaire_reste()
{
    bool trouve = false;
    if (DIR* r = ::opendir(fuzz::dossier().c_str())) {
        while (const dirent* e = ::readdir(r))
            if (std::string(e->d_name).rfind(".tavrel-", 0) == 0) trouve = true;
        ::closedir(r);
    }
    return trouve;
}

std::string charger(const std::string& nom)
{
    Buffer b;
    Fichier f(nom.c_str(), "rb");
    f.load_text(b);
    return std::string(reinterpret_cast<const char*>(b.data()), b.bytes().size());
}

}  // namespace

std::vector<std::string> fuzz::graines()
{
    const std::string table = " =4\n\\n=LINEBREAK\n<BOITE>\\n=NEW_DEFAUT\n<FIN>\\n=FIN\na=4\nb=8\nc=12\n";
    const std::string texte = "intro\n<PT0001>\naaaa bb cc<FIN>\n<PT0002>\n<Centrer>ab ba\nc<BOITE>\nb<FIN>\n";
    const auto graine = [](char largeur, char lignes, const std::string& t, const std::string& x) {
        // The first byte of what follows the two counts cuts it where the table ends.
        const std::size_t n = t.size() + x.size();
        std::string g{largeur, lignes, static_cast<char>((t.size() * 256 + 255) / n)};
        return g + t + x;
    };
    return {graine(20, 3, table, texte), graine(60, 2, table + "d=9\r\n", "<PT1>\r\nd d d d\r\n<FIN>\r\n"),
            graine(10, 1, "a=4\n", texte), graine(127, 0, table, "<PT10000>\n\xc3\xa9 a<FIN>\nb")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    if (n < 2) return 0;
    const std::int32_t largeur = static_cast<std::int8_t>(d[0]), lignes = d[1] % 5;
    std::string table, texte;
    fuzz::couper(d + 2, n - 2, table, texte);
    const std::string t = fuzz::chemin("jeu.fmt"), x = fuzz::chemin("texte.txt"), y = fuzz::chemin("forme.txt");
    fuzz::ecrire(t, table);
    fuzz::ecrire(x, texte);
    const std::string ancien = "texte d'avant\n";
    fuzz::ecrire(y, ancien);
    Output_buffer messages;
    const bool ok = mettre_en_forme(x.c_str(), y.c_str(), t.c_str(), largeur, lignes, messages);
    if (temporaire_reste()) std::abort();
    if (!ok) {
        if (fuzz::lire(y) != ancien) std::abort();
        return 0;
    }
    Table_format chargee;
    if (!chargee.charger(t.c_str(), messages)) std::abort();
    const std::string source = charger(x);
    const std::string attendu = formater(source.data(), source.size(), chargee, largeur, lignes, messages);
    if (fuzz::lire(y) != attendu) std::abort();
    // In place: the source is read before the new text takes its place.
    if (!mettre_en_forme(x.c_str(), x.c_str(), t.c_str(), largeur, lignes, messages)) std::abort();
    if (fuzz::lire(x) != attendu || temporaire_reste()) std::abort();
    return 0;
}
