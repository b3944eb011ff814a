#pragma once
// The MTE optimiser: the strings of a text whose replacement by a reference
// of r bytes saves the most, within k strings and a library of b bytes.
#include <cstdint>

// The whole run (its lines on sortie, the strings to destination). False
// when it was refused (k, m) or a file cannot be opened. r is 1 or 2.
bool optimiser_mte(const char* source, const char* destination, std::int16_t k, std::int16_t m,
                   std::int32_t b, std::int32_t r);
