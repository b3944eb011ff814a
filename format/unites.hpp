#pragma once
// A text cut into the units of a character table, for the optimisers: the
// insertion's longest match at each position (tags already masked). A unit
// that holds a line feed, and a byte that begins no text of the table, take
// part in nothing: they are separators.
#include <cstdint>
#include <string>
#include <vector>

#include "tables/table_ext_ins.hpp"

struct Unite {
    std::uint32_t debut;
    std::uint32_t longueur;
    std::int32_t id;  // -1: a separator; else the rank of its text among the distinct ones
};

struct Decoupage {
    std::vector<Unite> unites;           // in text order, covering the whole text
    std::vector<std::string> textes;     // of each id
    std::vector<std::uint32_t> rangs;    // of each id in the order of the units' codes (then texts)
};

Decoupage decouper(const std::string& texte, const Table_ext_ins& table);
