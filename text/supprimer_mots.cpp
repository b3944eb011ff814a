#include "text/supprimer_mots.hpp"

#include <cstring>
#include <string_view>

#include "data/error.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "data/rapport.hpp"
#include "data/remplacement.hpp"
#include "tables/texte.hpp"

std::string ombre(const std::string& texte)
{
    std::string o = texte;
    masquer_balises(o);
    return o;
}

std::vector<std::size_t> occurrences(const std::string& texte, const std::string& mot)
{
    std::vector<std::size_t> positions;
    if (mot.empty()) return positions;
    const std::string o = ombre(texte);
    // The whole length is searched: a zero byte in the text is one more character.
    const std::string_view vue(o);
    std::size_t i = 0;
    while ((i = vue.find(mot, i)) != std::string_view::npos) {
        positions.push_back(i);
        i += mot.size();
    }
    return positions;
}

std::string encadrer(const std::string& texte, const std::vector<std::size_t>& positions,
                     std::size_t longueur)
{
    std::string r;
    r.reserve(texte.size() + 2 * positions.size());
    std::size_t debut = 0;
    for (std::size_t p : positions) {
        r.append(texte, debut, p - debut);
        r.push_back('<');
        r.append(texte, p, longueur);
        r.push_back('>');
        debut = p + longueur;
    }
    r.append(texte, debut, std::string::npos);
    return r;
}

namespace {

// The words of the list, one per line, after a byte-order mark; a carriage return that ends a line is
// not part of its word; empty lines are skipped (an empty word would match
// everywhere and never advance).
std::vector<std::string> lire_mots(Fichier& f)
{
    std::string brut(static_cast<std::size_t>(f.taille_enregistree() > 0 ? f.taille_enregistree() : 0), '\0');
    brut.resize(f.read_raw(&brut[0], 1, brut.size()));
    if (brut.compare(0, 3, "\xEF\xBB\xBF") == 0) brut.erase(0, 3);  // a UTF-8 byte-order mark
    std::vector<std::string> mots;
    std::size_t debut = 0;
    while (debut < brut.size()) {
        std::size_t fin = brut.find('\n', debut);
        const std::size_t suite = fin == std::string::npos ? brut.size() : fin + 1;
        if (fin == std::string::npos) fin = brut.size();
        if (fin > debut && brut[fin - 1] == '\r') --fin;
        if (fin > debut) mots.emplace_back(brut, debut, fin - debut);
        debut = suite;
    }
    return mots;
}

// One line per word: the word right-aligned in ten places (a longer word
// whole), its length and the number of occurrences enclosed.
void afficher_mot(const std::string& mot, std::size_t apparitions, Output& messages)
{
    std::string ligne = "Mot : ";
    if (mot.size() < 10) ligne.append(10 - mot.size(), ' ');
    messages << ligne << mot;
    messages << "   Taille : " << en_decimal(static_cast<int>(mot.size()), 2) << "   Apparitions : "
             << static_cast<std::int32_t>(apparitions) << "\n";
}

}  // namespace

bool supprimer_mots(const char* entree, const char* sortie_texte, const char* liste, Output& messages)
{
    return rapporter_erreurs<fopen_error, fwrite_error>(messages, [&] {
        // Read before the output is created: given the same name as the
        // input, the output would otherwise empty it before it is read.
        std::string texte = Fichier(entree, "rb").load_text();
        // Replaced only at the end: a list that fails leaves the old output.
        Remplacement out(sortie_texte, "w");
        Fichier mots(liste, "r");
        for (const std::string& mot : lire_mots(mots)) {
            const std::vector<std::size_t> positions = occurrences(texte, mot);
            afficher_mot(mot, positions.size(), messages);
            if (!positions.empty()) texte = encadrer(texte, positions, mot.size());
        }
        out.ecrire(texte.data(), texte.size());
        out.valider();
        return true;
    });
}
