/*
 * Reads "key=value" lines into a map, then derives from it a prefix tree and per-byte tables that
 * find the longest key at a place in a text. charger passes the file's text to charger_texte,
 * which reports and skips bad lines, checks that the required entries exist and rebuilds the
 * index. The tree and the tables hold copies of the entries, so a change to entrees_ takes effect
 * in lookups only after indexer has run. Pointer markers are recognised by their form, outside the
 * tree.
 */
#include "format/table_format.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/buffer.hpp"
#include "data/fichier.hpp"
#include "tables/texte.hpp"

namespace {

const char* const centrer = "<Centrer>";

// Plain comparisons, so that a byte above 127, negative where char is signed, is simply no digit.
bool chiffre(char c) { return c >= '0' && c <= '9'; }

// An entry as "key=value", between double quotes; each part its own
// insertion, as a console sink ends a text at a zero byte.
struct Cite {
    // References, so a Cite must not outlive the statement that builds it: the string from
    // nom_type ends there.
    const std::string& cle;
    const std::string& valeur;
};

Output& operator<<(Output& o, const Cite& c)
{
    return o << "\"" << c.cle << "=" << c.valeur << "\"";
}

}  // namespace

// numero is written only on a match: "<PT12>\n" sets it to 12 and returns 7.
std::size_t longueur_marque(const char* p, std::size_t n, std::int32_t& numero)
{
    // The shortest marker, "<PT0>\n", has 6 bytes.
    if (n < 6 || p[0] != '<' || p[1] != 'P' || p[2] != 'T') return 0;
    // At most 50 digits: the 51st already makes the text no marker.
    std::size_t fin = 3;
    const std::size_t limite = std::min(n, std::size_t{3 + 51});
    while (fin < limite && chiffre(p[fin])) ++fin;
    const std::size_t chiffres = fin - 3;
    if (chiffres == 0 || chiffres > 50 || fin + 2 > n || p[fin] != '>' || p[fin + 1] != '\n') return 0;
    std::uint32_t v = 0;  // wraps modulo 2^32, as lire_valeur does
    // 4294967301 wraps to 5.
    for (std::size_t i = 3; i < fin; ++i) v = v * 10 + static_cast<std::uint32_t>(p[i] - '0');
    numero = static_cast<std::int32_t>(v);
    return fin + 2;
}

bool lire_marque_format(std::string_view texte, std::int32_t& numero)
{
    std::int32_t n = 0;
    // An empty text would pass the comparison, 0 being equal to 0, hence the separate test.
    if (longueur_marque(texte.data(), texte.size(), n) != texte.size() || texte.empty()) return false;
    numero = n;
    return true;
}

Table_format::Table_format()
{
    entrees_.emplace(centrer, Entree{CENTRER, 0});
    // Several of the per-byte arrays have no initialiser: this call gives them their values before
    // the first lookup.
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
        // The decoded key is the one matched in texts; brute stays as written, for the notices.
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
        // The first definition of a key wins, the built-in "<Centrer>" included. This test
        // precedes the two below so that an ignored line does not use up the single LINEBREAK or
        // NEW_DEFAUT.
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
                // No space before "a", on purpose: the notice stays byte for
                // byte as the tool has always printed it.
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
                // Unlike a second LINEBREAK, which is dropped, a second default is kept as an
                // ordinary new-box tag.
                e.type = NEW;
            } else {
                new_defaut_vu = true;
            }
        }
        // Must come before the move below, after which the content of cle is unspecified.
        if (cle.size() > longueur_max_) longueur_max_ = static_cast<std::uint32_t>(cle.size());
        entrees_.emplace(std::move(cle), e);
    }

    // The pointers aim at keys inside the map; std::map does not move its nodes when others are
    // inserted, so they stay valid.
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
        // The table gives the space as a plain width, which valeur keeps. The type must change
        // before indexer runs: left as LARGEUR, the space could be swallowed in a run of ordinary
        // characters and the place to break a line missed.
        espace->second.type = ESPACE;
        if (!new_defaut_ || !linebreak_) {
            messages << "Aucune balise " << (new_defaut_ ? "LINEBREAK" : "NEW_DEFAUT")
                     << " n'a été trouvée... Arrêt du programme...\n";
            utilisable = false;
        }
    }
    // Done even when the table is unusable, so that lookups agree with entrees_.
    indexer();
    return utilisable;
}

std::optional<Entree> Table_format::chercher(std::string_view texte) const
{
    std::int32_t numero = 0;
    if (lire_marque_format(texte, numero)) return Entree{POINTEUR, numero};
    if (texte.empty()) return std::nullopt;
    Entree e;
    // If the whole text is a key, nothing longer can match in it, so comparing lengths makes this
    // an exact lookup.
    if (plus_long(texte.data(), texte.size(), e) != texte.size()) return std::nullopt;
    return e;
}

// The order matters: each step reads what the ones before it built, and the last turns some AUTRE
// bytes into PAIRE.
void Table_format::indexer()
{
    remplir_arbre();
    indexer_seules();
    classer_octets();
    indexer_paires();
}

void Table_format::remplir_arbre()
{
    // The constructor has already filled the tree once, so a load starts it afresh.
    arbre_.vider();
    for (const auto& e : entrees_) {
        std::int32_t numero = 0;
        if (lire_marque_format(e.first, numero)) continue;
        arbre_.ajouter(reinterpret_cast<const std::uint8_t*>(e.first.data()), e.first.size(), e.second);
    }
}

void Table_format::indexer_seules()
{
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t o = static_cast<std::uint8_t>(c);
        bool suite = false;
        const Entree e = arbre_.valeur(&o, 1, suite);
        // suite tells that longer keys begin with this byte. '<' is left out whatever the tree
        // says, because it may open a marker, which the tree does not know.
        seules_[c] = suite || o == '<' ? Entree{} : e;
    }
}

void Table_format::classer_octets()
{
    for (int c = 0; c < 256; ++c) {
        course_[c] = seules_[c].type == LARGEUR;
        largeurs_[c] = course_[c] ? seules_[c].valeur : 0;
        // A byte of width 8 that begins no longer key becomes SIMPLE, the space in the same case
        // CONTROLE, and a byte that is no key alone AUTRE.
        classes_[c] = course_[c] ? SIMPLE : seules_[c].type != ERREUR ? CONTROLE : AUTRE;
    }
}

bool Table_format::est_paire(unsigned char c) const
{
    if (c == '<' || classes_[c] != AUTRE) return false;
    bool suite = false;
    const Entree seul = arbre_.valeur(&c, 1, suite);
    // The byte must begin longer keys, and alone be either no key or an ordinary character.
    if (!suite || (seul.type != ERREUR && seul.type != LARGEUR)) return false;
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t cle[2] = {c, static_cast<std::uint8_t>(b)};
        const Entree e = arbre_.valeur(cle, 2, suite);
        // One key of three bytes, or one control tag of two, rules the byte out: a single look at
        // the next byte could then miss the longest match or count a tag as a width.
        if (suite || (e.type != ERREUR && e.type != LARGEUR)) return false;
    }
    return true;
}

// The bytes that begin keys of one or two bytes only, all ordinary
// characters (most often the first byte of a UTF-8 letter).
void Table_format::indexer_paires()
{
    paires_.clear();
    std::fill(std::begin(paire_de_), std::end(paire_de_), std::uint16_t{0});
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t o = static_cast<std::uint8_t>(c);
        if (!est_paire(o)) continue;
        bool suite = false;
        const Entree seul = arbre_.valeur(&o, 1, suite);
        // The block number is taken before the vector grows: 0 for the first PAIRE byte, 1 for the
        // second, whose units fill places 256 to 511.
        paire_de_[c] = static_cast<std::uint16_t>(paires_.size() >> 8);
        // Each place starts as the byte alone, or as length 0 if it is no key; the loop below then
        // puts in the two-byte keys, which are longer and so win.
        paires_.resize(paires_.size() + 256, seul.type == LARGEUR ? Unite{seul.valeur, 1} : Unite{});
        // Taken after the resize, which may move the whole vector.
        Unite* bloc = &paires_[paires_.size() - 256];
        for (int b = 0; b < 256; ++b) {
            const std::uint8_t cle[2] = {o, static_cast<std::uint8_t>(b)};
            const Entree e = arbre_.valeur(cle, 2, suite);
            if (e.type == LARGEUR) bloc[b] = Unite{e.valeur, 2};
        }
        classes_[c] = PAIRE;
    }
}

const std::string& Table_format::entree_linebreak() const
{
    // A static string, so that the reference returned without an entry stays valid.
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
        // A number is tried first and its failure is the normal way to the keywords, which must
        // match exactly: "new" gives ERREUR.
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

// Serves the notices: a width comes back as its number, and CENTRER, ESPACE and POINTEUR are names
// that classer_valeur does not accept as keywords.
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
