// A character table completed from what a search found, and written back as
// a table file.
#include <algorithm>
#include <string>

#include "data/remplacement.hpp"
#include "tables/table_ext_ins.hpp"
#include "tables/texte.hpp"

namespace {

// Turns letter codes into table entries, and table entries into lines of text. completer first
// gathers and checks every (code, text) pair, then builds each code's bytes with octets_du_code
// and hands them to stocker. ecrire goes the other way over entrees_extraction, building the whole
// content in memory before it opens the output. Bad codes are thrown as error by completer, while
// ecrire reports a refused text or a caught error in messages and returns false.
struct Serie {
    char premiere;
    int taille;
};
const Serie series[] = {{'A', 26}, {'a', 26}, {'0', 10}};

// taille must be 1 to 4, the room in o; completer checks it first. For 0x1234 on two bytes, the
// shifts are 8 then 0 (12 34), or 0 then 8 (12 34 reversed, 34 12) when petit_boutiste.
Octets octets_du_code(std::uint32_t v, int taille, bool petit_boutiste)
{
    std::uint8_t o[4];
    for (int k = 0; k < taille; ++k) {
        const int decalage = 8 * (petit_boutiste ? k : taille - 1 - k);
        o[k] = static_cast<std::uint8_t>(v >> decalage);
    }
    return Octets(o, static_cast<std::size_t>(taille));
}

}  // namespace

void Table_ext_ins::completer(const Codes_trouves& t, Output& messages)
{
    if (t.taille < 1 || t.taille > 4)
        throw error("La taille des codes doit être comprise entre 1 et 4 (" + std::to_string(t.taille) + ")");
    const std::uint64_t plus_grand = t.taille == 4 ? 0xFFFFFFFFull : (1ull << (8 * t.taille)) - 1;

    // The runs first (A-Z, a-z, 0-9), then the letters they do not hold, by code.
    std::vector<std::pair<std::uint32_t, std::string>> entrees;
    std::vector<std::pair<std::uint32_t, std::string>> lettres;
    bool dans_serie[256] = {};
    for (const Serie& s : series) {
        // Only a relative finding lets one letter's code give those of its whole run; otherwise
        // each letter stands for itself.
        if (!t.relatif) break;
        const auto c = std::find_if(t.codes.begin(), t.codes.end(),
                                    [&](const auto& p) { return p.first == std::string(1, s.premiere); });
        if (c == t.codes.end()) continue;
        for (int r = 0; r < s.taille; ++r) {
            const char lettre = static_cast<char>(s.premiere + r);
            entrees.push_back({c->second + r, std::string(1, lettre)});
            dans_serie[static_cast<unsigned char>(lettre)] = true;
        }
        // Summed in 64 bits, since the 32-bit codes pushed above could wrap. With A at 0xF0 on one
        // byte, Z would need 0x109, above 0xFF, so the run is refused.
        if (c->second + static_cast<std::uint64_t>(s.taille) - 1 > plus_grand)
            throw error("La série " + std::string(1, s.premiere) + " ne tient pas sur " + std::to_string(t.taille) +
                        " octet(s) à partir du code " + std::to_string(c->second));
    }
    for (const auto& c : t.codes) {
        if (c.first.empty()) throw error("Une lettre trouvée est vide");
        // A run wins over a separate code found for one of its letters.
        if (c.first.size() == 1 && dans_serie[static_cast<unsigned char>(c.first[0])]) continue;
        if (c.second > plus_grand)
            throw error("Le code de " + c.first + " ne tient pas sur " + std::to_string(t.taille) + " octet(s)");
        lettres.push_back({c.second, c.first});
    }
    // Stable, so letters that share a code keep their order from t.codes.
    std::stable_sort(lettres.begin(), lettres.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    entrees.insert(entrees.end(), lettres.begin(), lettres.end());

    // The range checks are all done here, so a finding they refuse has stored nothing.
    for (const auto& e : entrees) {
        const Octets code = octets_du_code(e.first, t.taille, t.petit_boutiste);
        stocker(code, e.second, -1, code.en_hexa() + "=" + coder_sauts(e.second), deux_sens, messages);
    }
}

bool Table_ext_ins::ecrire(const char* chemin, Output& messages) const
{
    std::string contenu;
    for (const Entree_table* e : entrees_extraction()) {
        const std::string& texte = e->texte;
        const char* refus = nullptr;
        if (texte.find("\\n") != std::string::npos)
            refus = " contient une barre oblique inverse suivie de n";
        else if (texte.find('\r') != std::string::npos)
            refus = " contient un retour chariot";
        else if (texte.empty())
            refus = " est vide";
        // One refused text abandons the whole file, before chemin is opened.
        if (refus) {
            messages << "Le texte du code " << e->code.en_hexa() << refus << " : la table ne peut pas l'écrire\n";
            return false;
        }
        // A control code keeps the count of its parameter bytes: "$XX=TEXT,N".
        if (e->parametres >= 0) contenu += '$';
        contenu += e->code.en_hexa();
        contenu += '=';
        contenu += coder_sauts(texte);
        // A count of zero is still written: only a negative one marks a plain entry. Code 12 with
        // text X and two parameters gives "$12=X,2".
        if (e->parametres >= 0) contenu += "," + std::to_string(e->parametres);
        contenu += '\n';
    }
    try {
        Remplacement f(chemin, "wb");
        f.ecrire(contenu.data(), contenu.size());
        f.valider();
        return true;
    } catch (const error& e) {
        messages << e.message() << "\n";
        return false;
    }
}
