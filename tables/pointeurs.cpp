#include "tables/pointeurs.hpp"

#include <algorithm>

#include "tables/evaluateur.hpp"
#include "tables/texte.hpp"

namespace {

error taille_invalide(std::int32_t taille)
{
    return error("Taille de pointeur invalide (" + std::to_string(taille) + ")");
}

error index_invalide(std::int64_t i) { return error("Index invalide (" + std::to_string(i) + ")"); }

bool chiffre(char c) { return c >= '0' && c <= '9'; }

bool commence_par(std::string_view texte, std::size_t p, std::string_view debut)
{
    return texte.size() - p >= debut.size() && texte.compare(p, debut.size(), debut) == 0;
}

// The literal run of a marker format from debut to its next "%d" (read
// left to right, so "%%d" is "%" and a "%d") or to its end; d tells which.
std::string_view litteral(std::string_view format, std::size_t debut, bool& d)
{
    std::size_t fin = debut;
    while (fin + 1 < format.size() && !(format[fin] == '%' && format[fin + 1] == 'd')) ++fin;
    d = fin + 1 < format.size();
    return format.substr(debut, d ? fin - debut : std::string_view::npos);
}

// All the literal runs of a format: runs[0] %d runs[1] ... %d runs[D].
std::vector<std::string_view> litteraux(std::string_view format)
{
    std::vector<std::string_view> runs;
    bool d = true;
    for (std::size_t debut = 0; d; debut += runs.back().size() + 2) runs.push_back(litteral(format, debut, d));
    return runs;
}

// The number of texte under a format of one "%d": avant, 1 to 50 digits and apres; or -1.
std::int32_t marque_simple(std::string_view avant, std::string_view apres, std::string_view texte)
{
    if (texte.size() < avant.size() + apres.size() + 1) return -1;
    const std::size_t n = texte.size() - avant.size() - apres.size();
    const std::string_view chiffres = texte.substr(avant.size(), n);
    if (n > 50 || texte.substr(0, avant.size()) != avant || texte.substr(avant.size() + n) != apres ||
        !std::all_of(chiffres.begin(), chiffres.end(), chiffre))
        return -1;
    return lire_valeur(chiffres);
}

// The positions of texte reachable from those marked in atteint by 1 to 50
// digits and then the literal run; un tells whether there is any.
std::vector<char> suivants(std::string_view texte, const std::vector<char>& atteint, std::string_view run, bool& un)
{
    const std::size_t t = texte.size();
    std::vector<char> suivant(t + 1, 0);
    un = false;
    for (std::size_t p = 0; p <= t; ++p) {
        if (!atteint[p]) continue;
        for (std::size_t n = 1; n <= 50 && p + n <= t && chiffre(texte[p + n - 1]); ++n) {
            if (commence_par(texte, p + n, run)) {
                suivant[p + n + run.size()] = 1;
                un = true;
            }
        }
    }
    return suivant;
}

// The number of the last "%d", whose digits end at fin: the latest of its
// possible starts (marked in depart) that still matches.
std::int32_t dernier_nombre(std::string_view texte, const std::vector<char>& depart, std::size_t fin)
{
    for (std::size_t p = fin; p-- > 0;) {
        if (!depart[p]) continue;
        const std::size_t n = fin - p;
        if (n > 50) break;
        if (std::all_of(texte.begin() + p, texte.begin() + fin, chiffre)) return lire_valeur(texte.substr(p, n));
    }
    return -1;
}

// The number of texte under a format of several "%d", given its runs; or -1.
std::int32_t marque_generale(const std::vector<std::string_view>& runs, std::string_view texte)
{
    if (!commence_par(texte, 0, runs[0])) return -1;
    // Positions of the text reachable after each literal run, one run at a
    // time: no backtracking, so no blow-up on formats with many "%d".
    std::vector<char> atteint(texte.size() + 1, 0), avant_dernier;
    atteint[runs[0].size()] = 1;
    for (std::size_t k = 1; k < runs.size(); ++k) {
        bool un = false;
        std::vector<char> suivant = suivants(texte, atteint, runs[k], un);
        if (!un) return -1;
        if (k + 1 == runs.size()) avant_dernier = std::move(atteint);
        atteint = std::move(suivant);
    }
    if (!atteint[texte.size()]) return -1;
    return dernier_nombre(texte, avant_dernier, texte.size() - runs.back().size());
}

}  // namespace

std::uint32_t couper(std::uint32_t valeur, std::int32_t taille)
{
    switch (taille) {
    case 1: return valeur & 0xFF;
    case 2: return valeur & 0xFFFF;
    case 3: return valeur & 0xFFFFFF;
    default: return valeur;
    }
}

std::int32_t lire_marque(std::string_view format, std::string_view texte)
{
    // The usual format has one "%d": then nothing is built (insertion asks
    // this at every place where a marker may begin).
    bool d = false;
    const std::string_view avant = litteral(format, 0, d);
    if (!d) return -1;
    const std::string_view apres = litteral(format, avant.size() + 2, d);
    if (!d) return marque_simple(avant, apres, texte);
    return marque_generale(litteraux(format), texte);
}

void Pointeur::ecrire(Fichier& f) const
{
    if (!taille_valide(taille)) throw taille_invalide(taille);
    for (std::int32_t k = taille - 1; k >= 0; --k)
        f.put(static_cast<std::int32_t>((valeur >> (8 * k)) & 0xFF));
}

void Table_pointeurs::fixer_taille_pt(std::int32_t taille)
{
    if (!taille_valide(taille)) throw taille_invalide(taille);
    taille_pt_ = taille;
    for (Pointeur& p : pointeurs_) {
        p.valeur = couper(p.valeur, taille);
        p.taille = taille;
    }
}

void Table_pointeurs::ajouter(const Pointeur& p)
{
    Pointeur copie = p;
    if (copie.taille != taille_pt_) {
        copie.taille = taille_pt_;
        copie.valeur = couper(copie.valeur, taille_pt_);
    }
    pointeurs_.push_back(copie);
}

void Table_pointeurs::retirer(std::int32_t i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= pointeurs_.size()) throw index_invalide(i);
    pointeurs_.erase(pointeurs_.begin() + i);
}

void Table_pointeurs::charger(Fichier& f, std::int32_t offset, std::int32_t nombre, std::int32_t taille)
{
    if (!taille_valide(taille)) throw taille_invalide(taille);
    if (nombre < 0) throw error("Nombre de pointeurs invalide (" + std::to_string(nombre) + ")");
    taille_pt_ = taille;
    const std::int32_t retour = f.tell();
    f.seek(offset, 0);
    const error hors_fichier("Les pointeurs demandés dépassent la fin du fichier \"" + f.chemin() + "\"");
    if (std::int64_t(offset) + std::int64_t(nombre) * taille > f.taille_enregistree()) {
        f.seek(retour, 0);
        throw hors_fichier;
    }
    // Read them all before appending any, so a file that ends early leaves
    // the table as it was.
    std::vector<Pointeur> lus;
    lus.reserve(static_cast<std::size_t>(nombre));
    for (std::int32_t i = 0; i < nombre; ++i) {
        std::uint32_t v = 0;
        for (std::int32_t k = 0; k < taille; ++k) {
            const int c = f.get();
            if (c < 0) {
                f.seek(retour, 0);
                throw hors_fichier;
            }
            v = (v << 8) | static_cast<std::uint32_t>(c);
        }
        lus.emplace_back(static_cast<std::uint32_t>(i) + 1, v, taille);
    }
    f.seek(retour, 0);
    pointeurs_.insert(pointeurs_.end(), lus.begin(), lus.end());
}

void Table_pointeurs::plage(std::int32_t premier, std::int32_t dernier, std::size_t& debut,
                            std::size_t& fin) const
{
    const std::size_t n = pointeurs_.size();
    if (premier == -1 && dernier == -1) {
        debut = 0;
        fin = n;
        return;
    }
    if (premier < 0 || static_cast<std::size_t>(premier) >= n) throw index_invalide(premier);
    debut = static_cast<std::size_t>(premier);
    if (dernier == -1) {
        fin = debut + 1;
        return;
    }
    if (dernier < 0 || static_cast<std::size_t>(dernier) >= n) throw index_invalide(dernier);
    // A last position before the first is an empty range.
    fin = std::max(debut, static_cast<std::size_t>(dernier) + 1);
}

std::size_t Table_pointeurs::calculer(std::string_view formule, std::int32_t premier, std::int32_t dernier,
                                      Output& messages)
{
    std::size_t refus = 0;
    std::size_t debut, fin;
    plage(premier, dernier, debut, fin);
    for (std::size_t p = debut; p < fin; ++p) {
        Pointeur& pt = pointeurs_[p];
        try {
            pt.valeur = static_cast<std::uint32_t>(evaluer(formule, static_cast<std::int32_t>(pt.valeur)));
        } catch (const math_error& e) {
            messages << "Pointeur " << std::to_string(pt.numero) << " (indice " << std::to_string(p)
                     << ") : " << e << "\n";
            ++refus;
        }
    }
    for (Pointeur& pt : pointeurs_) {
        pt.valeur = couper(pt.valeur, taille_pt_);
        pt.taille = taille_pt_;
    }
    return refus;
}

void Table_pointeurs::inverser(std::int32_t premier, std::int32_t dernier)
{
    std::size_t debut, fin;
    plage(premier, dernier, debut, fin);
    for (std::size_t p = debut; p < fin; ++p) {
        Pointeur& pt = pointeurs_[p];
        const std::uint32_t v = pt.valeur;
        const std::uint32_t b0 = v & 0xFF, b1 = (v >> 8) & 0xFF, b2 = (v >> 16) & 0xFF, b3 = v >> 24;
        switch (pt.taille) {
        case 4: pt.valeur = b0 << 24 | b1 << 16 | b2 << 8 | b3; break;
        case 3: pt.valeur = b3 << 24 | b0 << 16 | b1 << 8 | b2; break;
        case 2: pt.valeur = b3 << 24 | b2 << 16 | b0 << 8 | b1; break;
        default: break;
        }
    }
}

void Table_pointeurs::trier_num()
{
    std::sort(pointeurs_.begin(), pointeurs_.end(),
              [](const Pointeur& a, const Pointeur& b) { return a.numero < b.numero; });
}

void Table_pointeurs::trier_val()
{
    std::sort(pointeurs_.begin(), pointeurs_.end(),
              [](const Pointeur& a, const Pointeur& b) { return a.valeur < b.valeur; });
}

void Table_pointeurs::afficher(Output& o) const
{
    o << "Numéro\tValeur\n";
    for (const Pointeur& p : pointeurs_) {
        // Two digits per byte; a size no file holds prints the whole value.
        const int chiffres = taille_valide(p.taille) ? 2 * p.taille : 8;
        o << static_cast<std::int32_t>(p.numero) << '\t' << en_hexadecimal(static_cast<unsigned>(p.valeur), chiffres)
          << "\n";
    }
}

std::int32_t Table_pointeurs::lire_marque(std::string_view texte) const
{
    return ::lire_marque(format_, texte);
}
