#include "format/table_format.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/buffer.hpp"
#include "data/fichier.hpp"
#include "tables/texte.hpp"

namespace {

const char* const centrer = "<Centrer>";

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// An entry as "key=value", between double quotes; each part its own
// insertion, as a console sink ends a text at a zero byte.
struct Cite {
    const std::string& cle;
    const std::string& valeur;
};

Output& operator<<(Output& o, const Cite& c)
{
    return o << "\"" << c.cle << "=" << c.valeur << "\"";
}

}  // namespace

std::size_t longueur_marque(const char* p, std::size_t n, std::int32_t& numero)
{
    if (n < 6 || p[0] != '<' || p[1] != 'P' || p[2] != 'T') return 0;
    // At most 50 digits: the 51st already makes the text no marker.
    std::size_t fin = 3;
    const std::size_t limite = std::min(n, std::size_t{3 + 51});
    while (fin < limite && chiffre(p[fin])) ++fin;
    const std::size_t chiffres = fin - 3;
    if (chiffres == 0 || chiffres > 50 || fin + 2 > n || p[fin] != '>' || p[fin + 1] != '\n') return 0;
    std::uint32_t v = 0;  // wraps modulo 2^32, as lire_valeur does
    for (std::size_t i = 3; i < fin; ++i) v = v * 10 + static_cast<std::uint32_t>(p[i] - '0');
    numero = static_cast<std::int32_t>(v);
    return fin + 2;
}

bool lire_marque_format(std::string_view texte, std::int32_t& numero)
{
    std::int32_t n = 0;
    if (longueur_marque(texte.data(), texte.size(), n) != texte.size() || texte.empty()) return false;
    numero = n;
    return true;
}

Table_format::Table_format()
{
    entrees_.emplace(centrer, Entree{CENTRER, 0});
    indexer();
}

bool Table_format::charger(const char* chemin, Output& messages)
{
    return charger_texte(Fichier(chemin, "rb").load_text(), messages);
}

bool Table_format::charger_texte(std::string_view contenu, Output& messages)
{
    bool linebreak_vu = false, new_defaut_vu = false;
    std::size_t position = 0;
    while (position < contenu.size()) {
        const std::string brute = lire_ligne(contenu.data(), '=', contenu.size(), position);
        const std::string valeur = lire_ligne(contenu.data(), '\n', contenu.size(), position);
        std::string cle = brute;
        decoder_sauts(cle);
        if (cle.empty() || valeur.empty()) {
            messages << "Une entrée vide a été detectée (" << Cite{brute, valeur} << ")\n";
            continue;
        }
        Entree e = classer_valeur(valeur);
        if (e.type == ERREUR) {
            messages << "Une entrée érronée a été detectée (" << Cite{brute, valeur} << ")\n";
            continue;
        }
        const auto present = entrees_.find(cle);
        if (present != entrees_.end()) {
            messages << "Attention, il existe déjà une entrée : "
                     << Cite{present->first, nom_type(present->second.type, present->second.valeur)}
                     << "\n";
            messages << "L'entrée " << Cite{brute, valeur} << " sera ignorée\n";
            continue;
        }
        if (e.type == LINEBREAK) {
            if (linebreak_vu) {
                messages << "Un " << "LINEBREAK" << "a déjà été défini. L'entrée " << Cite{brute, valeur}
                         << " ne sera pas prise en compte\n";
                continue;
            }
            linebreak_vu = true;
        }
        if (e.type == NEW_DEFAUT) {
            if (new_defaut_vu) {
                messages << "Une valeur par défaut a déjà été définie. L'entrée " << Cite{brute, valeur}
                         << " ne sera pas considérée comme par défaut\n";
                e.type = NEW;
            } else {
                new_defaut_vu = true;
            }
        }
        if (cle.size() > longueur_max_) longueur_max_ = static_cast<std::uint32_t>(cle.size());
        entrees_.emplace(std::move(cle), e);
    }

    linebreak_ = new_defaut_ = nullptr;
    for (const auto& e : entrees_) {
        if (e.second.type == NEW_DEFAUT) new_defaut_ = &e.first;
        if (e.second.type == LINEBREAK) linebreak_ = &e.first;
    }
    bool utilisable = true;
    const auto espace = entrees_.find(" ");
    if (espace == entrees_.end()) {
        messages << "L'espace n'a pas été défini... Arrêt du programme...\n";
        utilisable = false;
    } else {
        espace->second.type = ESPACE;
        if (!new_defaut_ || !linebreak_) {
            messages << "Aucune balise " << (new_defaut_ ? "LINEBREAK" : "NEW_DEFAUT")
                     << " n'a été trouvée... Arrêt du programme...\n";
            utilisable = false;
        }
    }
    indexer();
    return utilisable;
}

std::optional<Entree> Table_format::chercher(std::string_view texte) const
{
    std::int32_t numero = 0;
    if (lire_marque_format(texte, numero)) return Entree{POINTEUR, numero};
    if (texte.empty()) return std::nullopt;
    Entree e;
    if (plus_long(texte.data(), texte.size(), e) != texte.size()) return std::nullopt;
    return e;
}

void Table_format::indexer()
{
    // Built with ordered child maps, then laid flat: node numbers stay.
    struct Provisoire {
        std::map<unsigned char, std::uint32_t> enfants;
        std::int32_t entree = -1;
    };
    std::vector<Provisoire> arbre(1);
    valeurs_.clear();
    for (const auto& e : entrees_) {
        std::int32_t numero = 0;
        if (lire_marque_format(e.first, numero)) continue;
        std::uint32_t noeud = 0;
        for (char c : e.first) {
            const unsigned char o = static_cast<unsigned char>(c);
            const auto t = arbre[noeud].enfants.find(o);
            if (t != arbre[noeud].enfants.end()) {
                noeud = t->second;
            } else {
                const std::uint32_t nouveau = static_cast<std::uint32_t>(arbre.size());
                arbre[noeud].enfants.emplace(o, nouveau);
                arbre.emplace_back();
                noeud = nouveau;
            }
        }
        arbre[noeud].entree = static_cast<std::int32_t>(valeurs_.size());
        valeurs_.push_back(e.second);
    }
    noeuds_.assign(arbre.size(), Noeud{});
    aretes_.clear();
    for (std::size_t i = 0; i < arbre.size(); ++i) {
        noeuds_[i].entree = arbre[i].entree;
        noeuds_[i].debut = static_cast<std::uint32_t>(aretes_.size());
        for (const auto& a : arbre[i].enfants) aretes_.push_back(Arete{a.first, a.second});
        noeuds_[i].fin = static_cast<std::uint32_t>(aretes_.size());
        std::map<unsigned char, std::uint32_t>().swap(arbre[i].enfants);
    }
    std::fill(std::begin(racine_), std::end(racine_), 0u);
    std::fill(std::begin(seules_), std::end(seules_), Entree{});
    for (std::uint32_t a = noeuds_[0].debut; a < noeuds_[0].fin; ++a) {
        const Arete& r = aretes_[a];
        racine_[r.octet] = r.noeud;
        const Noeud& n = noeuds_[r.noeud];
        if (n.entree >= 0 && n.debut == n.fin && r.octet != '<')
            seules_[r.octet] = valeurs_[static_cast<std::size_t>(n.entree)];
    }
    for (int c = 0; c < 256; ++c) {
        course_[c] = seules_[c].type == LARGEUR;
        largeurs_[c] = course_[c] ? seules_[c].valeur : 0;
        classes_[c] = course_[c] ? SIMPLE : seules_[c].type != ERREUR ? CONTROLE : AUTRE;
    }

    // The bytes that begin keys of one or two bytes only, all ordinary
    // characters (most often the first byte of a UTF-8 letter).
    paires_.clear();
    std::fill(std::begin(paire_de_), std::end(paire_de_), std::uint16_t{0});
    for (std::uint32_t a = noeuds_[0].debut; a < noeuds_[0].fin; ++a) {
        const Arete& r = aretes_[a];
        const Noeud& n = noeuds_[r.noeud];
        if (r.octet == '<' || classes_[r.octet] != AUTRE) continue;
        bool paire = n.entree < 0 || valeurs_[static_cast<std::size_t>(n.entree)].type == LARGEUR;
        for (std::uint32_t b = n.debut; paire && b < n.fin; ++b) {
            const Noeud& m = noeuds_[aretes_[b].noeud];
            paire = m.debut == m.fin && m.entree >= 0 && valeurs_[static_cast<std::size_t>(m.entree)].type == LARGEUR;
        }
        if (!paire) continue;
        Unite seul;
        if (n.entree >= 0) seul = Unite{valeurs_[static_cast<std::size_t>(n.entree)].valeur, 1};
        paire_de_[r.octet] = static_cast<std::uint16_t>(paires_.size() >> 8);
        paires_.resize(paires_.size() + 256, seul);
        Unite* bloc = &paires_[paires_.size() - 256];
        for (std::uint32_t b = n.debut; b < n.fin; ++b) {
            const Noeud& m = noeuds_[aretes_[b].noeud];
            bloc[aretes_[b].octet] = Unite{valeurs_[static_cast<std::size_t>(m.entree)].valeur, 2};
        }
        classes_[r.octet] = PAIRE;
    }
}

const std::string& Table_format::entree_linebreak() const
{
    static const std::string vide;
    return linebreak_ ? *linebreak_ : vide;
}

const std::string& Table_format::entree_new_defaut() const
{
    static const std::string vide;
    return new_defaut_ ? *new_defaut_ : vide;
}

Entree Table_format::classer_valeur(std::string_view valeur)
{
    try {
        return Entree{LARGEUR, lire_valeur(valeur)};
    } catch (const error&) {
        // Not a number: one of the keywords, or nothing.
    }
    if (valeur == "LINEBREAK") return Entree{LINEBREAK, 0};
    if (valeur == "NEW") return Entree{NEW, 0};
    if (valeur == "FIN") return Entree{FIN, 0};
    if (valeur == "NEW_DEFAUT") return Entree{NEW_DEFAUT, 0};
    return Entree{ERREUR, 0};
}

std::string Table_format::nom_type(Type_entree type, std::int32_t valeur)
{
    switch (type) {
    case CENTRER: return "CENTRER";
    case LARGEUR: return std::to_string(valeur);
    case ESPACE: return "ESPACE";
    case POINTEUR: return "POINTEUR";
    case LINEBREAK: return "LINEBREAK";
    case NEW: return "NEW";
    case FIN: return "FIN";
    case NEW_DEFAUT: return "NEW_DEFAUT";
    default: return "ERREUR";
    }
}
