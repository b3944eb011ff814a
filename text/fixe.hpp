#pragma once
// Fixed-length words: a block of nombre words of taille units each, moved
// between a ROM file and a text file of one word per line, through a
// character table file. Both report every problem on messages and return
// false when they failed (a file not opened or written, a refused run, and
// for insertion a word too long or a character the table lacks); they never
// throw for a file that cannot be opened.
#include <cstdint>

class Output;

bool extraire_fixe(const char* rom, const char* table, const char* texte, std::int32_t offset,
                   std::int32_t nombre, std::int32_t taille, Output& messages);

bool inserer_fixe(const char* rom, const char* table, const char* texte, std::int32_t offset,
                  std::int32_t nombre, std::int32_t taille, Output& messages);
