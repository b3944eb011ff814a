#pragma once
// The MTE optimiser: the strings of a text whose replacement by a reference
// of r bytes saves the most, within k strings and a library of b bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One scored string: score = (length - r) * apparitions, the bytes saved by
// replacing every counted occurrence (32-bit arithmetic, compared unsigned).
struct Candidat {
    std::string texte;
    std::int32_t apparitions = 0;
    std::int32_t score = 0;
};

inline bool operator==(const Candidat& a, const Candidat& b)
{
    return a.texte == b.texte && a.apparitions == b.apparitions && a.score == b.score;
}

// Rewrites the text as its phrases: every run of at least three bytes above
// 0x1F and other than '<', each followed by one line feed. Tags ('<' up to
// the next '>', or to the end when none follows) and control bytes only
// separate runs.
void compacter(std::string& texte);

// True when one string contains the other or a tail of one is a head of the other.
bool chevauchent(std::string_view a, std::string_view b);

// The candidates that one pass over a compacted text tries, in order: the
// substrings of r + 1 to m bytes inside its phrases, best score first (equal
// scores in ascending byte order), as long as none overlaps an earlier one,
// and at most k of them. Empty when nothing is counted.
std::vector<Candidat> liste_choisie(const std::string& texte, std::int16_t k, std::int16_t m, std::int32_t r);

// What a search chose: the strings in the order taken, the total score and
// the library size. vide: the text had no phrase (no totals are due).
struct Bilan_mte {
    std::vector<Candidat> prises;
    std::int32_t score_total = 0;
    std::int32_t bibliotheque = 0;
    bool vide = false;
};

// The whole search on a text read in memory (compacted here first); prise,
// when given, is called for each string as it is taken, and passe at the
// start of each pass with its number and the most passes there can be (each
// takes a string at least).
Bilan_mte chercher_mte(std::string texte, std::int16_t k, std::int16_t m, std::int32_t b, std::int32_t r,
                       const std::function<void(const Candidat&)>& prise = {},
                       const std::function<void(int, int)>& passe = {});

class Table_ext_ins;

// The same search with a character table: the text is first cut into the
// table's units (tags masked; a unit holding a line feed or a control byte,
// and a byte the table lacks, separate phrases), and a string starts and ends
// on the units' boundaries; lengths and scores are in bytes, as without.
Bilan_mte chercher_mte_unites(std::string texte, const Table_ext_ins& table, std::int16_t k, std::int16_t m,
                              std::int32_t b, std::int32_t r,
                              const std::function<void(const Candidat&)>& prise = {},
                              const std::function<void(int, int)>& passe = {});

class Output;

// The size of a reference in the ROM, 1 or 2; any other is refused on
// messages (false). A run refused so prints nothing else.
bool taille_mte_valide(std::int32_t r, Output& messages);

// The whole run (its lines on messages, the strings to destination), with a
// table or null. False when it was refused (r, k, m) or a file cannot be
// opened or written.
bool optimiser_mte(const char* source, const char* destination, std::int16_t k, std::int16_t m,
                   std::int32_t b, std::int32_t r, const Table_ext_ins* table, Output& messages);
