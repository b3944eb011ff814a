#include "format/boites.hpp"

#include <gtest/gtest.h>

#include <png.h>

#include <map>
#include <string>
#include <vector>

#include "data/error.hpp"
#include "format/police.hpp"
#include "tests/support.hpp"

namespace {

using Rgb = Couleur;
using Image = std::vector<std::string>;  // rows of legend letters

// ---- Fonts, written by hand ----

// An indexed BMP of the glyph rows (one string per pixel row, each
// character the digit of the pixel's value), bits per pixel 1, 4 or 8,
// stored bottom-up unless haut_en_bas, with the palette given (the
// colours-used field set to its size unless 0 is asked).
std::string bmp_indexe(const std::vector<std::string>& rangs, int bits, const std::vector<Rgb>& palette,
                       bool haut_en_bas = false, bool compter = true)
{
    const std::size_t largeur = rangs[0].size(), hauteur = rangs.size();
    const std::size_t pas = (largeur * bits + 31) / 32 * 4;
    std::string o(54 + 4 * palette.size() + pas * hauteur, '\0');
    auto p32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) o[at + i] = static_cast<char>(v >> (8 * i));
    };
    o[0] = 'B';
    o[1] = 'M';
    p32(2, static_cast<std::uint32_t>(o.size()));
    p32(10, static_cast<std::uint32_t>(54 + 4 * palette.size()));
    p32(14, 40);
    p32(18, static_cast<std::uint32_t>(largeur));
    p32(22, haut_en_bas ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(hauteur))
                        : static_cast<std::uint32_t>(hauteur));
    o[26] = 1;
    o[28] = static_cast<char>(bits);
    p32(46, compter ? static_cast<std::uint32_t>(palette.size()) : 0);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        o[54 + 4 * i] = static_cast<char>(palette[i].b);
        o[55 + 4 * i] = static_cast<char>(palette[i].g);
        o[56 + 4 * i] = static_cast<char>(palette[i].r);
    }
    const std::size_t pixels = 54 + 4 * palette.size();
    for (std::size_t y = 0; y < hauteur; ++y) {
        const std::size_t ligne = pixels + (haut_en_bas ? y : hauteur - 1 - y) * pas;
        for (std::size_t x = 0; x < largeur; ++x) {
            const char c = rangs[y][x];
            const unsigned v = c >= 'a' ? static_cast<unsigned>(c - 'a' + 10) : static_cast<unsigned>(c - '0');
            const std::size_t bit = x * bits;
            o[ligne + bit / 8] = static_cast<char>(static_cast<unsigned char>(o[ligne + bit / 8]) |
                                                   (v << (8 - bits - bit % 8)));
        }
    }
    return o;
}

// The same bitmap with the old 12-byte information header (16-bit sizes,
// colours of three bytes), which some image tools still write.
std::string bmp_ancien(const std::string& bmp)
{
    const auto u16 = [&](std::size_t at) { return static_cast<unsigned char>(bmp[at]) | static_cast<unsigned char>(bmp[at + 1]) << 8; };
    const std::size_t pixels = static_cast<std::size_t>(u16(10));
    const std::size_t couleurs = (pixels - 54) / 4;
    std::string o = bmp.substr(0, 14);
    o[10] = static_cast<char>(26 + 3 * couleurs);
    o[11] = 0;
    o += std::string{12, 0, 0, 0, bmp[18], bmp[19], bmp[22], bmp[23], 1, 0, bmp[28], 0};
    for (std::size_t i = 0; i < couleurs; ++i) o += bmp.substr(54 + 4 * i, 3);
    return o + bmp.substr(pixels);
}

const Rgb noir{0, 0, 0}, blanc{255, 255, 255};

// Four glyphs of 3 x 3 in one row: the space (code 40), A, B and C.
//   A: #..  B: ###  C: #..
//      .##     ...     #..
//      #..     ###     #..
const std::vector<std::string> quatre = {
    "000" "100" "111" "100",
    "000" "011" "000" "100",
    "000" "100" "111" "100",
};

// 40 is the space, 41 to 43 are A to C; 80 is a pair of letters outside
// the font, 4142 a two-byte code outside it too.
const std::string table_car = "40= \n41=A\n42=B\n43=C\n80=AB\n4142=CA\n";
// A 2 wide (narrower than its glyph), B 4, the space 1; C is not listed
// (its glyph's width, 3); [W] is a tag of width 0.
const std::string table_fmt = " =1\n\\n=LINEBREAK\n[N]\\n=NEW_DEFAUT\n[F]=FIN\nA=2\nB=4\n[W]=0\n";

// ---- Pictures, decoded ----

struct Decodee {
    std::int64_t largeur = 0, hauteur = 0;
    std::vector<Rgb> pixels;
};

Decodee lire_bmp24(const std::string& f)
{
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(f[at + i]);
        return v;
    };
    Decodee d;
    EXPECT_GE(f.size(), 54u);
    if (f.size() < 54) return d;
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(u32(28) & 0xFFFF, 24u);
    EXPECT_EQ(u32(2), f.size());
    d.largeur = static_cast<std::int32_t>(u32(18));
    d.hauteur = static_cast<std::int32_t>(u32(22));
    const std::size_t pas = (static_cast<std::size_t>(d.largeur) * 3 + 3) / 4 * 4;
    EXPECT_EQ(f.size(), u32(10) + pas * static_cast<std::size_t>(d.hauteur));
    for (std::int64_t y = 0; y < d.hauteur; ++y)
        for (std::int64_t x = 0; x < d.largeur; ++x) {
            const std::size_t at = u32(10) + static_cast<std::size_t>(d.hauteur - 1 - y) * pas + static_cast<std::size_t>(x) * 3;
            d.pixels.push_back(Rgb{static_cast<std::uint8_t>(f[at + 2]), static_cast<std::uint8_t>(f[at + 1]),
                                   static_cast<std::uint8_t>(f[at])});
        }
    return d;
}

Decodee lire_png(const std::string& chemin)
{
    Decodee d;
    // 8 bits a channel, RGB, not interlaced.
    const std::string f = lire(chemin);
    EXPECT_EQ(f.substr(12, 4), "IHDR");
    EXPECT_EQ(f.substr(24, 5), std::string("\x08\x02\x00\x00\x00", 5));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, chemin.c_str())) {
        ADD_FAILURE() << "not a PNG: " << chemin;
        return d;
    }
    EXPECT_EQ(image.format, PNG_FORMAT_RGB);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> octets(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, octets.data(), 0, nullptr));
    d.largeur = image.width;
    d.hauteur = image.height;
    for (std::size_t i = 0; i + 2 < octets.size(); i += 3) d.pixels.push_back(Rgb{octets[i], octets[i + 1], octets[i + 2]});
    return d;
}

// The picture as legend letters, '?' for a colour the legend lacks.
Image en_lettres(const Decodee& d, const std::map<char, Rgb>& legende)
{
    Image r;
    for (std::int64_t y = 0; y < d.hauteur; ++y) {
        std::string ligne;
        for (std::int64_t x = 0; x < d.largeur; ++x) {
            char c = '?';
            for (const auto& [lettre, rgb] : legende)
                if (rgb == d.pixels[static_cast<std::size_t>(y * d.largeur + x)]) c = lettre;
            ligne += c;
        }
        r.push_back(ligne);
    }
    return r;
}

// Each letter made a square of side s.
Image agrandir(const Image& i, int s)
{
    Image r;
    for (const std::string& ligne : i) {
        std::string l;
        for (char c : ligne) l.append(static_cast<std::size_t>(s), c);
        for (int k = 0; k < s; ++k) r.push_back(l);
    }
    return r;
}

// Box colour 0 of the font ('.'), its colour 1 ('#'), the band past a box
// ('t', red over black), what is drawn there and the missing frames
// ('r'), the gaps ('g').
const std::map<char, Rgb> legende = {
    {'.', noir}, {'#', blanc}, {'t', {127, 0, 0}}, {'r', {255, 0, 0}}, {'g', {128, 128, 128}}};

struct Lancer {
    std::string messages, liste;
    Decodee image;
    bool ok = false;
};

// Draws the text with the four-glyph font (glyph 0 the code premier) into nom.
Lancer dessiner(const std::string& texte, Options_boites o, const std::string& nom = "boites.bmp",
                const std::string& police = bmp_indexe(quatre, 1, {noir, blanc}),
                const std::string& table = table_car, std::uint32_t premier = 0x40)
{
    ecrire(chemin_test("texte.txt"), texte);
    ecrire(chemin_test("jeu.tbl"), table);
    ecrire(chemin_test("jeu.fmt"), table_fmt);
    ecrire(chemin_test("police.bmp"), police);
    o.largeur_glyphe = o.hauteur_glyphe = 3;
    o.premier = premier;
    Output_buffer m;
    Lancer l;
    const std::string image = chemin_test(nom);
    l.ok = dessiner_boites(chemin_test("texte.txt").c_str(), nullptr, chemin_test("jeu.tbl").c_str(),
                           chemin_test("jeu.fmt").c_str(), chemin_test("police.bmp").c_str(), image.c_str(), o, m);
    l.messages = texte_de(m);
    l.liste = lire(image + ".txt");
    if (l.ok) l.image = nom.size() > 4 && nom.substr(nom.size() - 4) == ".bmp" ? lire_bmp24(lire(image)) : lire_png(image);
    return l;
}

Options_boites boite(std::int32_t largeur, std::int32_t lignes)
{
    Options_boites o;
    o.largeur = largeur;
    o.lignes = lignes;
    o.echelle = 1;
    return o;
}

TEST(DessinerBoites, PicturesPixelByPixel)
{
    struct Cas {
        const char* quoi;
        std::string texte;
        Options_boites options;
        Image attendue;
        std::string liste;
    } cas[] = {
        // A's advance of 2 puts B over its last column: B's pixels of value
        // 0 leave A's pixel there. The line is 6 wide, the box's width.
        {"fits exactly", "<PT1>\nAB[F]", boite(6, 1),
         {"#.###.",
          ".##...",
          "#.###."},
         "PT1 : 1 boîtes\n"},
        // B and A make 6 for a box of 5: the sixth column is the band.
        {"one pixel too wide", "<PT0001>\nBA[F]", boite(5, 1),
         {"###.#t",
          ".....r",
          "###.#t"},
         "PT1 : 1 boîtes\nPT1 boîte 1 ligne 1 : 6 pixels pour 5\n"},
        {"one line too many", "<PT2>\nA\nB[F]", boite(5, 1),
         {"#....",
          ".##..",
          "#....",
          "rrrtt",
          "ttttt",
          "rrrtt"},
         "PT2 : 1 boîtes\nPT2 boîte 1 : 2 lignes pour 1\n"},
        // The pair and the two-byte code lie outside the font: their
        // letters are drawn. é is missing: a red frame of a glyph, the
        // glyph's width on.
        {"dictionary entries and a missing character", "<PT3>\n\xc3\xa9" "AB\nCA[F]", boite(9, 2),
         {"rrr#.###.",
          "r.r.##...",
          "rrr#.###.",
          "#..#.....",
          "#...##...",
          "#..#....."},
         "PT3 : 1 boîtes\nPT3 boîte 1 ligne 1 : caractère \"é\" absent de la police\n"},
        // Boxes left to right, strings top to bottom, 4 pixels of grey
        // between; tags of width 0 and text outside the strings draw nothing.
        {"layout", "intro A\n<PT1>\nA[N]\nB[W][F]\nB B\n<PT2>\nC[F]", boite(4, 1),
         {"#...gggg###.",
          ".##.gggg....",
          "#...gggg###.",
          "gggggggggggg",
          "gggggggggggg",
          "gggggggggggg",
          "gggggggggggg",
          "#...gggggggg",
          "#...gggggggg",
          "#...gggggggg"},
         "PT1 : 2 boîtes\nPT2 : 1 boîtes\n"},
        // Two markers in a row: two pointers to one text, drawn for each.
        {"two pointers to one text", "<PT7>\n<PT8>\nB[F]", boite(4, 1),
         {"###.",
          "....",
          "###.",
          "gggg",
          "gggg",
          "gggg",
          "gggg",
          "###.",
          "....",
          "###."},
         "PT7 : 1 boîtes\nPT8 : 1 boîtes\n"},
    };
    for (Cas& c : cas) {
        for (const char* nom : {"boites.bmp", "boites.png"}) {
            const Lancer l = dessiner(c.texte, c.options, nom);
            ASSERT_TRUE(l.ok) << c.quoi << l.messages;
            EXPECT_EQ(en_lettres(l.image, legende), c.attendue) << c.quoi << " " << nom;
            EXPECT_EQ(l.liste, c.liste) << c.quoi;
        }
    }
}

// The fonts of every form tessil writes, and of forms image editors save,
// give the same picture: values index the palette, 0 is transparent.
TEST(DessinerBoites, FontForms)
{
    const Rgb bleu{0, 0, 170}, jaune{255, 255, 85}, vert{0, 170, 0};
    // A in colour 2, B in colour 1, the rest as the four-glyph font.
    const std::vector<std::string> couleurs = {
        "000" "200" "111" "100",
        "000" "022" "000" "100",
        "000" "200" "111" "100",
    };
    std::vector<Rgb> seize(16, Rgb{9, 9, 9});
    seize[0] = bleu;
    seize[1] = jaune;
    seize[2] = vert;
    std::vector<Rgb> tout(256, Rgb{9, 9, 9});
    tout[0] = bleu;
    tout[1] = jaune;
    tout[2] = vert;
    struct Cas {
        const char* quoi;
        std::string police;
    } cas[] = {
        {"4 bits, 4 colours", bmp_indexe(couleurs, 4, {bleu, jaune, vert, Rgb{1, 2, 3}})},
        {"4 bits, 16 colours", bmp_indexe(couleurs, 4, seize)},
        {"4 bits, colours-used 0", bmp_indexe(couleurs, 4, seize, false, false)},
        {"8 bits, 256 colours", bmp_indexe(couleurs, 8, tout)},
        {"8 bits, top-down", bmp_indexe(couleurs, 8, tout, true)},
        {"4 bits, top-down", bmp_indexe(couleurs, 4, seize, true)},
        {"4 bits, 12-byte header", bmp_ancien(bmp_indexe(couleurs, 4, seize))},
    };
    const std::map<char, Rgb> l = {{'.', bleu}, {'#', jaune}, {'v', vert}, {'g', {128, 128, 128}}};
    for (const Cas& c : cas) {
        const Lancer r = dessiner("<PT1>\nAB[F]", boite(6, 1), "b.bmp", c.police);
        ASSERT_TRUE(r.ok) << c.quoi << r.messages;
        EXPECT_EQ(en_lettres(r.image, l), (Image{"v.###.", ".vv...", "v.###."})) << c.quoi;
    }
    // A one-bit font with its colours the other way round: its box is white.
    const Lancer r = dessiner("<PT1>\nA[F]", boite(3, 1), "b.png", bmp_indexe(quatre, 1, {blanc, noir}, true));
    ASSERT_TRUE(r.ok) << r.messages;
    EXPECT_EQ(en_lettres(r.image, {{'.', noir}, {'#', blanc}}), (Image{".##", "#..", ".##"}));
}

// Every pixel a square of the scale, gaps included; the glyph size, the
// line height and the range of codes as the options give them.
TEST(DessinerBoites, ScaleAndOptions)
{
    Options_boites o = boite(4, 1);
    o.echelle = 3;
    Lancer l = dessiner("<PT1>\nA[N]\nB[F]", o, "b.png");
    ASSERT_TRUE(l.ok) << l.messages;
    EXPECT_EQ(en_lettres(l.image, legende), agrandir({"#...gggg###.", ".##.gggg....", "#...gggg###."}, 3));

    // A line height of 4: a blank row between the lines.
    o = boite(3, 2);
    o.interligne = 4;
    l = dessiner("<PT1>\nA\nC[F]", o);
    ASSERT_TRUE(l.ok) << l.messages;
    EXPECT_EQ(en_lettres(l.image, legende), (Image{"#..", ".##", "#..", "...", "#..", "#..", "#..", "..."}));

    // Only the strings 2 to 3 are drawn and listed.
    o = boite(4, 1);
    o.de = 2;
    o.a = 3;
    l = dessiner("<PT1>\nA[F]<PT2>\nB[F]<PT3>\nC[F]<PT4>\nAA[F]", o);
    ASSERT_TRUE(l.ok) << l.messages;
    EXPECT_EQ(en_lettres(l.image, legende), (Image{"###.", "....", "###.", "gggg", "gggg", "gggg", "gggg", "#...", "#...", "#..."}));
    EXPECT_EQ(l.liste, "PT2 : 1 boîtes\nPT3 : 1 boîtes\n");
    EXPECT_EQ(l.messages, "Dessin des boîtes du fichier '" + chemin_test("texte.txt") +
                              "'...\nDessin terminé : 2 boîtes, 0 dépassements, 0 caractères absents !\n\n");

    // dernier leaves C out of the font; raw-byte tags of glyph codes draw
    // their glyph, others are missing characters.
    // Codes of two bytes, read big-endian: 8140 is glyph 0.
    l = dessiner("<PT1>\nBA[F]", boite(6, 1), "b.bmp", bmp_indexe(quatre, 1, {noir, blanc}),
                 "8140= \n8141=A\n8142=B\n4142=C\n", 0x8140);
    ASSERT_TRUE(l.ok) << l.messages;
    EXPECT_EQ(en_lettres(l.image, legende), (Image{"###.#.", ".....#", "###.#."}));

    o = boite(6, 1);
    o.dernier = 0x42;
    o.dernier_donne = true;
    l = dessiner("<PT1>\nC<42>[F]", o);
    ASSERT_TRUE(l.ok) << l.messages;
    EXPECT_EQ(en_lettres(l.image, legende), (Image{"rrr###", "r.r...", "rrr###"}));
    EXPECT_EQ(l.liste, "PT1 : 1 boîtes\nPT1 boîte 1 ligne 1 : caractère \"C\" absent de la police\n");
}

// The listing names every overflow and missing character of every string,
// in the order of the text (empty lines count when a line follows them, a
// last line break that nothing follows makes no line); the console gives
// the counts.
TEST(DessinerBoites, ListingAndConsole)
{
    const Lancer l = dessiner("<PT0010>\nBB\n\xc3\xa9\n\n\nA[N]\nA\nA\nA\n[F]<PT11>\n\xff[F]<PT12>\n", boite(7, 2));
    ASSERT_TRUE(l.ok) << l.messages;
    EXPECT_EQ(l.liste,
              "PT10 : 2 boîtes\n"
              "PT10 boîte 1 ligne 1 : 8 pixels pour 7\n"
              "PT10 boîte 1 ligne 2 : caractère \"é\" absent de la police\n"
              "PT10 boîte 1 : 5 lignes pour 2\n"
              "PT10 boîte 2 : 3 lignes pour 2\n"
              "PT11 : 1 boîtes\n"
              "PT11 boîte 1 ligne 1 : caractère \"\xff\" absent de la police\n"
              "PT12 : 1 boîtes\n");
    EXPECT_EQ(l.messages, "Dessin des boîtes du fichier '" + chemin_test("texte.txt") +
                              "'...\nDessin terminé : 4 boîtes, 3 dépassements, 2 caractères absents !\n\n");
}

// The tags of a control code's parameters draw nothing, even where their
// byte is a glyph's; a raw-byte tag elsewhere draws its glyph, and a
// parameter that is no tag is text again.
TEST(DessinerBoites, ControlCodeParameters)
{
    const std::string table = table_car + "$F0=[W],1\n";
    struct Cas {
        std::string texte;
        Image attendue;
    } cas[] = {
        {"A[W]<42>B<42>", {"#.###.###", ".##......", "#.###.###"}},
        {"[W]<42><43>", {"#........", "#........", "#........"}},
        {"[W]AB", {"#.###....", ".##......", "#.###...."}},
    };
    for (const Cas& c : cas) {
        const Lancer l = dessiner("<PT1>\n" + c.texte + "[F]", boite(9, 1), "b.bmp", bmp_indexe(quatre, 1, {noir, blanc}), table);
        ASSERT_TRUE(l.ok) << l.messages;
        EXPECT_EQ(en_lettres(l.image, legende), c.attendue) << c.texte;
        EXPECT_EQ(l.liste, "PT1 : 1 boîtes\n") << c.texte;
    }
}

// A missing character is one well-formed UTF-8 sequence, else one byte.
TEST(DessinerBoites, MissingCharacters)
{
    struct Cas {
        std::string texte;
        std::vector<std::string> absents;
    } cas[] = {
        {"\xe2\x82\xac", {"\xe2\x82\xac"}},
        {"\xf0\x9f\x98\x80" "A", {"\xf0\x9f\x98\x80"}},
        {"\xc3" "A", {"\xc3"}},
        {"\xe0\x80\x80", {"\xe0", "\x80", "\x80"}},      // overlong
        {"\xed\xa0\x80", {"\xed", "\xa0", "\x80"}},      // a surrogate
        {"\xf4\x90\x80\x80", {"\xf4", "\x90", "\x80", "\x80"}},  // past U+10FFFF
        {"\xc3\xa9\xc3", {"\xc3\xa9", "\xc3"}},
    };
    for (const Cas& c : cas) {
        Options_boites o = boite(60, 1);
        const Lancer l = dessiner("<PT1>\n" + c.texte + "[F]", o);
        ASSERT_TRUE(l.ok) << l.messages;
        std::string attendu = "PT1 : 1 boîtes\n";
        for (const std::string& a : c.absents) attendu += "PT1 boîte 1 ligne 1 : caractère \"" + a + "\" absent de la police\n";
        EXPECT_EQ(l.liste, attendu) << c.texte;
    }
}

// A file that cannot be read or written: its message, a failure, nothing
// written, the files of an older run as they were.
TEST(DessinerBoites, Failures)
{
    const std::string police = bmp_indexe(quatre, 1, {noir, blanc});
    // Each case names the one file that differs from a run that would work.
    enum Quel { TEXTE, TABLE, FORMAT, POLICE, IMAGE };
    struct Cas {
        const char* quoi;
        Quel quel;
        std::string nom, message;
    } cas[] = {
        {"no text", TEXTE, "absent.txt",
         "fopen_error : Impossible d'ouvrir le fichier \"@absent.txt\"\n"},
        {"no table", TABLE, "absent.tbl",
         "fopen_error : Impossible d'ouvrir le fichier \"@absent.tbl\"\n"},
        {"no formatter's table", FORMAT, "absent.fmt",
         "fopen_error : Impossible d'ouvrir le fichier \"@absent.fmt\"\n"},
        {"unusable formatter's table", FORMAT, "vide.fmt",
         "L'espace n'a pas été défini... Arrêt du programme...\n"},
        {"no font", POLICE, "absente.bmp",
         "fopen_error : Impossible d'ouvrir le fichier \"@absente.bmp\"\n"},
        {"a font that is no bitmap", POLICE, "jeu.tbl",
         "La police \"@jeu.tbl\" n'est pas une image BMP\n"},
        {"a truncated font", POLICE, "courte.bmp",
         "La police \"@courte.bmp\" est tronquée\n"},
        {"a 24-bit font", POLICE, "rgb.bmp",
         "La police \"@rgb.bmp\" a 24 bits par pixel : seules les images de 1, 4 ou 8 bits (indexées) sont lues\n"},
        {"a pixel past the palette", POLICE, "hors.bmp",
         "La police \"@hors.bmp\" a la valeur 2 au pixel 3,0, au-delà des 2 couleurs de sa palette\n"},
        {"a font smaller than a glyph", POLICE, "petite.bmp",
         "La police \"@petite.bmp\" (2 x 3 pixels) ne contient aucun glyphe de 3 x 3 pixels\n"},
        {"a picture that cannot be written", IMAGE, "absent/b.png",
         "fopen_error : Impossible d'ouvrir le fichier \"@absent/b.png\"\n"},
    };
    ecrire(chemin_test("texte.txt"), "<PT1>\nA[F]");
    ecrire(chemin_test("jeu.tbl"), table_car);
    ecrire(chemin_test("jeu.fmt"), table_fmt);
    ecrire(chemin_test("vide.fmt"), "A=1\n");
    ecrire(chemin_test("police.bmp"), police);
    ecrire(chemin_test("courte.bmp"), police.substr(0, police.size() - 1));
    std::string rgb = police;
    rgb[28] = 24;
    ecrire(chemin_test("rgb.bmp"), rgb);
    ecrire(chemin_test("hors.bmp"), bmp_indexe({"000200111100", "000011000100", "000100111100"}, 4, {noir, blanc}));
    ecrire(chemin_test("petite.bmp"), bmp_indexe({"01", "10", "01"}, 1, {noir, blanc}));
    for (const Cas& c : cas) {
        ecrire(chemin_test("b.png"), "ancienne image");
        ecrire(chemin_test("b.png.txt"), "ancienne liste");
        Options_boites o = boite(6, 1);
        o.largeur_glyphe = o.hauteur_glyphe = 3;
        Output_buffer m;
        const auto p = [](const std::string& n) { return chemin_test(n); };
        std::string f[] = {"texte.txt", "jeu.tbl", "jeu.fmt", "police.bmp", "b.png"};
        f[c.quel] = c.nom;
        EXPECT_FALSE(dessiner_boites(p(f[TEXTE]).c_str(), nullptr, p(f[TABLE]).c_str(), p(f[FORMAT]).c_str(),
                                     p(f[POLICE]).c_str(), p(f[IMAGE]).c_str(), o, m))
            << c.quoi;
        std::string attendu = c.message;
        for (std::size_t i; (i = attendu.find('@')) != std::string::npos;) attendu.replace(i, 1, dossier_test());
        EXPECT_EQ(texte_de(m), "Dessin des boîtes du fichier '" + p(f[TEXTE]) + "'...\n" + attendu) << c.quoi;
        EXPECT_EQ(lire(p("b.png")), "ancienne image") << c.quoi;
        EXPECT_EQ(lire(p("b.png.txt")), "ancienne liste") << c.quoi;
    }
    // No temporary file left behind.
    for (const std::string& n : noms_dans(dossier_test())) EXPECT_EQ(n.find(".tavrel-"), std::string::npos) << n;
}

}  // namespace
