#pragma once
// The searches that come before a translation: where a game's text lies and
// how it is encoded (relative search for alphabets in order, pattern search
// for any order), and where its pointers are. Each reads the ROM once and
// prints a start line, one line per finding and an end line on its report's
// sink.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/rapport.hpp"

// How a word's codes are stored.
struct Options_mot {
    int taille = 1;               // bytes per code, 1 or 2
    bool petit_boutiste = false;  // two-byte codes least significant byte first
    bool casse = false;           // letters of either case are one letter
};

// One place where the word matches: the code of each letter it fixes, by
// letter. A relative match gives every letter of the word and the first
// letter of each run it has ("A", "a", "0"), the runs first in that order;
// a pattern match each distinct letter in order of first appearance.
struct Trouvaille {
    std::uint32_t offset = 0;
    std::vector<std::pair<std::string, std::uint32_t>> codes;
};

// Both throw error, before anything is read or printed, for a word they
// cannot search (empty, no letter, too few letters; a size out of range).
// A ROM that cannot be opened or read is reported to rapport and recorded
// there as a failure; no finding is returned then.
std::vector<Trouvaille> chercher_relatif(const char* rom, std::string_view mot, const Options_mot& options,
                                         Rapport& rapport);
std::vector<Trouvaille> chercher_motif(const char* rom, std::string_view mot, const Options_mot& options,
                                       Rapport& rapport);

struct Options_pointeurs {
    bool petit_boutiste = true;
    std::uint32_t suite = 4;       // the shortest run of pointers reported
    std::uint32_t zone_debut = 0;  // offsets a run's values may designate
    std::uint32_t zone_fin = 0xFFFFFFFFu;  // excluded; cut to the ROM's size
};

struct Place_pointeur {
    std::uint32_t offset;
    std::uint32_t cible;
};

struct Suite_pointeurs {
    std::uint32_t offset;
    // For each value, the offset it designates: a target of that value
    // when one was given, else the lowest offset of the zone.
    std::vector<std::uint32_t> cibles;
};

struct Pointeurs_trouves {
    std::vector<Place_pointeur> places;
    std::vector<Suite_pointeurs> suites;
};

// Throws error, before anything is read or printed, for a size outside 1
// to 4, a formula that cannot be read, a run shorter than 1 or a zone that
// ends before it begins.
Pointeurs_trouves chercher_pointeurs(const char* rom, const std::vector<std::uint32_t>& cibles, int taille,
                                     std::string_view formule, const Options_pointeurs& options,
                                     Rapport& rapport);
