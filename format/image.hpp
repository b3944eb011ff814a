#pragma once
// Pictures of 8-bit RGB pixels written row by row: a PNG (8 bits a
// channel, not interlaced) or a 24-bit BMP. Each writer takes the rows in
// the order its file stores them (de_bas_en_haut) and writes them to a
// file that the caller replaces once the run has finished.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data/fichier.hpp"

class Ecrivain_image {
public:
    virtual ~Ecrivain_image() = default;
    // True when the rows are given from the bottom row up.
    virtual bool de_bas_en_haut() const = 0;
    // One row of largeur pixels, 3 bytes each (red, green, blue). Throws
    // fwrite_error when the file refuses the bytes.
    virtual void ligne(const std::uint8_t* rgb) = 0;
    // After the last row.
    virtual void finir() = 0;
};

// The largest picture written: each side, and the bytes of its pixels
// (a BMP counts its size in 32 bits).
constexpr std::int64_t cote_image_max = 0x7FFFFFFF;
constexpr std::int64_t octets_image_max = 0xFFFFFFFFll - 54;
// Whether a picture of that size can be written.
bool image_possible(std::int64_t largeur, std::int64_t hauteur);

std::unique_ptr<Ecrivain_image> ecrivain_bmp(Fichier& f, std::int32_t largeur, std::int32_t hauteur);
std::unique_ptr<Ecrivain_image> ecrivain_png(Fichier& f, std::int32_t largeur, std::int32_t hauteur);
