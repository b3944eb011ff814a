#pragma once
// The DTE optimiser: the pairs of adjacent characters whose replacement by
// one byte saves the most, chosen one after the other.
#include <cstdint>
#include <functional>
#include <string>

struct Paire_dte {
    unsigned char premier;
    unsigned char second;
    std::uint32_t apparitions;  // occurrences counted when it was chosen, overlaps included

    bool operator==(const Paire_dte& o) const
    {
        return premier == o.premier && second == o.second && apparitions == o.apparitions;
    }
};

// The n passes on a text whose tags are already masked: each pass hands its
// pair to `choix`, in the order of choice, and makes the pair's occurrences
// line feeds in texte (left to right, without overlap). A pair counts where
// neither byte is a line feed. Ties go to the lowest first byte, then the
// lowest second byte; a second byte 0 is only ever chosen as (0, 0), the
// pair of a pass that finds nothing better.
void choisir_paires_dte(std::string& texte, std::int32_t n, const std::function<void(const Paire_dte&)>& choix);

class Table_ext_ins;

// A pair of units of a character table: their texts, one after the other.
struct Paire_unites {
    std::string texte;
    std::uint32_t apparitions;
};

// The n passes on a text whose tags are already masked, cut into the units
// of the table: a pair is two adjacent units (counted as bytes are, ties by
// the units' codes), its occurrences become separators. A pass that finds
// nothing gives an empty text with no occurrence.
void choisir_paires_unites(const std::string& texte, const Table_ext_ins& table, std::int32_t n,
                           const std::function<void(const Paire_unites&)>& choix);

class Output;

// Writes the n pairs chosen in source to destination and their table on
// messages; with a table (or null), pairs of its units. False when a file
// cannot be opened (or written), its error then on messages.
bool optimiser_dte(const char* source, const char* destination, std::int32_t n, const Table_ext_ins* table,
                   Output& messages);
