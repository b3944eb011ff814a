#pragma once
// The DTE optimiser: the pairs of adjacent characters whose replacement by
// one byte saves the most, chosen one after the other.
#include <cstdint>

// Writes the n pairs chosen in source to destination and their table on
// sortie. False when a file cannot be opened.
bool optimiser_dte(const char* source, const char* destination, std::int32_t n);
