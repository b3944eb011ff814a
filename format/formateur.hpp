#pragma once
// The text formatter: rewraps the pointer blocks of an extracted text to the
// width and the box height of a game's text boxes.
#include <cstdint>

// Reads source, writes destination, with the formatter's table at table.
// False when a file cannot be opened or the table is unusable (its notices
// are then on sortie).
bool mettre_en_forme(const char* source, const char* destination, const char* table,
                     std::int32_t largeur_max, std::int32_t lignes);
