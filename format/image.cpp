/*
 * Writes RGB pictures to an open file, as a 24-bit BMP or a PNG, behind one interface. Building a
 * writer already puts the header in the file, so the size must be final by then; ligne then takes
 * one row per call, in the order de_bas_en_haut tells, and finir closes the picture. The BMP side
 * lays out its bytes itself, while the PNG side drives libpng and turns its longjmp errors back
 * into C++ exceptions.
 */
#include "format/image.hpp"

#include <png.h>

#include <csetjmp>
#include <exception>
#include <string>
#include <vector>

#include "data/error.hpp"

// The side checks come first: they keep zero out of the division and bound the arithmetic that
// follows.
bool image_possible(std::int64_t largeur, std::int64_t hauteur)
{
    if (largeur < 1 || hauteur < 1 || largeur > cote_image_max || hauteur > cote_image_max) return false;
    // Bytes per BMP row, rounded up to a multiple of 4: a width of 5 gives 15 bytes, and (15 + 3)
    // / 4 * 4 = 16.
    const std::int64_t pas = (largeur * 3 + 3) / 4 * 4;
    // Divided rather than multiplied, since two sides near the limit would give a product past 64
    // signed bits.
    return pas <= octets_image_max / hauteur;
}

namespace {

// Little-endian whatever the host; bits above the low 16 are dropped, which poser32 relies on for
// its first half.
void poser16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void poser32(std::uint8_t* p, std::uint32_t v)
{
    poser16(p, v);
    poser16(p + 2, v >> 16);
}

class Bmp final : public Ecrivain_image {
public:
    Bmp(Fichier& f, std::int32_t largeur, std::int32_t hauteur)
        : f_(f), largeur_(largeur), pas_((static_cast<std::size_t>(largeur) * 3 + 3) / 4 * 4), ligne_(pas_, 0)
    {
        std::uint8_t h[54] = {};
        // Fits 32 bits, with the 54 header bytes added, only for a size that image_possible
        // accepts; nothing here checks it again.
        const std::uint32_t image = static_cast<std::uint32_t>(pas_ * static_cast<std::size_t>(hauteur));
        h[0] = 'B';
        h[1] = 'M';
        poser32(h + 2, 54 + image);
        poser32(h + 10, 54);
        poser32(h + 14, 40);
        poser32(h + 18, static_cast<std::uint32_t>(largeur));
        poser32(h + 22, static_cast<std::uint32_t>(hauteur));  // positive: bottom row first
        poser16(h + 26, 1);
        poser16(h + 28, 24);
        poser32(h + 34, image);
        // Stored per metre: 96 / 0.0254 is about 3779.5, rounded up.
        poser32(h + 38, 3780);  // 96 dots per inch
        poser32(h + 42, 3780);
        f_.ecrire(h, sizeof h);
    }
    bool de_bas_en_haut() const override { return true; }
    void ligne(const std::uint8_t* rgb) override
    {
        std::uint8_t* o = ligne_.data();
        // Only the pixels are overwritten, so the padding keeps the zeros set at construction.
        for (std::int32_t x = 0; x < largeur_; ++x, rgb += 3, o += 3) {
            o[0] = rgb[2];
            o[1] = rgb[1];
            o[2] = rgb[0];
        }
        f_.ecrire(ligne_.data(), pas_);
    }
    // Nothing is left to write: the header already holds the final sizes.
    void finir() override {}

private:
    Fichier& f_;
    std::int32_t largeur_;
    // Must stay declared before ligne_, whose size is initialised from it.
    std::size_t pas_;
    std::vector<std::uint8_t> ligne_;  // blue, green, red, padded to 4 bytes
};

// libpng reports its errors by a longjmp to the setjmp of the call that
// made them, and calls us back to write: a failure of ours is kept and
// made a libpng error once our own frame holds nothing to destroy, and each
// call into libpng is made from a function that holds nothing either.
class Png final : public Ecrivain_image {
public:
    Png(Fichier& f, std::int32_t largeur, std::int32_t hauteur) : f_(f)
    {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &Png::sur_erreur, &Png::sur_avertissement);
        if (png_) info_ = png_create_info_struct(png_);
        // The destructor of an object not made does not run.
        if (!png_ || !info_ || !commencer(largeur, hauteur)) {
            png_destroy_write_struct(&png_, &info_);
            // With neither a kept exception nor a libpng message, a create call returned null,
            // which is taken as lack of memory.
            if (!erreur_ && message_.empty()) throw std::bad_alloc();
            relancer();
        }
    }
    ~Png() override { png_destroy_write_struct(&png_, &info_); }
    bool de_bas_en_haut() const override { return false; }
    void ligne(const std::uint8_t* rgb) override
    {
        if (!ecrire_ligne(rgb)) relancer();
    }
    void finir() override
    {
        if (!terminer()) relancer();
    }

private:
    bool commencer(std::int32_t largeur, std::int32_t hauteur)
    {
        // Set again in each function that calls libpng, because a jump to a frame that has already
        // returned is undefined.
        if (setjmp(png_jmpbuf(png_))) return false;
        png_set_write_fn(png_, this, &Png::sur_ecriture, nullptr);
        png_set_IHDR(png_, info_, static_cast<png_uint_32>(largeur), static_cast<png_uint_32>(hauteur), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Drawn pictures are flat areas: the speed of the lowest levels
        // compresses them nearly as well.
        png_set_compression_level(png_, 3);
        png_write_info(png_, info_);
        return true;
    }
    bool ecrire_ligne(const std::uint8_t* rgb)
    {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_write_row(png_, const_cast<png_bytep>(rgb));
        return true;
    }
    bool terminer()
    {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_write_end(png_, info_);
        return true;
    }
    [[noreturn]] void relancer()
    {
        // Tested first: a failed write also leaves the message "write", and the file's own
        // exception says more.
        if (erreur_) std::rethrow_exception(erreur_);
        throw error("Erreur de libpng : " + message_);
    }

    static void sur_erreur(png_structp p, png_const_charp message)
    {
        static_cast<Png*>(png_get_error_ptr(p))->message_ = message ? message : "";
        // libpng requires that its error handler never return.
        png_longjmp(p, 1);
    }
    static void sur_avertissement(png_structp, png_const_charp) {}
    static void sur_ecriture(png_structp p, png_bytep octets, png_size_t n)
    {
        Png* moi = static_cast<Png*>(png_get_io_ptr(p));
        bool ok = true;
        try {
            // An exception must not unwind through libpng's C frames, so it is stored here and
            // thrown again by relancer.
            moi->f_.ecrire(octets, n);
        } catch (...) {
            moi->erreur_ = std::current_exception();
            ok = false;
        }
        if (!ok) png_error(p, "write");
    }

    Fichier& f_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::exception_ptr erreur_;
    std::string message_;
};

}  // namespace

// Like ecrivain_png, keeps a reference to f, which must outlive the writer.
std::unique_ptr<Ecrivain_image> ecrivain_bmp(Fichier& f, std::int32_t largeur, std::int32_t hauteur)
{
    return std::make_unique<Bmp>(f, largeur, hauteur);
}

std::unique_ptr<Ecrivain_image> ecrivain_png(Fichier& f, std::int32_t largeur, std::int32_t hauteur)
{
    return std::make_unique<Png>(f, largeur, hauteur);
}
