#include "format/dte.hpp"

#include <cstring>
#include <limits>
#include <queue>
#include <unordered_map>
#include <stdexcept>
#include <vector>

#include "data/buffer.hpp"
#include "data/error.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "data/rapport.hpp"
#include "data/remplacement.hpp"
#include "format/unites.hpp"
#include "tables/table_ext_ins.hpp"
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

// The same passes on units: the pairs are counted once, with the positions
// of each; a replacement walks only its pair's positions and takes away the
// occurrences it destroys. Counts only go down, so the best pair is kept in
// a heap whose stale entries are put back with their count when they come up.
void choisir_paires_unites(const std::string& texte, const Table_ext_ins& table, std::int32_t n,
                           const std::function<void(const Paire_unites&)>& choix)
{
    if (n <= 0) return;
    const Decoupage d = decouper(texte, table);
    std::vector<std::int32_t> u(d.unites.size());
    for (std::size_t i = 0; i < u.size(); ++i) u[i] = d.unites[i].id;
    const auto cle = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32 | static_cast<std::uint32_t>(b);
    };
    struct Paire {
        std::uint32_t compte = 0;
        std::vector<std::uint32_t> positions;
    };
    std::unordered_map<std::uint64_t, Paire> paires;
    for (std::size_t i = 0; i + 1 < u.size(); ++i)
        if (u[i] >= 0 && u[i + 1] >= 0) {
            Paire& p = paires[cle(u[i], u[i + 1])];
            ++p.compte;
            p.positions.push_back(static_cast<std::uint32_t>(i));
        }
    // Highest count first, then the lowest codes of the first and the second unit.
    struct Candidate {
        std::uint32_t compte, rang_a, rang_b;
        std::int32_t a, b;
        bool operator<(const Candidate& o) const
        {
            if (compte != o.compte) return compte < o.compte;
            if (rang_a != o.rang_a) return rang_a > o.rang_a;
            return rang_b > o.rang_b;
        }
    };
    std::priority_queue<Candidate> tas;
    for (const auto& [k, p] : paires) {
        const auto a = static_cast<std::int32_t>(k >> 32), b = static_cast<std::int32_t>(k & 0xFFFFFFFFu);
        tas.push({p.compte, d.rangs[static_cast<std::size_t>(a)], d.rangs[static_cast<std::size_t>(b)], a, b});
    }
    const auto retirer = [&](std::int32_t a, std::int32_t b) { --paires[cle(a, b)].compte; };
    for (std::int32_t passe = 0; passe < n; ++passe) {
        while (!tas.empty()) {
            const Candidate c = tas.top();
            const std::uint32_t actuel = paires[cle(c.a, c.b)].compte;
            if (actuel == c.compte) break;
            tas.pop();
            if (actuel > 0) tas.push({actuel, c.rang_a, c.rang_b, c.a, c.b});
        }
        if (tas.empty() || tas.top().compte == 0) {
            for (; passe < n; ++passe) choix(Paire_unites{std::string(), 0});
            return;
        }
        const Candidate c = tas.top();
        tas.pop();
        choix(Paire_unites{d.textes[static_cast<std::size_t>(c.a)] + d.textes[static_cast<std::size_t>(c.b)], c.compte});
        const std::vector<std::uint32_t> positions = paires[cle(c.a, c.b)].positions;
        for (const std::uint32_t i : positions) {
            if (u[i] != c.a || u[i + 1] != c.b) continue;  // destroyed by an earlier replacement
            if (i > 0 && u[i - 1] >= 0) retirer(u[i - 1], c.a);
            retirer(c.a, c.b);
            if (i + 2 < u.size() && u[i + 2] >= 0) retirer(c.b, u[i + 2]);
            u[i] = u[i + 1] = -1;
        }
    }
}

bool optimiser_dte(const char* source, const char* destination, std::int32_t n, const Table_ext_ins* table,
                   Output& messages)
{
    return rapporter_erreurs<fopen_error, fwrite_error>(messages, [&] {
        // The source is read before the destination is created: given the
        // same name, the destination would otherwise empty it first.
        std::string texte = Fichier(source, "rb").load_text();
        // Replaced only by a finished run: a failure leaves the old file.
        Remplacement paires(destination, "w");
        masquer_balises(texte);

        messages << "DTE\tApparitions\n";
        // The score cannot overflow: every occurrence counted disappears with
        // its pair, so the counts of all passes add up to less than the length.
        std::int32_t score = 0;
        if (table) {
            choisir_paires_unites(texte, *table, n, [&](const Paire_unites& p) {
                // The filler of a pass that finds nothing is the one of the byte pairs.
                const std::string ligne = (p.texte.empty() ? std::string(2, '\0') : p.texte) + '\n';
                paires.ecrire(ligne.data(), ligne.size());
                messages << '"';
                for (std::size_t i = 0; i + 1 < ligne.size(); ++i) messages << ligne[i];
                messages << '"' << '\t' << static_cast<std::int32_t>(p.apparitions) << '\n';
                score += static_cast<std::int32_t>(p.apparitions);
            });
        }
        choisir_paires_dte(texte, table ? 0 : n, [&](const Paire_dte& p) {
            const char ligne[3] = {static_cast<char>(p.premier), static_cast<char>(p.second), '\n'};
            paires.ecrire(ligne, 3);
            messages << '"' << ligne[0] << ligne[1] << '"' << '\t' << static_cast<std::int32_t>(p.apparitions) << '\n';
            score += static_cast<std::int32_t>(p.apparitions);
        });
        messages << "Score : " << score << '\n';
        paires.valider();
        return true;
    });
}
