#include "format/dte.hpp"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "data/buffer.hpp"
#include "data/echec.hpp"
#include "data/error.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "data/remplacement.hpp"
#include "tables/texte.hpp"


namespace {

inline unsigned indice(unsigned char a, unsigned char b) { return static_cast<unsigned>(a) << 8 | b; }

}  // namespace

// The pairs are counted once. Replacing a pair only ever turns bytes into
// line feeds, which pair with nothing: no pair gains an occurrence, so the
// occurrences of a pair at any pass are among those of the first count. Each
// pair's first positions are kept (in text order), and a replacement walks
// only its own, taking away from the counters the occurrences it destroys.
// The counters then hold, at every pass, what a full recount would give.
void choisir_paires_dte(std::string& texte, std::int32_t n, const std::function<void(const Paire_dte&)>& choix)
{
    if (n <= 0) return;
    if (texte.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("texte trop long");
    const std::size_t taille = texte.size();
    unsigned char* t = reinterpret_cast<unsigned char*>(&texte[0]);

    std::vector<std::uint32_t> compte(65536, 0);
    for (std::size_t i = 0; i + 1 < taille; ++i)
        if (t[i] != '\n' && t[i + 1] != '\n') ++compte[indice(t[i], t[i + 1])];

    // Positions of each pair, grouped by pair (a counting sort in text order).
    std::vector<std::uint32_t> debut(65537, 0);
    for (unsigned p = 0; p < 65536; ++p) debut[p + 1] = debut[p] + compte[p];
    std::vector<std::uint32_t> positions(debut[65536]);
    {
        std::vector<std::uint32_t> suivant(debut.begin(), debut.end() - 1);
        for (std::size_t i = 0; i + 1 < taille; ++i)
            if (t[i] != '\n' && t[i + 1] != '\n') positions[suivant[indice(t[i], t[i + 1])]++] = static_cast<std::uint32_t>(i);
    }

    for (std::int32_t passe = 0; passe < n; ++passe) {
        unsigned meilleure = 0;
        std::uint32_t max = compte[0];
        for (unsigned a = 0; a < 256; ++a) {
            const std::uint32_t* ligne = &compte[a << 8];
            for (unsigned b = 1; b < 256; ++b)
                if (ligne[b] > max) {
                    max = ligne[b];
                    meilleure = a << 8 | b;
                }
        }
        const unsigned char a = static_cast<unsigned char>(meilleure >> 8), b = static_cast<unsigned char>(meilleure);
        choix(Paire_dte{a, b, max});
        if (max == 0) {
            // Nothing is left to count: every later pass is the same (0, 0) with no occurrence.
            for (++passe; passe < n; ++passe) choix(Paire_dte{0, 0, 0});
            return;
        }
        for (std::uint32_t k = debut[meilleure]; k < debut[meilleure + 1]; ++k) {
            const std::size_t i = positions[k];
            if (t[i] != a || t[i + 1] != b) continue;  // destroyed by an earlier replacement
            if (i > 0 && t[i - 1] != '\n') --compte[indice(t[i - 1], a)];
            --compte[meilleure];
            if (i + 2 < taille && t[i + 2] != '\n') --compte[indice(b, t[i + 2])];
            t[i] = t[i + 1] = '\n';
        }
    }
}

bool optimiser_dte(const char* source, const char* destination, std::int32_t n)
{
    try {
        // The source is read before the destination is created: given the
        // same name, the destination would otherwise empty it first.
        std::string texte = Fichier(source, "rb").load_text();
        // Replaced only by a finished run: a failure leaves the old file.
        Remplacement paires(destination, "w");
        masquer_balises(texte);

        *sortie << "DTE\tApparitions\n";
        // The score cannot overflow: every occurrence counted disappears with
        // its pair, so the counts of all passes add up to less than the length.
        std::int32_t score = 0;
        choisir_paires_dte(texte, n, [&](const Paire_dte& p) {
            const char ligne[3] = {static_cast<char>(p.premier), static_cast<char>(p.second), '\n'};
            paires.ecrire(ligne, 3);
            *sortie << '"' << ligne[0] << ligne[1] << '"' << '\t' << static_cast<std::int32_t>(p.apparitions) << '\n';
            score += static_cast<std::int32_t>(p.apparitions);
        });
        *sortie << "Score : " << score << '\n';
        paires.valider();
        return true;
    } catch (const fopen_error& e) {
        *sortie << e << "\n";
    } catch (const fwrite_error& e) {
        *sortie << e << "\n";
    }
    signaler_echec();
    return false;
}
