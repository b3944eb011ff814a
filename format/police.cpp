/*
 * Unpacks an indexed bitmap into one byte per pixel, top row first, then cuts that grid into glyph
 * cells of one size. Police::charger hands the bytes of a whole file to Police::lire, which checks
 * the header's sizes against the byte count before it stores anything. Glyphes copies its cells
 * out through police.pixel, so the font must be loaded first: a Police never loaded measures 0 x 0
 * and is refused. Once built, a Glyphes no longer needs the Police.
 */
#include "format/police.hpp"

#include <algorithm>
#include <string>

#include "data/error.hpp"
#include "data/fichier.hpp"

namespace {

// Joins bytes low one first, whatever the host's byte order or the alignment of p: 0x36 0x04 gives
// 0x0436, or 1078. The caller must have checked that the bytes exist.
std::uint32_t lire16(const std::uint8_t* p) { return p[0] | static_cast<std::uint32_t>(p[1]) << 8; }
std::uint32_t lire32(const std::uint8_t* p) { return lire16(p) | lire16(p + 2) << 16; }

// A font is a few hundred glyphs: a header that claims more pixels than
// this is damaged, and is refused before anything that size is made.
constexpr std::int64_t pixels_max = std::int64_t{1} << 28;

error faute(const std::string& nom, const std::string& quoi)
{
    return error("La police \"" + nom + "\" " + quoi);
}

}  // namespace

void Police::charger(const char* chemin)
{
    Fichier f(chemin, "rb");
    const std::int32_t taille = f.taille_enregistree();
    // A negative size is taken as 0, since the conversion to size_t would make it huge.
    std::vector<std::uint8_t> octets(static_cast<std::size_t>(std::max(taille, 0)));
    const std::size_t lu = f.read_raw(octets.data(), 1, octets.size());
    if (lu != octets.size()) throw error("Impossible de lire le fichier \"" + std::string(chemin) + "\"");
    lire(octets.data(), octets.size(), chemin);
}

void Police::lire(const std::uint8_t* h, std::size_t n, const std::string& nom)
{
    // The file header (14 bytes), then an information header of 12 bytes
    // (16-bit sizes, colours of 3 bytes) or of 40 and more (the longer ones
    // extend it), then the palette, then the pixel rows.
    if (n < 26 || h[0] != 'B' || h[1] != 'M') throw faute(nom, "n'est pas une image BMP");
    const std::int64_t info = lire32(h + 14);
    const std::int64_t debut_pixels = lire32(h + 10);
    std::int64_t largeur, hauteur, couleurs = 0;
    std::uint32_t bits, compression = 0;
    int entree;
    if (info == 12) {
        largeur = lire16(h + 18);
        hauteur = lire16(h + 20);
        bits = lire16(h + 24);
        entree = 3;
    } else if (info >= 40 && n >= 54) {
        largeur = static_cast<std::int32_t>(lire32(h + 18));
        // The cast to 32 bits signed comes before the widening, so that 0xFFFFFFF0 is read as -16
        // (rows top-down) and not as 4294967280.
        hauteur = static_cast<std::int32_t>(lire32(h + 22));
        bits = lire16(h + 28);
        compression = lire32(h + 30);
        couleurs = lire32(h + 46);
        entree = 4;
    } else {
        throw faute(nom, "n'est pas une image BMP");
    }
    if (bits != 1 && bits != 4 && bits != 8)
        throw faute(nom, "a " + std::to_string(bits) + " bits par pixel : seules les images de 1, 4 ou 8 bits (indexées) sont lues");
    if (compression != 0) throw faute(nom, "est compressée : seules les images non compressées sont lues");
    const bool haut_en_bas = hauteur < 0;
    if (haut_en_bas) hauteur = -hauteur;
    // Each side is at most 2^31 here, so the product fits in 64 bits.
    if (largeur <= 0 || hauteur <= 0 || largeur * hauteur > pixels_max)
        throw faute(nom, "a une taille de " + std::to_string(largeur) + " x " + std::to_string(hauteur) +
                             " pixels qui n'est pas celle d'une police");
    const std::int64_t palette = 14 + info;
    // Both bounds matter below: the first keeps the palette's room from being negative, the second
    // keeps the palette reads inside the n bytes.
    if (debut_pixels < palette || static_cast<std::uint64_t>(debut_pixels) > n)
        throw faute(nom, "est tronquée ou endommagée (ses pixels ne suivent pas son en-tête)");
    // As many colours as the pixels can index unless the header says; only
    // the entries before the pixel rows are colours.
    if (couleurs == 0 || couleurs > (std::int64_t{1} << bits)) couleurs = std::int64_t{1} << bits;
    // With a 40-byte header the palette starts at 54; pixels at 118 leave (118 - 54) / 4 = 16
    // colours, even if 8-bit pixels could index 256.
    couleurs = std::min(couleurs, (debut_pixels - palette) / entree);
    // Rows are padded to 4 bytes: 10 pixels of 4 bits give (40 + 31) / 32 * 4 = 8 bytes.
    const std::int64_t pas = (largeur * bits + 31) / 32 * 4;
    if (debut_pixels + pas * hauteur > static_cast<std::int64_t>(n)) throw faute(nom, "est tronquée");

    // The header checks are all above, so a font loaded earlier survives a refusal by any of them.
    palette_.clear();
    for (std::int64_t i = 0; i < couleurs; ++i) {
        const std::uint8_t* c = h + palette + i * entree;
        palette_.push_back(Couleur{c[2], c[1], c[0]});
    }
    largeur_ = static_cast<std::int32_t>(largeur);
    hauteur_ = static_cast<std::int32_t>(hauteur);
    pixels_.assign(static_cast<std::size_t>(largeur * hauteur), 0);
    std::fill(std::begin(utilises_), std::end(utilises_), false);
    const std::uint32_t masque = (1u << bits) - 1;
    for (std::int64_t y = 0; y < hauteur; ++y) {
        const std::uint8_t* ligne = h + debut_pixels + (haut_en_bas ? y : hauteur - 1 - y) * pas;
        std::uint8_t* rangee = pixels_.data() + y * largeur;
        for (std::int64_t x = 0; x < largeur; ++x) {
            const std::int64_t bit = x * bits;
            // The leftmost pixel is in the high bits. With 4 bits, x = 2 gives bit 8: byte 1
            // shifted by 4; x = 3 gives bit 12: the same byte shifted by 0.
            const std::uint32_t v = ligne[bit >> 3] >> (8 - bits - (bit & 7)) & masque;
            if (v >= palette_.size())
                throw faute(nom, "a la valeur " + std::to_string(v) + " au pixel " + std::to_string(x) + "," +
                                     std::to_string(y) + ", au-delà des " + std::to_string(palette_.size()) +
                                     " couleurs de sa palette");
            rangee[x] = static_cast<std::uint8_t>(v);
            utilises_[v] = true;
        }
    }
}

Glyphes::Glyphes(const Police& police, std::int32_t largeur, std::int32_t hauteur, const std::string& nom)
    : largeur_(largeur), hauteur_(hauteur)
{
    if (largeur < 1 || hauteur < 1 || police.largeur() < largeur || police.hauteur() < hauteur)
        throw error("La police \"" + nom + "\" (" + std::to_string(police.largeur()) + " x " +
                    std::to_string(police.hauteur()) + " pixels) ne contient aucun glyphe de " +
                    std::to_string(largeur) + " x " + std::to_string(hauteur) + " pixels");
    // Partial cells at the right and bottom are dropped: 130 x 40 cut in 16 x 16 gives 8 columns
    // and 2 rows. The test above keeps both counts at 1 or more.
    const std::int32_t colonnes = police.largeur() / largeur, rangees = police.hauteur() / hauteur;
    nombre_ = static_cast<std::size_t>(colonnes) * static_cast<std::size_t>(rangees);
    valeurs_.resize(nombre_ * static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur));
    std::uint8_t* v = valeurs_.data();
    for (std::size_t g = 0; g < nombre_; ++g) {
        // With 8 columns of 16 x 16, glyph 10 starts at x0 = 32, y0 = 16.
        const std::int32_t x0 = static_cast<std::int32_t>(g % static_cast<std::size_t>(colonnes)) * largeur;
        const std::int32_t y0 = static_cast<std::int32_t>(g / static_cast<std::size_t>(colonnes)) * hauteur;
        // v is never reset, so glyph g begins at g * largeur * hauteur, where glyphe looks for it.
        for (std::int32_t y = 0; y < hauteur; ++y)
            for (std::int32_t x = 0; x < largeur; ++x) *v++ = police.pixel(x0 + x, y0 + y);
    }
}
