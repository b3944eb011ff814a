#pragma once
// The text formatter: rewraps the pointer blocks of an extracted text to the
// width and the box height of a game's text boxes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/output.hpp"
#include "format/table_format.hpp"

// One unit of the source: a run of ordinary characters (LARGEUR), or one
// control item (a space, a pointer marker, "<Centrer>", a tag of the table).
struct Mot {
    std::string_view texte;    // the bytes of the source it covers
    std::int64_t largeur = 0;  // the sum of the widths read into it
    Type_entree type = LARGEUR;
    std::int32_t numero = 0;   // the pointer number of a marker, else 0
};

// The window of the longest match: the table's longest key, at least 9
// (the length of "<Centrer>" and of a marker of four digits). Markers are
// recognised beyond it, whatever their number of digits.
std::size_t longueur_fenetre(const Table_format& table);

// The word at texte[0..reste): at least one byte when reste > 0. Characters
// missing from the table are reported on messages, one notice each.
Mot lire_mot(const char* texte, std::size_t reste, const Table_format& table, std::size_t fenetre,
             Output& messages);

// The words of the whole text, in order; their texts point into it.
std::vector<Mot> decouper(const char* texte, std::size_t longueur, const Table_format& table,
                          Output& messages);

// The pointer blocks of the text, rewrapped to lines of at most largeur_max
// and boxes of lignes lines; the table must have loaded successfully.
std::string formater(const char* texte, std::size_t longueur, const Table_format& table,
                     std::int32_t largeur_max, std::int32_t lignes, Output& messages);

// Reads source, writes destination, with the formatter's table at table.
// False when a file cannot be opened or written or the table is unusable
// (its notices are then on messages); the destination is replaced only by a
// run that worked, and otherwise left as it was.
bool mettre_en_forme(const char* source, const char* destination, const char* table,
                     std::int32_t largeur_max, std::int32_t lignes, Output& messages);
