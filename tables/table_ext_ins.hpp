#pragma once
// A character table in both directions: codes to texts for extraction, texts
// to codes for insertion. The ordered maps hold the entries (listings follow
// their order); hash indexes over the same keys serve the exact lookups, and
// a prefix tree of each side the longest-match walks of extraction and
// insertion, which look up every position.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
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

// What a walk over codes finds at a position: the text of the longest code
// and, for a control code ("$XX=TEXT,N"), the count of parameter bytes that
// follow it; -1 for any other code.
struct Code_trouve {
    const std::string* texte = nullptr;
    std::int16_t parametres = -1;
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
    // Empties both sides, the raw-byte entries included; both maxima become 0.
    void fermer();
    // Removes the extraction entry of the code and the insertion entry that
    // maps its text to that code; false when the extraction side had none.
    bool retirer(const Octets& code);
    // Removes every entry whose code is one of codes from both sides (the
    // built-in raw-byte entries stay); returns how many were removed.
    std::size_t retirer_codes(const std::vector<Octets>& codes);
    // The listing of both sides.
    void afficher(Output& o = *sortie) const;

    // Exact lookups: the stored text or code, nullptr when absent. The
    // result stays valid until the table is changed.
    const std::string* chercher_texte(const Octets& code) const;
    const std::string* chercher_texte(const std::uint8_t* code, std::size_t n) const;
    const Octets* chercher_code(const std::string& texte) const;
    const Octets* chercher_code(const char* texte, std::size_t n) const;
    // The parameter count of the control code of the extraction side
    // ("$XX=TEXT,N" gives N); -1 when the code is absent or is an ordinary
    // entry.
    int parametres(const Octets& code) const;

    // The text through the insertion side, longest text first (raw-byte tags
    // included; markers are ordinary text), appended to octets. A character
    // the table lacks is reported on messages, as the insertion does, and
    // skipped; returns how many were.
    std::size_t encoder(std::string_view texte, std::string& octets, Output& messages = *sortie) const;
    // The bytes through the extraction side, as the extraction writes them
    // with no pointer, appended to texte.
    void decoder(const std::uint8_t* p, std::size_t n, std::string& texte) const;

    // One step of a walk over bytes at p, n bytes before the end (n > 0):
    // the text of the longest code that begins there and the tags of its
    // parameter bytes (those among the n), or else the tag of the byte.
    // texte(const std::string&) and brut(const char*, size) receive the
    // pieces; returns the number of bytes used.
    template <class Texte, class Brut>
    std::size_t decoder_element(const std::uint8_t* p, std::size_t n, Texte&& texte, Brut&& brut) const
    {
        std::size_t k = 0;
        const Code_trouve c = arbre_codes_.plus_long(p, n, k);
        if (c.texte == nullptr) {
            const auto balise = balise_octet(*p);
            brut(balise.data(), balise.size());
            return 1;
        }
        texte(*c.texte);
        if (c.parametres > 0) {
            const std::size_t fin = std::min(n, k + static_cast<std::size_t>(c.parametres));
            for (; k < fin; ++k) {
                const auto balise = balise_octet(p[k]);
                brut(balise.data(), balise.size());
            }
        }
        return k;
    }

    // Longest match at a position of a walk: the text of the longest code
    // that begins the n bytes at p (the code of the longest text that begins
    // the n characters at p), its length in k; nullptr and k 0 when none.
    // The same as trying every length from n down with the exact lookups.
    const std::string* texte_du_plus_long_code(const std::uint8_t* p, std::size_t n, std::size_t& k) const
    {
        return arbre_codes_.plus_long(p, n, k).texte;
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
    void stocker(const Octets& code, const std::string& texte, int parametres, const std::string& ligne,
                 int mode, Output& messages);
    void retirer_insertion(Cote_insertion::iterator i);

    Cote_extraction extraction_;
    Cote_insertion insertion_;
    std::uint32_t taille_max_texte_ = 4;
    std::uint32_t taille_max_code_ = 0;
    // Views of the map keys (map nodes never move) to their entries.
    std::unordered_map<std::string_view, Cote_extraction::iterator> index_extraction_;
    std::unordered_map<std::string_view, Cote_insertion::iterator> index_insertion_;
    // The same entries again, by prefix, for the walks.
    Arbre_prefixes<Code_trouve> arbre_codes_;
    Arbre_prefixes<const Octets*> arbre_textes_;
};
