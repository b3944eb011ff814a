#pragma once
// A character table in both directions: codes to texts for extraction, texts
// to codes for insertion. The ordered maps hold the entries (listings follow
// their order); hash indexes over the same keys serve the exact lookups, and
// a prefix tree of each side the longest-match walks of extraction and
// insertion, which look up every position.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/output.hpp"
#include "tables/octets.hpp"
#include "tables/prefixes.hpp"

// The tag that stands for a raw byte in extracted text, "<%02X>": the text
// of the byte's built-in insertion entry.
inline std::array<char, 4> balise_octet(std::uint8_t octet)
{
    const char* const chiffres = "0123456789ABCDEF";
    return {'<', chiffres[octet >> 4], chiffres[octet & 15], '>'};
}

// Codes that a search found for letters, to complete a table with: the code
// of each letter, a value of `taille` bytes (1 to 4) stored most significant
// byte first unless `petit_boutiste`. In a relative match the letters "A",
// "a" and "0" also stand for the whole run that begins with them.
struct Codes_trouves {
    bool relatif = false;
    int taille = 1;
    bool petit_boutiste = false;
    std::vector<std::pair<std::string, std::uint32_t>> codes;
};

class Table_ext_ins {
public:
    using Cote_extraction = std::map<Octets, std::string>;
    using Cote_insertion = std::map<std::string, Octets>;

    // Mode of ouvrir: which side keeps the first entry for a key and reports
    // later ones (strict); the other side lets a later entry replace it.
    enum Mode { deux_sens = 0, extraction_seule = 1, insertion_seule = 2 };

    // The insertion side starts with the 256 raw-byte entries "<00>".."<FF>".
    Table_ext_ins();
    Table_ext_ins(const Table_ext_ins&) = delete;
    Table_ext_ins& operator=(const Table_ext_ins&) = delete;

    // Adds the entries of a table file; throws fopen_error (table unchanged)
    // when the file cannot be opened or is in UTF-16. Empty entries, bad
    // codes, conflicts and a file without any entry are reported on
    // messages, never fatal.
    void ouvrir(const char* chemin, int mode = deux_sens, Output& messages = *sortie);
    // The same on the text of a file already loaded (line ends made line
    // feeds); returns the number of entries read, conflicts included.
    std::size_t charger(std::string_view contenu, int mode = deux_sens, Output& messages = *sortie);
    // Adds the entries the codes give, under mode 0 with its messages: every
    // letter, and for a relative match every letter of each run. Throws
    // error, adding nothing, for a code that does not fit its size.
    void completer(const Codes_trouves& trouves, Output& messages = *sortie);
    // Writes the extraction side as a table file that ouvrir reads back to
    // the same entries, replacing the file only once it is whole. A text
    // that the file form cannot hold is refused before anything is written;
    // that and a file that cannot be written are reported on messages and
    // recorded as a failure (false).
    bool ecrire(const char* chemin, Output& messages = *sortie) const;
    // Empties both sides, the raw-byte entries included; both maxima become 0.
    void fermer();
    // The listing of both sides.
    void afficher(Output& o = *sortie) const;

    // Exact lookups: the stored text or code, nullptr when absent. The
    // result stays valid until the table is changed.
    const std::string* chercher_texte(const Octets& code) const;
    const std::string* chercher_texte(const std::uint8_t* code, std::size_t n) const;
    const Octets* chercher_code(const std::string& texte) const;
    const Octets* chercher_code(const char* texte, std::size_t n) const;

    // Longest match at a position of a walk: the text of the longest code
    // that begins the n bytes at p (the code of the longest text that begins
    // the n characters at p), its length in k; nullptr and k 0 when none.
    // The same as trying every length from n down with the exact lookups.
    const std::string* texte_du_plus_long_code(const std::uint8_t* p, std::size_t n, std::size_t& k) const
    {
        return arbre_codes_.plus_long(p, n, k);
    }
    const Octets* code_du_plus_long_texte(const char* p, std::size_t n, std::size_t& k) const
    {
        return arbre_textes_.plus_long(reinterpret_cast<const std::uint8_t*>(p), n, k);
    }

    // Longest code of the extraction side, longest text of the insertion
    // side: the windows of the longest-match walks. They only grow until fermer.
    std::uint32_t taille_max_code() const { return taille_max_code_; }
    std::uint32_t taille_max_texte() const { return taille_max_texte_; }

    const Cote_extraction& extraction() const { return extraction_; }
    const Cote_insertion& insertion() const { return insertion_; }

private:
    // ligne: the entry as the file wrote it, for the conflict messages.
    void stocker(const Octets& code, const std::string& texte, const std::string& ligne, int mode,
                 Output& messages);

    Cote_extraction extraction_;
    Cote_insertion insertion_;
    std::uint32_t taille_max_texte_ = 4;
    std::uint32_t taille_max_code_ = 0;
    // Views of the map keys (map nodes never move) to their entries.
    std::unordered_map<std::string_view, Cote_extraction::iterator> index_extraction_;
    std::unordered_map<std::string_view, Cote_insertion::iterator> index_insertion_;
    // The same entries again, by prefix, for the walks.
    Arbre_prefixes<const std::string*> arbre_codes_;
    Arbre_prefixes<const Octets*> arbre_textes_;
};
