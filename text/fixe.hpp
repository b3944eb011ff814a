#pragma once
// Fixed-length words: a block of nombre words of taille units each, moved
// between a ROM file and a text file of one word per line, through a
// character table file. Both tools print their start and end lines and
// report every problem on the console; they never throw for a file that
// cannot be opened.
#include <cstdint>

void extraire_fixe(const char* rom, const char* table, const char* texte, std::int32_t offset,
                   std::int32_t nombre, std::int32_t taille);

void inserer_fixe(const char* rom, const char* table, const char* texte, std::int32_t offset,
                  std::int32_t nombre, std::int32_t taille);
