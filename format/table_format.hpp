#pragma once
// The formatter's table: how wide each character or sequence of a text is
// when the game draws it, which sequences are control tags, and what the
// formatter writes for a line break or a new box of its own.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/output.hpp"
#include "tables/prefixes.hpp"

enum Type_entree : int {
    ERREUR = 0,      // a value that is neither a number nor a keyword (never stored)
    CENTRER = 1,     // "<Centrer>", start of a centred passage
    LARGEUR = 2,     // an ordinary character or sequence, of a width
    ESPACE = 3,      // the space, where lines may be broken
    POINTEUR = 4,    // a pointer marker (never stored)
    LINEBREAK = 5,   // the line-break tag
    NEW = 6,         // a new-box tag
    FIN = 7,         // the end-of-string tag
    NEW_DEFAUT = 8,  // the new-box tag the formatter writes itself
};

// What a key stands for: its kind, and its width (LARGEUR, ESPACE), its
// pointer number (POINTEUR) or 0.
struct Entree {
    Type_entree type = ERREUR;
    std::int32_t valeur = 0;
    bool operator==(const Entree& o) const { return type == o.type && valeur == o.valeur; }
};

// "<PT", 1 to 50 decimal digits, ">" and a line feed: a pointer marker.
// The number is read as lire_valeur reads decimal digits.
bool lire_marque_format(std::string_view texte, std::int32_t& numero);
// The length of the pointer marker at the start of p[0..n), 0 when there is none.
std::size_t longueur_marque(const char* p, std::size_t n, std::int32_t& numero);

class Table_format {
public:
    // Holds the built-in "<Centrer>" entry only.
    Table_format();
    // Refers into its own entries: not copied.
    Table_format(const Table_format&) = delete;
    Table_format& operator=(const Table_format&) = delete;

    // Loads the table file; false after a fatal problem, its notice on
    // messages. fopen_error passes out when the file cannot be opened.
    bool charger(const char* chemin, Output& messages);
    // The same on the text of a table file, line ends already made line feeds.
    bool charger_texte(std::string_view contenu, Output& messages);

    // The marker test first, then the key of exactly that text.
    std::optional<Entree> chercher(std::string_view texte) const;
    // The longest key that p[0..n) begins with (a marker never: see
    // chercher), with its entry; 0 when no key matches. The cost is the
    // length of the longest key prefix found at p, whatever the number and
    // the lengths of the keys.
    std::size_t plus_long(const char* p, std::size_t n, Entree& entree) const
    {
        // Inline: the formatter asks this wherever no shortcut table answers.
        std::size_t k = 0;
        const Entree e = arbre_.plus_long(reinterpret_cast<const std::uint8_t*>(p), n, k);
        if (k != 0) entree = e;
        return k;
    }

    // The entry of the byte c when it is a key of its own that begins no
    // longer key and no marker: then it alone matches wherever it stands.
    // Otherwise an entry of type ERREUR: the longest match must be sought.
    const Entree& seule(unsigned char c) const { return seules_[c]; }

    // The length of the run of such one-byte LARGEUR characters that p[0..n)
    // begins with, their widths added to largeur.
    std::size_t course(const char* p, std::size_t n, std::int64_t& largeur) const
    {
        const unsigned char* o = reinterpret_cast<const unsigned char*>(p);
        std::size_t lu = 0;
        std::int64_t somme = 0;
        for (; lu < n && course_[o[lu]]; ++lu) somme += largeurs_[o[lu]];
        largeur += somme;
        return lu;
    }

    // How the byte c stands in a run of ordinary characters (see
    // course_longue).
    enum Classe : std::uint8_t {
        AUTRE = 0,     // anything else: the longest match must be sought
        SIMPLE = 1,    // course's bytes
        PAIRE = 2,     // begins keys of at most two bytes, all ordinary characters, and no marker
        CONTROLE = 3,  // a control item of one byte that begins no longer key (seule says which)
    };
    Classe classe(unsigned char c) const { return static_cast<Classe>(classes_[c]); }

    // As course, with the characters of two bytes too: the run of units
    // that p[0..n) begins with where the longest match is found by one
    // look at a table per unit, a window of at least two bytes given. It
    // stops before any other byte (its classe tells what lies there), at a
    // PAIRE byte that is the last of the text or that makes no key with
    // the next one and is none alone, or at the end.
    std::size_t course_longue(const char* p, std::size_t n, std::int64_t& largeur) const
    {
        const unsigned char* o = reinterpret_cast<const unsigned char*>(p);
        std::size_t lu = 0;
        std::int64_t somme = 0;
        while (lu < n) {
            const unsigned char c = o[lu];
            const std::uint8_t k = classes_[c];
            if (k == SIMPLE) {
                somme += largeurs_[c];
                ++lu;
                continue;
            }
            if (k != PAIRE || lu + 1 == n) break;
            const Unite& u = paires_[(std::size_t{paire_de_[c]} << 8) | o[lu + 1]];
            if (u.longueur == 0) break;
            somme += u.largeur;
            lu += u.longueur;
        }
        largeur += somme;
        return lu;
    }

    std::uint32_t longueur_max() const { return longueur_max_; }
    // The keys of the LINEBREAK and NEW_DEFAUT entries; empty before a
    // successful load.
    const std::string& entree_linebreak() const;
    const std::string& entree_new_defaut() const;
    const std::map<std::string, Entree>& entrees() const { return entrees_; }

    static Entree classer_valeur(std::string_view valeur);
    static std::string nom_type(Type_entree type, std::int32_t valeur);

private:
    // Builds the tree and the shortcut tables from entrees_, one step each.
    void indexer();
    void remplir_arbre();
    void indexer_seules();
    void classer_octets();
    void indexer_paires();
    // Whether c is a PAIRE byte (see classe).
    bool est_paire(unsigned char c) const;

    std::map<std::string, Entree> entrees_;
    std::uint32_t longueur_max_ = 0;
    const std::string* linebreak_ = nullptr;
    const std::string* new_defaut_ = nullptr;

    // The keys by prefix (those of marker form left out: the marker test
    // hides them), so that the longest match at a place walks each byte
    // once instead of looking up every length of the window; the tables
    // below are shortcuts over it for the bytes that need no walk.
    Arbre_prefixes<Entree> arbre_;
    Entree seules_[256];         // see seule
    std::uint8_t course_[256];   // 1 for the LARGEUR bytes of seules_
    std::int32_t largeurs_[256]; // their widths, 0 for the other bytes
    std::uint8_t classes_[256];  // see classe

    // The unit that a PAIRE byte makes with the byte after it: the key of
    // both when there is one, else the byte alone when it is a key; a
    // length of 0 when neither.
    struct Unite {
        std::int32_t largeur = 0;
        std::uint8_t longueur = 0;
    };
    std::vector<Unite> paires_;     // 256 per PAIRE byte, by the next byte
    std::uint16_t paire_de_[256];   // the PAIRE byte's block in paires_
};
