#include "tables/table_ext_ins.hpp"

#include <algorithm>
#include <iterator>

#include "data/fichier.hpp"
#include "tables/texte.hpp"

namespace {

bool extraction_stricte(int mode) { return mode == 0 || mode == 1; }
bool insertion_stricte(int mode) { return mode == 0 || mode == 2; }

void signaler_conflit(Output& messages, const Octets& code_present, const std::string& texte_present,
                      const std::string& ligne, const char* cas)
{
    messages << "Attention, il existe déjà une entrée : \"" << code_present.en_hexa() << "="
             << coder_sauts(texte_present) << "\"\n";
    messages << "L'entrée \"" << ligne << "\" sera ignorée en cas d'" << cas << "\n";
}

bool hexadecimal(std::string_view cle)
{
    for (const char c : cle)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void lister(Output& o, const Octets& code, const std::string& texte, int parametres = -1)
{
    o << code.en_hexa() << '\t' << '"' << coder_sauts(texte) << '"';
    if (parametres >= 0) o << ',' << parametres;
    o << '\n';
}

// The parameter count after the last comma of a control code's line
// ("$XX=TEXT,N"): a decimal number from 0 to 255; -1 when there is none.
int nombre_de_parametres(std::string_view ligne, std::size_t& virgule)
{
    virgule = ligne.rfind(',');
    if (virgule == std::string_view::npos) return -1;
    const std::string_view chiffres = ligne.substr(virgule + 1);
    if (chiffres.empty() || chiffres.size() > 3) return -1;
    int n = 0;
    for (const char c : chiffres) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n <= 255 ? n : -1;
}

}  // namespace

Table_ext_ins::Table_ext_ins()
{
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t octet = static_cast<std::uint8_t>(b);
        const std::array<char, 4> balise = balise_octet(octet);
        const auto r = insertion_.emplace_hint(insertion_.end(), std::string(balise.data(), balise.size()),
                                               Octets(&octet, 1));
        index_insertion_.emplace(r->first, r);
        arbre_textes_.ajouter(reinterpret_cast<const std::uint8_t*>(r->first.data()), r->first.size(), &r->second);
    }
}

void Table_ext_ins::ouvrir(const char* chemin, int mode, Output& messages)
{
    const std::string contenu = Fichier(chemin, "rb").load_text();
    // A table saved in UTF-16 would give a notice a line and no right entry:
    // it is refused whole, as a table that cannot be opened is.
    if (contenu.size() >= 2 && ((contenu[0] == '\xFF' && contenu[1] == '\xFE') ||
                                (contenu[0] == '\xFE' && contenu[1] == '\xFF')))
        throw fopen_error(std::string("Le fichier \"") + chemin +
                          "\" est en UTF-16 : enregistrez la table en UTF-8 ou en octets");
    if (charger(contenu, mode, messages) == 0)
        messages << "Aucune entrée n'a été lue dans la table \"" << chemin << "\"\n";
}

std::size_t Table_ext_ins::charger(std::string_view contenu, int mode, Output& messages)
{
    // One entry a line at most: sized once, the indexes never rehash while loading.
    const std::size_t lignes = static_cast<std::size_t>(std::count(contenu.begin(), contenu.end(), '\n')) + 1;
    index_extraction_.reserve(index_extraction_.size() + lignes);
    index_insertion_.reserve(index_insertion_.size() + lignes);
    std::size_t lues = 0;
    std::size_t position = 0;
    while (position < contenu.size()) {
        const std::string ligne = lire_ligne(contenu.data(), '\n', contenu.size(), position);
        // Tables written for other tools: "/XX=text" marks an end code, which
        // is the entry XX=text; "*XX" is a line-break code, the entry XX with
        // a line feed, and "*XX=text" the text followed by a line feed.
        std::string_view entree(ligne);
        const bool saut = !ligne.empty() && ligne[0] == '*';
        if (!ligne.empty() && (ligne[0] == '/' || saut)) entree.remove_prefix(1);
        // "$XX=TEXT,N": a control code followed by N parameter bytes.
        int parametres = -1;
        if (!ligne.empty() && ligne[0] == '$') {
            std::size_t virgule = 0;
            parametres = nombre_de_parametres(ligne, virgule);
            if (parametres < 0) {
                messages << "Une entrée de contrôle a un nombre de paramètres incorrect (\"" << ligne << "\")\n";
                continue;
            }
            entree = std::string_view(ligne).substr(1, virgule - 1);
        }
        const std::size_t egal = entree.find('=');
        if (egal == std::string_view::npos && !saut) {
            // "#" and ";" lines without "=" are comments.
            if (!ligne.empty() && (ligne[0] == '#' || ligne[0] == ';')) continue;
            messages << "Une entrée vide a été detectée\n";
            continue;
        }
        const std::string_view cle = entree.substr(0, egal);
        const std::string_view valeur = egal == std::string_view::npos ? std::string_view() : entree.substr(egal + 1);
        // A bad digit would make a code the file never wrote (a 00 byte),
        // which could take over the insertion of a real text.
        if (!cle.empty() && !hexadecimal(cle)) {
            messages << "Une entrée dont le code n'est pas hexadécimal a été ignorée (\"" << ligne << "\")\n";
            continue;
        }
        if (cle.empty() || (valeur.empty() && !saut)) {
            messages << "Une entrée vide a été detectée (" << ligne << ")\n";
            continue;
        }
        std::string texte(valeur);
        decoder_sauts(texte);
        if (saut) texte += '\n';
        stocker(Octets(cle), texte, parametres, ligne, mode, messages);
        ++lues;
    }
    return lues;
}

namespace {

// A new key of an ordered side: files mostly list codes in ascending order,
// so try the end first rather than descend the tree.
template <class Map, class K, class V>
typename Map::iterator inserer(Map& m, const K& cle, const V& valeur)
{
    if (m.empty() || std::prev(m.end())->first < cle) return m.emplace_hint(m.end(), cle, valeur);
    return m.emplace(cle, valeur).first;
}

}  // namespace

void Table_ext_ins::stocker(const Octets& code, const std::string& texte, int parametres, const std::string& ligne,
                            int mode, Output& messages)
{
    // Presence is asked of the hash indexes, which spares a tree descent.
    const auto e = index_extraction_.find(code.vue());
    if (e != index_extraction_.end() && extraction_stricte(mode)) {
        signaler_conflit(messages, e->second->first, e->second->second, ligne, "extraction");
    } else {
        if (e == index_extraction_.end()) {
            const auto n = inserer(extraction_, code, texte);
            index_extraction_.emplace(n->first.vue(), n);
            arbre_codes_.ajouter(n->first.data(), n->first.taille(),
                                 Code_trouve{&n->second, static_cast<std::int16_t>(parametres)});
        } else {
            e->second->second = texte;
            // The control code's count goes with the text that replaces it.
            arbre_codes_.ajouter(code.data(), code.taille(),
                                 Code_trouve{&e->second->second, static_cast<std::int16_t>(parametres)});
        }
        if (code.taille() > taille_max_code_) taille_max_code_ = code.taille();
    }

    const auto i = index_insertion_.find(texte);
    if (i != index_insertion_.end() && insertion_stricte(mode)) {
        signaler_conflit(messages, i->second->second, i->second->first, ligne, "insertion");
    } else {
        if (i == index_insertion_.end()) {
            const auto n = inserer(insertion_, texte, code);
            index_insertion_.emplace(n->first, n);
            arbre_textes_.ajouter(reinterpret_cast<const std::uint8_t*>(n->first.data()), n->first.size(), &n->second);
        } else {
            i->second->second = code;
        }
        const std::uint32_t longueur = static_cast<std::uint32_t>(texte.size());
        if (longueur > taille_max_texte_) taille_max_texte_ = longueur;
    }
}

void Table_ext_ins::fermer()
{
    index_extraction_.clear();
    index_insertion_.clear();
    arbre_codes_.vider();
    arbre_textes_.vider();
    extraction_.clear();
    insertion_.clear();
    taille_max_texte_ = 0;
    taille_max_code_ = 0;
}

void Table_ext_ins::afficher(Output& o) const
{
    o << "Table extraction\n" << "----------------\n";
    for (const auto& e : extraction_) lister(o, e.first, e.second, parametres(e.first));
    o << "Table insertion\n" << "---------------\n";
    for (const auto& i : insertion_) lister(o, i.second, i.first);
}

const std::string* Table_ext_ins::chercher_texte(const Octets& code) const
{
    const auto e = index_extraction_.find(code.vue());
    return e == index_extraction_.end() ? nullptr : &e->second->second;
}

const std::string* Table_ext_ins::chercher_texte(const std::uint8_t* code, std::size_t n) const
{
    const auto e = index_extraction_.find(std::string_view(reinterpret_cast<const char*>(code), n));
    return e == index_extraction_.end() ? nullptr : &e->second->second;
}

const Octets* Table_ext_ins::chercher_code(const std::string& texte) const
{
    const auto i = index_insertion_.find(texte);
    return i == index_insertion_.end() ? nullptr : &i->second->second;
}

const Octets* Table_ext_ins::chercher_code(const char* texte, std::size_t n) const
{
    const auto i = index_insertion_.find(std::string_view(texte, n));
    return i == index_insertion_.end() ? nullptr : &i->second->second;
}

int Table_ext_ins::parametres(const Octets& code) const
{
    std::size_t k = 0;
    const Code_trouve c = arbre_codes_.plus_long(code.data(), code.taille(), k);
    return c.texte != nullptr && k == code.taille() ? c.parametres : -1;
}

void Table_ext_ins::retirer_insertion(Cote_insertion::iterator i)
{
    index_insertion_.erase(i->first);
    arbre_textes_.retirer(reinterpret_cast<const std::uint8_t*>(i->first.data()), i->first.size());
    insertion_.erase(i);
}

bool Table_ext_ins::retirer(const Octets& code)
{
    const auto e = index_extraction_.find(code.vue());
    if (e == index_extraction_.end()) return false;
    const auto entree = e->second;
    const auto i = index_insertion_.find(entree->second);
    if (i != index_insertion_.end() && i->second->second == code) retirer_insertion(i->second);
    index_extraction_.erase(e);
    arbre_codes_.retirer(code.data(), code.taille());
    extraction_.erase(entree);
    return true;
}

std::size_t Table_ext_ins::retirer_codes(const std::vector<Octets>& codes)
{
    std::size_t retirees = 0;
    std::unordered_map<std::string_view, bool> a_retirer;
    for (const Octets& c : codes) a_retirer.emplace(c.vue(), true);
    for (auto i = insertion_.begin(); i != insertion_.end();) {
        const auto suivante = std::next(i);
        const Octets& code = i->second;
        const bool integree = code.taille() == 1 && i->first.size() == 4 &&
                              i->first.compare(0, 4, balise_octet(code.octet(0)).data(), 4) == 0;
        if (!integree && a_retirer.count(code.vue())) {
            retirer_insertion(i);
            ++retirees;
        }
        i = suivante;
    }
    for (const Octets& c : codes) {
        const auto e = index_extraction_.find(c.vue());
        if (e == index_extraction_.end()) continue;
        const auto entree = e->second;
        index_extraction_.erase(e);
        arbre_codes_.retirer(c.data(), c.taille());
        extraction_.erase(entree);
        ++retirees;
    }
    return retirees;
}

std::size_t Table_ext_ins::encoder(std::string_view texte, std::string& octets, Output& messages) const
{
    const std::size_t W = std::max<std::uint32_t>(taille_max_texte_, 10);
    std::size_t perdus = 0;
    for (std::size_t p = 0; p < texte.size();) {
        const std::size_t n = std::min(W, texte.size() - p);
        std::size_t k = 0;
        if (const Octets* code = code_du_plus_long_texte(texte.data() + p, n, k)) {
            octets.append(reinterpret_cast<const char*>(code->data()), code->taille());
            p += k;
            continue;
        }
        std::string message = "Le caractère \"";
        message += coder_sauts(texte.substr(p, 1));
        message += "\" est inconnu (\"";
        message.append(texte.data() + p, n);
        message += "\")...\n";
        for (const char c : message) messages << c;
        ++perdus;
        p += 1;
    }
    return perdus;
}

void Table_ext_ins::decoder(const std::uint8_t* p, std::size_t n, std::string& texte) const
{
    const auto ajouter_texte = [&](const std::string& t) { texte += t; };
    const auto ajouter_brut = [&](const char* b, std::size_t k) { texte.append(b, k); };
    for (std::size_t i = 0; i < n;) i += decoder_element(p + i, n - i, ajouter_texte, ajouter_brut);
}
