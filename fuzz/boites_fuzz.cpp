// The font bitmap and the text of dessiner_boites: a bitmap of any bytes
// is read or refused with a message; a text of any bytes is laid out in
// boxes whose listing has one line per string, overflow and missing
// character, and painted into a picture of exactly the size it announces.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "data/error.hpp"
#include "data/output.hpp"
#include "format/boites.hpp"
#include "format/police.hpp"
#include "format/table_format.hpp"
#include "fuzz/fuzz.hpp"
#include "tables/table_ext_ins.hpp"

namespace {

// A one-bit bitmap of w x h pixels (h negative: top-down), rows of random-looking bits.
std::string bmp(int w, int h, int bits)
{
    const int hauteur = h < 0 ? -h : h;
    // BMP rows are padded to a multiple of 4 bytes: 48 pixels of 1 bit need 6 bytes and take 8.
    const int pas = (w * bits + 31) / 32 * 4;
    const int couleurs = 1 << bits;
    std::string o(54 + 4 * couleurs + pas * hauteur, '\0');
    // Header numbers are little-endian; a negative height goes through as its two's complement
    // bits.
    auto p32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) o[at + i] = static_cast<char>(v >> (8 * i));
    };
    o[0] = 'B';
    o[1] = 'M';
    p32(2, static_cast<std::uint32_t>(o.size()));
    // Pixels start after the 54 header bytes and a palette of 4 bytes per colour: at 62 for 1 bit.
    p32(10, static_cast<std::uint32_t>(54 + 4 * couleurs));
    p32(14, 40);
    p32(18, static_cast<std::uint32_t>(w));
    p32(22, static_cast<std::uint32_t>(h));
    o[26] = 1;
    o[28] = static_cast<char>(bits);
    // An even grey ramp from 0 to 255; at 4 bits the steps are 17.
    for (int i = 0; i < couleurs; ++i) o[54 + 4 * i] = o[55 + 4 * i] = o[56 + 4 * i] = static_cast<char>(i * 255 / (couleurs - 1));
    // The mask applies after the modulo; at 8 bits it keeps the pixel indices within 0 to 3.
    for (std::size_t i = 54 + 4 * couleurs; i < o.size(); ++i) o[i] = static_cast<char>(i * 37 % 251 & (bits == 8 ? 3 : 0xFF));
    return o;
}

// Stands in for an image file: it drops the pixels and counts the rows, in whichever direction it
// is told to ask for.
class Compteur : public Ecrivain_image {
public:
    explicit Compteur(bool montant) : montant_(montant) {}
    bool de_bas_en_haut() const override { return montant_; }
    void ligne(const std::uint8_t*) override { ++lignes; }
    void finir() override {}
    std::int64_t lignes = 0;

private:
    bool montant_;
};

}  // namespace

std::vector<std::string> fuzz::graines()
{
    const std::string texte = "intro\n<PT0001>\nab ba\nc<BOITE>\nb<FIN>\n<PT2>\n<PT3>\n\xc3\xa9<40><W><41>a<W>b<FIN>\n";
    // The second byte is the font's share of the bytes, in 256ths; it stays below 256 as long as
    // the text is not empty.
    const auto graine = [](char options, const std::string& police, const std::string& t) {
        const std::size_t n = police.size() + t.size();
        std::string g{options, static_cast<char>((police.size() * 256 + 255) / n)};
        return g + police + t;
    };
    // The last font is cut to 40 bytes, so it ends inside its own header.
    return {graine(0, bmp(48, 8, 1), texte), graine(1, bmp(32, -16, 4), texte), graine(2, bmp(64, 8, 8), texte),
            graine(3, bmp(16, 16, 1).substr(0, 40), texte)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    if (n < 1) return 0;
    static Table_ext_ins table;
    static Table_format format;
    // Both tables are loaded on the first call and reused by later ones, so a run must not alter
    // them.
    static const bool pret = [] {
        Output_buffer m;
        table.charger("40= \n41=a\n42=b\n43=c\n80=ab\n4142=ca\n$F0=<W>,1\n", Table_ext_ins::deux_sens, m);
        return format.charger_texte(" =3\n\\n=LINEBREAK\n<BOITE>\\n=NEW_DEFAUT\n<FIN>\\n=FIN\na=4\nb=9\n<W>=0\n", m);
    }();
    if (!pret) std::abort();
    Options_boites o;
    o.largeur = 20;
    o.lignes = 2;
    o.echelle = 1;
    // One byte sets three options: 0x4A gives glyphs 3 wide and 2 high, with interligne 1.
    o.largeur_glyphe = 1 + (d[0] & 7);
    o.hauteur_glyphe = 1 + (d[0] >> 3 & 7);
    o.premier = 0x40;
    o.interligne = d[0] >> 6;
    std::string police, texte;
    fuzz::couper(d + 1, n - 1, police, texte);
    Police p;
    try {
        p.lire(reinterpret_cast<const std::uint8_t*>(police.data()), police.size(), "police.bmp");
    } catch (const error&) {
        return 0;
    }
    // A font that was accepted must have a size, a palette, and no pixel that points past that
    // palette.
    if (p.palette().empty() || p.largeur() < 1 || p.hauteur() < 1) std::abort();
    for (std::int32_t y = 0; y < p.hauteur(); ++y)
        for (std::int32_t x = 0; x < p.largeur(); ++x)
            if (p.pixel(x, y) >= p.palette().size()) std::abort();
    // Held by pointer because it is built inside the try but used after it.
    std::unique_ptr<Glyphes> g;
    try {
        g = std::make_unique<Glyphes>(p, o.largeur_glyphe, o.hauteur_glyphe, "police.bmp");
    } catch (const error&) {
        return 0;
    }
    const Dessin dessin = disposer(texte.data(), texte.size(), table, format, *g, o);
    // One listing line per string, overflow and missing character.
    const std::int64_t lignes = std::count(dessin.liste.begin(), dessin.liste.end(), '\n');
    if (lignes != static_cast<std::int64_t>(dessin.rangees.size()) + dessin.depassements + dessin.absents) std::abort();
    // A box may outgrow the requested size but never fall below it, and its traces, from debut up
    // to but not including fin, must exist.
    for (const Dessin::Boite& b : dessin.boites)
        if (b.largeur < o.largeur || b.hauteur < o.lignes || b.debut > b.fin || b.fin > dessin.traces.size()) std::abort();
    std::int64_t largeur, hauteur;
    taille_image(dessin, largeur, hauteur);
    // Pictures above 4194304 pixels are laid out but not painted, to keep runs short; 2048 by 2048
    // still passes.
    if (largeur * hauteur > (std::int64_t{1} << 22)) return 0;
    // Each direction gets a fresh counter, and both must receive exactly the announced number of
    // rows.
    for (const bool montant : {true, false}) {
        Compteur c(montant);
        peindre(dessin, *g, p, o, c);
        if (c.lignes != hauteur) std::abort();
    }
    return 0;
}
