/*
 * Turns the command line into a Reglages and derives the tile size from it. lire_arguments walks
 * the arguments once, left to right: values go through prendre_texte for -m and -P and through
 * lire_nombre for the rest, and what does not start with a dash fills the two filenames. Options
 * left out keep the defaults of Reglages. The tile size is worked out on request, after the
 * reading, since a later -m can still change the format.
 */
#include "tools/tessil/options.hpp"

#include "tools/tessil/palette.hpp"

#include <cstdlib>

namespace tessil {

// Base 0 lets the prefix choose: "0x10" gives 16, "010" gives 8, "10" gives 10.
std::int64_t lire_nombre(const std::string& text)
{
    // Out of range saturates, so a huge count stays huge and is refused later.
    return std::strtoll(text.c_str(), nullptr, 0);
}

namespace {

// The match is exact, so "-t8" is refused as an invalid option. A numeric option added here also
// needs a case in the switch of lire_arguments, or its value is dropped.
bool prend_valeur(const std::string& a)
{
    return a == "-t" || a == "-o" || a == "-c" || a == "-f" || a == "-b" || a == "-m" || a == "-W" ||
           a == "-H" || a == "-P";
}

// The options whose value is no number; false with the message when the
// value cannot be used.
bool prendre_texte(char o, const std::string& text, Reglages& s, std::string& message)
{
    if (o == 'm') {
        // A failed lookup leaves the format null, so the settings must not be used after a false
        // return.
        s.format = trouver_format(text);
        if (!s.format) message = "unknown tile format: " + text + "\n";
        return s.format != nullptr;
    }
    s.colours = true;
    // A second -P replaces the whole earlier list, because lire_couleurs clears both vectors
    // first.
    if (lire_couleurs(text, s.given, s.given_set)) return true;
    message = "invalid value for option -P: " + text + "\n";
    return false;
}

}  // namespace

bool lire_arguments(const std::vector<std::string>& args, Reglages& s, std::string& message)
{
    // The final return reads an empty message as success, so leftover text from the caller would
    // count as a failure.
    message.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (prend_valeur(a)) {
            if (i + 1 == args.size()) {
                message = "missing value for option " + a + "\n";
                return false;
            }
            // The next argument is taken whatever it looks like: "-t -e" reads "-e" as the number
            // 0, and the count is then reported missing.
            const std::string& text = args[++i];
            const char o = a[1];
            if (o == 'm' || o == 'P') {
                if (!prendre_texte(o, text, s, message)) return false;
                continue;
            }
            const std::int64_t v = lire_nombre(text);
            // Counts, offsets and columns below 0 mean nothing; colours keep
            // their low 24 bits like any 0xRRGGBB value.
            if (v < 0 && o != 'f' && o != 'b') {
                message = "invalid value for option " + a + ": " + text + "\n";
                return false;
            }
            switch (o) {
            case 't': s.count = v; break;
            case 'o': s.offset = v; break;
            // Zero columns stands for the default of 16, so no later code sees a grid without
            // columns.
            case 'c': s.columns = v == 0 ? 16 : v; break;
            // The mask works on the two's complement bits: -1 becomes 0xFFFFFF.
            case 'f': s.fg = static_cast<std::uint32_t>(v) & 0xFFFFFF; break;
            case 'b': s.bg = static_cast<std::uint32_t>(v) & 0xFFFFFF; break;
            // The flag keeps an explicit "-W 0" apart from no -W at all; only the latter falls
            // back on the format's size.
            case 'W': s.width = v; s.has_width = true; break;
            case 'H': s.height = v; s.has_height = true; break;
            }
            if (o == 'f' || o == 'b') s.colours = true;
        } else if (a == "-h" || a == "--help") {
            // Returns before the checks for missing arguments, so -h alone is enough; an error in
            // an earlier argument still comes first.
            s.help = true;
            return true;
        } else if (a == "-e") {
            s.inserer = false;
        } else if (a == "-i") {
            s.inserer = true;
        } else if (a == "-n") {
            s.create = true;
        } else if (a.empty() || a[0] != '-') {
            // Filenames go by position, ROM first, and options may stand between them. An empty
            // argument takes a filename's place, while a lone "-" is an invalid option.
            if (!s.has_rom) {
                s.rom = a;
                s.has_rom = true;
            } else if (!s.has_bitmap) {
                s.bitmap = a;
                s.has_bitmap = true;
            } else {
                message = "invalid option: " + a + "\n";
                return false;
            }
        } else {
            message = "invalid option: " + a + "\n";
            return false;
        }
    }
    // These lines are appended, so one run reports everything that is missing.
    if (!s.has_rom) message += "missing rom filename\n";
    if (!s.has_bitmap) message += "missing bitmap filename\n";
    if (s.count == 0) message += "missing number of tiles to extract/insert\n";
    return message.empty();
}

std::int64_t largeur_tuile(const Reglages& s)
{
    return s.has_width ? s.width : s.format->side();
}

std::int64_t hauteur_tuile(const Reglages& s)
{
    return s.has_height ? s.height : s.format->side();
}

const char* usage()
{
    return "\n"
           "tessil - extracts or inserts tiles from or to roms\n"
           "Usage: tessil [options] -t nmbtiles romfile bmpfile\n"
           "\n"
           "General Options:\n"
           "  -t\tNumber of tiles to extract or insert\n"
           "  -o\tOffset in rom file to start extracting or inserting, default = 0\n"
           "  -e\tExtract tiles from rom\n"
           "  -i\tInsert tiles to rom\n"
           "\n"
           "Extract Options:\n"
           "  -c\tNumber of columns in bitmap, default = 16\n"
           "  -f\tForeground color in bitmap, default=0xffffff (white)\n"
           "  -b\tBackground color in bitmap, default=0x000000 (black)\n"
           "Insert Options:\n"
           "  -n\tCreate new file, default off\n"
           "\n"
           "Tile Options:\n"
           "  -m\tTile format, default = 1bpp (monochrome, rows packed with no gap):\n"
           "\t1bpp-row (monochrome, each row on whole bytes), nes, gb (also the SNES 2-bit\n"
           "\tformat), snes4, gba4, md4, sms4, 8bpp\n"
           "  -W\tTile width in pixels, default = 12 for 1bpp and 1bpp-row, 8 for the others\n"
           "  -H\tTile height in pixels, same defaults\n"
           "  -P\tColours of the values 0, 1, 2..., as 0xRRGGBB,0xRRGGBB,...; values left out\n"
           "\tblend from the background (-b, value 0) to the foreground (-f, highest value)\n";
}

}  // namespace tessil
