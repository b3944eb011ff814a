#pragma once
// A character table in both directions: codes to texts for extraction, texts
// to codes for insertion. Every entry stored is kept once, in blocks that
// never move, in the order it was stored; a prefix tree of each side (codes,
// texts) says which entry the side holds for a key, and serves both the
// exact lookups and the longest-match walks of extraction and insertion.
// The ordered views (listings, entrees) are made when they are asked for:
// loading a table costs one entry and a few tree slots a line.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/output.hpp"
#include "tables/octets.hpp"
#include "tables/arbre_cles.hpp"

// The tag that stands for a raw byte in extracted text, "<%02X>": the text
// of the byte's built-in insertion entry.
inline std::array<char, 4> balise_octet(std::uint8_t octet)
{
    const char* const chiffres = "0123456789ABCDEF";
    return {'<', chiffres[octet >> 4], chiffres[octet & 15], '>'};
}

// One entry as it was stored: its code, its text and, for a control code
// ("$XX=TEXT,N"), the count of parameter bytes that follow the code; -1 for
// any other entry.
struct Entree_table {
    Octets code;
    std::string texte;
    std::int16_t parametres = -1;
};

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
    void ouvrir(const char* chemin, int mode, Output& messages);
    // The same on the text of a file already loaded (line ends made line
    // feeds); returns the number of entries read, conflicts included.
    std::size_t charger(std::string_view contenu, int mode, Output& messages);
    // Adds the entries the codes give, under mode 0 with its messages: every
    // letter, and for a relative match every letter of each run. Throws
    // error, adding nothing, for a code that does not fit its size.
    void completer(const Codes_trouves& trouves, Output& messages);
    // Writes the extraction side as a table file that ouvrir reads back to
    // the same entries (control codes as "$XX=TEXT,N"), replacing the file
    // only once it is whole. A text that the file form cannot hold is
    // refused before anything is written; that and a file that cannot be
    // written are reported on messages; false then.
    bool ecrire(const char* chemin, Output& messages) const;
    // Empties both sides, the raw-byte entries included; both maxima become 0.
    void fermer();
    // Removes the extraction entry of the code and the insertion entry that
    // maps its text to that code; false when the extraction side had none.
    bool retirer(const Octets& code);
    // Removes every entry whose code is one of codes from both sides (the
    // built-in raw-byte entries stay); returns how many were removed.
    std::size_t retirer_codes(const std::vector<Octets>& codes) { return retirer_codes(codes, nullptr); }
    // The listing of both sides.
    void afficher(Output& o) const;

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
    std::size_t encoder(std::string_view texte, std::string& octets, Output& messages) const;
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
        const std::uint32_t v = arbre_codes_.plus_long(p, n, k);
        if (v == 0) {
            const auto balise = balise_octet(*p);
            brut(balise.data(), balise.size());
            return 1;
        }
        const Entree_table& e = entree(v);
        texte(e.texte);
        if (e.parametres > 0) {
            const std::size_t fin = std::min(n, k + static_cast<std::size_t>(e.parametres));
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
        const std::uint32_t v = arbre_codes_.plus_long(p, n, k);
        return v ? &entree(v).texte : nullptr;
    }
    const Octets* code_du_plus_long_texte(const char* p, std::size_t n, std::size_t& k) const
    {
        const std::uint32_t v = arbre_textes_.plus_long(reinterpret_cast<const std::uint8_t*>(p), n, k);
        return v ? &entree(v).code : nullptr;
    }

    // Longest code of the extraction side, longest text of the insertion
    // side: the windows of the longest-match walks. They only grow until fermer.
    std::uint32_t taille_max_code() const { return taille_max_code_; }
    std::uint32_t taille_max_texte() const { return taille_max_texte_; }

    // Reads a game's dictionary of `nombre` entries from the n bytes at p
    // into the table: entries of `taille` bytes (an entry ends before its
    // first byte `fin` when fin is 0..255), or with taille 0 entries of any
    // length each ended by `fin`. Entry i gets the code premier + i (as many
    // bytes as premier) and the text of its bytes through the table, where
    // the dictionary's own codes are expanded whatever their order when
    // `recursif` (through the table alone otherwise). The entries are then
    // added as lines under mode 0. A dictionary that refers to itself in a
    // loop, or that the bytes cannot hold, is refused on messages and
    // nothing is added; false then.
    bool lire_dictionnaire(const std::uint8_t* p, std::size_t n, const Octets& premier, std::uint32_t nombre,
                           std::uint32_t taille, int fin, bool recursif, Output& messages);
    // Writes back the dictionary of the strings (one a line; a line of two
    // zero bytes or an empty line uses no code): first every entry whose
    // code is one of the new codes leaves both sides (the raw-byte entries
    // stay), then each string is encoded with the table as it stands then,
    // padded to `taille` bytes with `remplissage` (taille 0: followed by that
    // byte), and then string i becomes the entry premier + i on both sides,
    // its code replacing any older one for its text. The encoded entries go
    // to octets, one after another. A string that cannot be encoded, or does
    // not fit, is refused on messages, the table is left as it was; false then.
    bool ecrire_dictionnaire(std::string_view chaines, const Octets& premier, std::uint32_t taille,
                             std::uint8_t remplissage, std::string& octets, Output& messages);

    // Both sides in key order, made when asked for and kept until the table
    // changes.
    const Cote_extraction& extraction() const;
    const Cote_insertion& insertion() const;
    // The entries of each side in key order (codes in the Octets order,
    // texts byte by byte), also made when asked for.
    std::vector<const Entree_table*> entrees_extraction() const;
    std::vector<const Entree_table*> entrees_insertion() const;

private:
    // ligne: the entry as the file wrote it, for the conflict messages.
    void stocker(const Octets& code, const std::string& texte, int parametres, const std::string& ligne,
                 int mode, Output& messages);
    // Values of the trees are entry numbers from 1.
    std::uint32_t nouvelle_entree(const Octets& code, std::string texte, int parametres);
    const Entree_table& entree(std::uint32_t v) const { return blocs_[(v - 1) >> bits_bloc][(v - 1) & (taille_bloc - 1)]; }
    void modifiee() { vue_extraction_.reset(); vue_insertion_.reset(); }
    // What a removal took from a side (true: extraction), to put it back.
    using Retraits = std::vector<std::pair<bool, std::uint32_t>>;
    std::size_t retirer_codes(const std::vector<Octets>& codes, Retraits* retraits);
    void remettre(const Retraits& retraits);

    struct Codes {
        const Table_ext_ins* t;
        std::string_view operator()(std::uint32_t v) const { return t->entree(v).code.vue(); }
    };
    struct Textes {
        const Table_ext_ins* t;
        std::string_view operator()(std::uint32_t v) const { return t->entree(v).texte; }
    };

    static constexpr unsigned bits_bloc = 10;
    static constexpr std::uint32_t taille_bloc = 1u << bits_bloc;
    std::vector<std::unique_ptr<Entree_table[]>> blocs_;
    std::uint32_t nb_entrees_ = 0;
    std::uint32_t taille_max_texte_ = 4;
    std::uint32_t taille_max_code_ = 0;
    Arbre_cles<Codes> arbre_codes_{Codes{this}};
    Arbre_cles<Textes> arbre_textes_{Textes{this}};
    mutable std::unique_ptr<Cote_extraction> vue_extraction_;
    mutable std::unique_ptr<Cote_insertion> vue_insertion_;
};
