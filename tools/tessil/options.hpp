#pragma once
// The command line of tessil.

#include <cstdint>
#include <string>
#include <vector>

namespace tessil {

struct Settings {
    std::int64_t count = 0;         // -t: tiles to move, required
    std::int64_t offset = 0;        // -o: ROM offset of the first tile
    bool insert = false;            // -e / -i, the last one wins
    std::int64_t columns = 16;      // -c: grid columns of an extraction
    std::uint32_t fg = 0xFFFFFF;    // -f: colour of bit 1, 0xRRGGBB
    std::uint32_t bg = 0x000000;    // -b: colour of bit 0
    bool colours = false;           // -f or -b given: insertion reads pixels by colour
    bool create = false;            // -n: insertion writes a new ROM file
    bool help = false;              // -h or --help: the usage, nothing else
    bool has_rom = false;
    bool has_bitmap = false;
    std::string rom;
    std::string bitmap;
};

// An option value: decimal, hexadecimal after 0x, octal after a leading 0;
// the number that the text begins with, 0 when it begins with none.
std::int64_t parse_number(const std::string& text);

// Reads the arguments (without the program name) into `s`. When they cannot
// be used, returns false with the message lines to print before the usage.
// A request for help ends the reading, with s.help set.
bool parse_arguments(const std::vector<std::string>& args, Settings& s, std::string& message);

// The usage text, line ends included.
const char* usage();

}  // namespace tessil
