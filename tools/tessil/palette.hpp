#pragma once
// The colours that stand for the values of a tile format, and the reading of
// a bitmap's colour table as those values.

#include <cstdint>
#include <string>
#include <vector>

namespace tessil {

// The colours of values 0 to values - 1 (0xRRGGBB): the background for 0,
// the foreground for the highest, a straight blend between, each channel
// rounded to the nearest integer; `given[v]` replaces value v's colour where
// `set[v]` holds (the two are as long as each other, shorter than `values`
// or not).
std::vector<std::uint32_t> palette_de(int values, std::uint32_t fg, std::uint32_t bg,
                                      const std::vector<std::uint32_t>& given = {},
                                      const std::vector<bool>& set = {});

// Reads "0xRRGGBB,0xRRGGBB,...": an empty item leaves that value unset. False
// when the list holds more than 256 items.
bool lire_couleurs(const std::string& text, std::vector<std::uint32_t>& colours,
                   std::vector<bool>& set);

// How the entries of a bitmap's colour table read as values.
enum class Faute_association { none, unclear };

// `table` holds `entries` colours of `entry` bytes each (blue, green, red
// first); `used[i]` says whether some pixel has index i. Each entry becomes
// the value of the nearest colour of `palette` by the squared distance in
// RGB, the lowest value on a tie; an entry that a pixel uses and that is as
// near to two colours of different values makes the palette unclear.
// Indexes past the table keep their own number. `map` gets 256 values.
Faute_association associer_par_couleur(const unsigned char* table, std::int64_t entries, int entry,
                            const std::vector<std::uint32_t>& palette, const bool* used,
                            unsigned char* map);

// Squared distance in RGB between a table entry (blue, green, red) and 0xRRGGBB.
std::int64_t distance(const unsigned char* bgr, std::uint32_t rgb);

}  // namespace tessil
