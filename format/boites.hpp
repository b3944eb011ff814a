#pragma once
// Pictures of a text's boxes, drawn with the game's own font: each string
// of an extracted text (from its pointer marker) is a row of boxes of a
// given size, its glyphs placed by the widths of the formatter's table, and
// what overflows a box (a line too wide, lines too many) is drawn past it
// in red. A listing beside the picture names the overflows and the
// characters the font lacks.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/output.hpp"
#include "format/image.hpp"
#include "format/police.hpp"
#include "format/table_format.hpp"
#include "tables/table_ext_ins.hpp"

struct Options_boites {
    std::int32_t largeur = 0;     // of a box, in pixels
    std::int32_t lignes = 0;      // of a box
    std::int32_t interligne = 0;  // pixels from a line to the next; 0: the glyph height
    std::int32_t largeur_glyphe = 12, hauteur_glyphe = 12;
    // The codes of the glyphs: premier is glyph 0; dernier, when not given,
    // the code of the font's last cell.
    std::uint32_t premier = 0;
    bool dernier_donne = false;
    std::uint32_t dernier = 0;
    std::int32_t echelle = 2;  // each pixel drawn as a square of that side
    // Only the strings whose marker numbers lie in [de, a].
    std::int64_t de = std::numeric_limits<std::int64_t>::min(), a = std::numeric_limits<std::int64_t>::max();
};

// Where the boxes go, and what was found on the way.
struct Dessin {
    // A glyph (or, for glyphe -1, the frame of a missing character) at x, y
    // within its box.
    struct Trace {
        std::int64_t x, y;
        std::int32_t glyphe;
    };
    // A box as drawn: at least the size of the options, more when it
    // overflows; its traces are traces[debut, fin).
    struct Boite {
        std::int64_t largeur, hauteur;
        std::size_t debut, fin;
    };
    // A row of the picture: the boxes boites[debut, fin) of one string.
    struct Rangee {
        std::int32_t numero;
        std::size_t debut, fin;
        std::int64_t largeur, hauteur;
    };
    std::vector<Trace> traces;
    std::vector<Boite> boites;
    std::vector<Rangee> rangees;
    std::string liste;  // the listing's lines
    std::int64_t nb_boites = 0, depassements = 0, absents = 0;
};

// Lays out the strings of the text (line ends already made line feeds).
Dessin disposer(const char* texte, std::size_t n, const Table_ext_ins& table, const Table_format& format,
                const Glyphes& glyphes, const Options_boites& options);

// The size of the picture at scale 1, gaps included.
void taille_image(const Dessin& d, std::int64_t& largeur, std::int64_t& hauteur);

// Draws the picture, scaled, through the writer (which must be made for
// that size times the scale), with the font's palette.
void peindre(const Dessin& d, const Glyphes& glyphes, const Police& police, const Options_boites& options,
             Ecrivain_image& ecrivain);

// The tool: reads the text, the character table (the file chemin_table
// when table is null), the formatter's table and the font, and writes the
// picture at image (a 24-bit BMP when its name ends in ".bmp", else a PNG)
// and the listing at image + ".txt". Its start and end lines and its
// messages go to messages. False, with nothing written, when a file cannot
// be read or written or the formatter's table is unusable.
bool dessiner_boites(const char* texte, const Table_ext_ins* table, const char* chemin_table,
                     const char* table_format, const char* police, const char* image, const Options_boites& options,
                     Output& messages);
