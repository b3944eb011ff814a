#pragma once
// The command line of tessil.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tessil/formats.hpp"

namespace tessil {

struct Reglages {
    std::int64_t count = 0;         // -t: tiles to move, required
    std::int64_t offset = 0;        // -o: ROM offset of the first tile
    bool inserer = false;            // -e / -i, the last one wins
    std::int64_t columns = 16;      // -c: grid columns of an extraction
    std::uint32_t fg = 0xFFFFFF;    // -f: colour of bit 1, 0xRRGGBB
    std::uint32_t bg = 0x000000;    // -b: colour of bit 0
    bool colours = false;           // -f, -b or -P given: insertion reads pixels by colour
    const Format* format = &format_par_defaut();  // -m
    std::int64_t width = 0;         // -W: 0 for the format's own size
    std::int64_t height = 0;        // -H
    bool has_width = false;
    bool has_height = false;
    std::vector<std::uint32_t> given;  // -P: colours of values 0, 1...
    std::vector<bool> given_set;       // which of them the list gives
    bool create = false;            // -n: insertion writes a new ROM file
    bool help = false;              // -h or --help: the usage, nothing else
    bool has_rom = false;
    bool has_bitmap = false;
    std::string rom;
    std::string bitmap;
};

// An option value: decimal, hexadecimal after 0x, octal after a leading 0;
// the number that the text begins with, 0 when it begins with none.
std::int64_t lire_nombre(const std::string& text);

// Reads the arguments (without the program name) into `s`. When they cannot
// be used, returns false with the message lines to print before the usage.
// A request for help ends the reading, with s.help set.
bool lire_arguments(const std::vector<std::string>& args, Reglages& s, std::string& message);

// The tile size that the settings ask for: -W and -H, or the format's own.
std::int64_t largeur_tuile(const Reglages& s);
std::int64_t hauteur_tuile(const Reglages& s);

// The usage text, line ends included.
const char* usage();

}  // namespace tessil
