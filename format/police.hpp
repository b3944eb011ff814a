#pragma once
// A game's font as tessil extracts it: an indexed bitmap (1, 4 or 8 bits a
// pixel, rows bottom-up or top-down) whose cells of one glyph size, left to
// right and top to bottom, are the glyphs. A pixel's value is its palette
// index; value 0 is transparent when a glyph is drawn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Couleur {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Couleur& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Couleur& o) const { return !(*this == o); }
};

class Police {
public:
    // Reads the bitmap file; throws fopen_error when it cannot be opened,
    // error with the file's name when it is not such a bitmap.
    void charger(const char* chemin);
    // The same on the bytes of a file; nom names it in messages.
    void lire(const std::uint8_t* octets, std::size_t n, const std::string& nom);

    std::int32_t largeur() const { return largeur_; }
    std::int32_t hauteur() const { return hauteur_; }
    // Value of the pixel at x, y, counted from the top-left corner.
    std::uint8_t pixel(std::int32_t x, std::int32_t y) const
    {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(largeur_) + static_cast<std::size_t>(x)];
    }
    // Every value a pixel holds has its colour here.
    const std::vector<Couleur>& palette() const { return palette_; }
    // Whether some pixel holds that value.
    bool utilise(std::uint8_t valeur) const { return utilises_[valeur]; }

private:
    std::int32_t largeur_ = 0, hauteur_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<Couleur> palette_;
    bool utilises_[256] = {};
};

// The glyphs of a font cut into cells of largeur x hauteur: the grid has
// (font width / largeur) columns; glyph g is the cell g of that grid.
class Glyphes {
public:
    // Throws error when the font is smaller than one cell.
    Glyphes(const Police& police, std::int32_t largeur, std::int32_t hauteur, const std::string& nom);

    std::int32_t largeur() const { return largeur_; }
    std::int32_t hauteur() const { return hauteur_; }
    std::size_t nombre() const { return nombre_; }
    // The largeur x hauteur values of glyph g, row by row from the top.
    const std::uint8_t* glyphe(std::size_t g) const
    {
        return valeurs_.data() + g * static_cast<std::size_t>(largeur_) * static_cast<std::size_t>(hauteur_);
    }

private:
    std::int32_t largeur_, hauteur_;
    std::size_t nombre_ = 0;
    std::vector<std::uint8_t> valeurs_;
};
