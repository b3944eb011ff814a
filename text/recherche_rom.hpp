#pragma once
// What the searches share: the ROM read once, and the texts of their lines.
#include <cstdint>
#include <string>
#include <vector>

#include "data/rapport.hpp"

// Upper-case hexadecimal, at least `chiffres` digits.
void ajouter_hexa(std::string& s, std::uint32_t v, int chiffres = 1);
std::string hexa(std::uint32_t v, int chiffres = 1);

// The end line of a search that found n results.
std::string fin_de_recherche(std::size_t n);

// The whole ROM, read once; false (reported, failure recorded) when it
// cannot be opened or read.
bool lire_rom(const char* chemin, std::vector<std::uint8_t>& octets, Rapport& rapport);
