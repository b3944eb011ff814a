/*
 * Converts between the values of a tile format and colours, in both directions, with no state kept
 * between calls. lire_couleurs parses a list into two parallel vectors, which palette_de lays over
 * a blend computed channel by channel. associer_par_couleur goes the other way, from each table
 * entry to the nearest value in such a palette.
 */
#include "tools/tessil/palette.hpp"

#include "tools/tessil/options.hpp"

namespace tessil {

namespace {

// b + (f - b) * v / highest, rounded to the nearest integer; with an odd
// highest (1, 3, 15, 255) no value falls halfway.
std::uint32_t melanger(std::uint32_t f, std::uint32_t b, int v, int highest)
{
    // Doubling both sides turns the added half into a whole number. From 255 down to 0 with v = 1
    // and highest = 3, n is -507 and d is 6, the floor is -85 and the result 170. The highest
    // value must be at least 1, or d is zero.
    const std::int64_t n = 2 * (std::int64_t{f} - b) * v + highest, d = 2 * std::int64_t{highest};
    const std::int64_t step = n >= 0 ? n / d : -((-n + d - 1) / d);  // the floor
    return static_cast<std::uint32_t>(b + step);
}

}  // namespace

std::vector<std::uint32_t> palette_de(int values, std::uint32_t fg, std::uint32_t bg,
                                      const std::vector<std::uint32_t>& given,
                                      const std::vector<bool>& set)
{
    std::vector<std::uint32_t> p(static_cast<std::size_t>(values));
    const int highest = values - 1;
    for (int v = 0; v < values; ++v) {
        std::uint32_t c = 0;
        for (int shift : {16, 8, 0})
            c |= melanger(fg >> shift & 0xFF, bg >> shift & 0xFF, v, highest) << shift;
        p[v] = c;
    }
    // Colours beyond the format's values are ignored, and a short list leaves the remaining values
    // blended.
    for (std::size_t v = 0; v < given.size() && v < p.size(); ++v)
        if (set[v]) p[v] = given[v];
    return p;
}

bool lire_couleurs(const std::string& text, std::vector<std::uint32_t>& colours,
                   std::vector<bool>& set)
{
    colours.clear();
    set.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
        // Tested before the push, so 256 items pass and one more fails.
        if (colours.size() == 256) return false;
        colours.push_back(static_cast<std::uint32_t>(lire_nombre(item)) & 0xFFFFFF);
        // An empty item still takes a slot, which keeps later colours at their index:
        // "0xFF0000,,0x0000FF" sets values 0 and 2.
        set.push_back(!item.empty());
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

std::int64_t distance(const unsigned char* bgr, std::uint32_t rgb)
{
    // The signed cast keeps a negative difference from wrapping around before it is squared.
    const std::int64_t b = bgr[0] - static_cast<std::int64_t>(rgb & 0xFF);
    const std::int64_t g = bgr[1] - static_cast<std::int64_t>(rgb >> 8 & 0xFF);
    const std::int64_t r = bgr[2] - static_cast<std::int64_t>(rgb >> 16 & 0xFF);
    return r * r + g * g + b * b;
}

Faute_association associer_par_couleur(const unsigned char* table, std::int64_t entries, int entry,
                            const std::vector<std::uint32_t>& palette, const bool* used,
                            unsigned char* map)
{
    for (int i = 0; i < 256; ++i) {
        map[i] = static_cast<unsigned char>(i);
        if (i >= entries) continue;
        const unsigned char* bgr = table + std::int64_t{i} * entry;
        std::int64_t best = -1;
        bool tie = false;
        for (std::size_t v = 0; v < palette.size(); ++v) {
            const std::int64_t d = distance(bgr, palette[v]);
            if (best < 0 || d < best) {
                best = d;
                map[i] = static_cast<unsigned char>(v);
                // A nearer colour cancels a tie between farther ones: distances 9, 9, 4 end with
                // value 2 and no tie.
                tie = false;
            } else if (d == best) {
                tie = true;
            }
        }
        // Returning here leaves the entries after this one unmapped, so the map is usable only
        // when the result is none.
        if (tie && used[i]) return Faute_association::unclear;
    }
    return Faute_association::none;
}

}  // namespace tessil
