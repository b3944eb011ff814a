#include "format/boites.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "data/error.hpp"
#include "data/fichier.hpp"
#include "data/remplacement.hpp"
#include "tables/texte.hpp"

namespace {

constexpr std::int64_t ecart = 4;  // pixels between boxes and between rows

// The length of the character at p[0..n): one well-formed UTF-8 sequence
// (not overlong, not a surrogate), else one byte.
std::size_t longueur_caractere(const unsigned char* p, std::size_t n)
{
    std::size_t l = 1;
    unsigned char bas = 0x80, haut = 0xBF;  // the bounds of the second byte
    if (p[0] >= 0xC2 && p[0] <= 0xDF) {
        l = 2;
    } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
        l = 3;
        if (p[0] == 0xE0) bas = 0xA0;
        if (p[0] == 0xED) haut = 0x9F;
    } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
        l = 4;
        if (p[0] == 0xF0) bas = 0x90;
        if (p[0] == 0xF4) haut = 0x8F;
    }
    if (l == 1 || l > n || p[1] < bas || p[1] > haut) return 1;
    for (std::size_t i = 2; i < l; ++i)
        if ((p[i] & 0xC0) != 0x80) return 1;
    return l;
}

// The code as an unsigned big-endian number; false when it does not fit.
bool valeur_code(const Octets& code, std::uint64_t& v)
{
    v = 0;
    for (std::size_t i = 0; i < code.taille(); ++i) {
        if (v > (~std::uint64_t{0} >> 8)) return false;
        v = v << 8 | code.octet(i);
    }
    return true;
}

bool balise_octet_en(const unsigned char* t, std::size_t n)
{
    const auto hexa = [](unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    return n >= 4 && t[0] == '<' && hexa(t[1]) && hexa(t[2]) && t[3] == '>';
}

// Keys found by the longest match at a place of a text. The keys of a
// table mostly begin with a byte that begins no longer key: the length of
// the longest key of each first byte bounds the lengths tried, and one-byte
// keys are read from an array. The keys are views into their table.
class Plus_long {
public:
    // v is nonzero.
    void ajouter(std::string_view cle, std::uint32_t v)
    {
        const unsigned char c = static_cast<unsigned char>(cle[0]);
        if (cle.size() == 1) seul_[c] = v;
        else cles_[cle] = v;
        longueur_[c] = std::max(longueur_[c], cle.size());
    }

    // The value of the longest key that t[0..n) begins with (n > 0), its
    // length in k; 0 when none does.
    std::uint32_t chercher(const unsigned char* t, std::size_t n, std::size_t& k) const
    {
        for (std::size_t l = std::min(longueur_[t[0]], n); l > 1; --l) {
            const auto i = cles_.find(std::string_view(reinterpret_cast<const char*>(t), l));
            if (i != cles_.end()) {
                k = l;
                return i->second;
            }
        }
        k = seul_[t[0]] != 0;
        return seul_[t[0]];
    }

private:
    std::uint32_t seul_[256] = {};
    std::size_t longueur_[256] = {};
    std::unordered_map<std::string_view, std::uint32_t> cles_;
};

// One walk over a text, string by string.
class Disposition {
public:
    Disposition(const Table_ext_ins& table, const Table_format& format, const Glyphes& glyphes,
                const Options_boites& o)
        : table_(table), format_(format), o_(o), interligne_(o.interligne > 0 ? o.interligne : glyphes.hauteur()),
          largeur_glyphe_(glyphes.largeur())
    {
        // The formatter's tags: its control entries and the characters it
        // gives no width.
        types_.push_back(ERREUR);  // 0 is no entry in the tree
        for (const auto& [cle, e] : format.entrees()) {
            const bool balise = e.type == LINEBREAK || e.type == NEW || e.type == NEW_DEFAUT || e.type == FIN ||
                                e.type == CENTRER || (e.type == LARGEUR && e.valeur == 0);
            if (!balise || cle.empty()) continue;
            balises_.ajouter(cle, static_cast<std::uint32_t>(types_.size()));
            types_.push_back(e.type);
        }
        // The entries of the character table whose code is a glyph of the font.
        const std::uint64_t premier = o.premier;
        const std::uint64_t dernier =
            o.dernier_donne ? o.dernier : premier + static_cast<std::uint64_t>(glyphes.nombre()) - 1;
        entrees_.push_back({});
        for (const auto& [texte, code] : table.insertion()) {
            if (table.parametres(code) > 0) liees_ = true;  // a control code with parameters
            std::uint64_t v;
            if (texte.empty() || !valeur_code(code, v) || v < premier || v > dernier || glyphes.nombre() == 0 ||
                v - premier >= glyphes.nombre())
                continue;
            entrees_.push_back({static_cast<std::int32_t>(v - premier), avance(texte)});
            glyphes_.ajouter(texte, static_cast<std::uint32_t>(entrees_.size() - 1));
        }
    }

    Dessin executer(const char* texte, std::size_t n)
    {
        const unsigned char* t = reinterpret_cast<const unsigned char*>(texte);
        std::size_t p = 0;
        while (p < n) {
            if (!dans_chaine_) {
                // Outside a string only a marker counts.
                const void* suite = std::memchr(t + p, '<', n - p);
                if (!suite) break;
                p = static_cast<std::size_t>(static_cast<const unsigned char*>(suite) - t);
                std::int32_t numero;
                const std::size_t m = longueur_marque(texte + p, n - p, numero);
                if (m == 0) {
                    ++p;
                    continue;
                }
                commencer(numero);
                p += m;
                continue;
            }
            p += pas(t + p, n - p);
        }
        if (dans_chaine_) finir_chaine();
        return std::move(d_);
    }

private:
    struct Entree_glyphe {
        std::int32_t glyphe = 0;
        std::int64_t avance = 0;
    };

    // The pen's move for a character: its width in the formatter's table,
    // else the glyph's.
    std::int64_t avance(std::string_view caractere) const
    {
        const std::optional<Entree> e = format_.chercher(caractere);
        if (e && (e->type == LARGEUR || e->type == ESPACE)) return e->valeur;
        return largeur_glyphe_;
    }

    // The item at t[0..n) within a string; its length.
    std::size_t pas(const unsigned char* t, std::size_t n)
    {
        std::int32_t numero;
        if (t[0] == '<') {
            const std::size_t m = longueur_marque(reinterpret_cast<const char*>(t), n, numero);
            if (m != 0) {
                if (vide_)
                    numeros_.push_back(numero);  // two pointers to one text
                else {
                    finir_chaine();
                    commencer(numero);
                }
                return m;
            }
        }
        vide_ = false;
        std::size_t k = 0;
        if (liees_) {
            // A control code's label, drawn as any text, then the tags of
            // its parameters, which draw nothing.
            const Octets* code = table_.code_du_plus_long_texte(reinterpret_cast<const char*>(t), n, k);
            const int parametres = code ? table_.parametres(*code) : -1;
            if (parametres > 0) {
                const std::size_t etiquette = k;
                for (std::size_t i = 0; i < etiquette && dans_chaine_;) i += element(t + i, etiquette - i);
                for (int i = 0; i < parametres && balise_octet_en(t + k, n - k); ++i) k += 4;
                return k;
            }
        }
        return element(t, n);
    }

    // A tag, a glyph or a missing character at t[0..n); its length.
    std::size_t element(const unsigned char* t, std::size_t n)
    {
        std::size_t k = 0;
        const std::uint32_t balise = balises_.chercher(t, n, k);
        if (balise != 0) {
            switch (types_[balise]) {
            case LINEBREAK: finir_ligne(); break;
            case NEW:
            case NEW_DEFAUT:
                finir_boite();
                ouvrir_boite();
                break;
            case FIN: finir_chaine(); break;
            default: break;  // drawn as nothing
            }
            return k;
        }
        const std::uint32_t g = glyphes_.chercher(t, n, k);
        if (g != 0) {
            const Entree_glyphe& e = entrees_[g];
            tracer(e.glyphe);
            x_ += e.avance;
            return k;
        }
        // Nothing matches: the whole character is missing from the font.
        k = longueur_caractere(t, n);
        const std::string_view c(reinterpret_cast<const char*>(t), k);
        tracer(-1);
        ajouter_note("ligne " + std::to_string(ligne_ + 1) + " : caractère \"" + coder_sauts(c) +
                     "\" absent de la police");
        ++absents_;
        x_ += avance(c);
        return k;
    }

    void commencer(std::int32_t numero)
    {
        dans_chaine_ = true;
        vide_ = true;
        numeros_.assign(1, numero);
        notes_.clear();
        absents_ = depassements_ = 0;
        premiere_boite_ = d_.boites.size();
        premiere_trace_ = d_.traces.size();
        ouvrir_boite();
    }

    void ouvrir_boite()
    {
        debut_boite_ = d_.traces.size();
        x_ = 0;
        x_max_ = 0;
        ligne_ = 0;
        derniere_pleine_ = -1;
    }

    void tracer(std::int32_t glyphe)
    {
        d_.traces.push_back({x_, ligne_ * interligne_, glyphe});
        derniere_pleine_ = ligne_;
    }

    // A note of the current box: the listing gives it after "PTn boîte b ".
    void ajouter_note(std::string texte)
    {
        notes_.push_back("boîte " + std::to_string(d_.boites.size() - premiere_boite_ + 1) + " " + texte);
    }

    void finir_ligne()
    {
        if (x_ > o_.largeur) {
            ajouter_note("ligne " + std::to_string(ligne_ + 1) + " : " + std::to_string(x_) + " pixels pour " +
                         std::to_string(o_.largeur));
            ++depassements_;
        }
        x_max_ = std::max(x_max_, x_);
        x_ = 0;
        ++ligne_;
    }

    void finir_boite()
    {
        finir_ligne();
        // A line break that nothing follows makes no line.
        const std::int64_t lignes = derniere_pleine_ + 1;
        if (lignes > o_.lignes) {
            ajouter_note(": " + std::to_string(lignes) + " lignes pour " + std::to_string(o_.lignes));
            ++depassements_;
        }
        d_.boites.push_back({std::max<std::int64_t>(o_.largeur, x_max_),
                             std::max<std::int64_t>(o_.lignes, lignes) * interligne_, debut_boite_,
                             d_.traces.size()});
    }

    void finir_chaine()
    {
        finir_boite();
        dans_chaine_ = false;
        Dessin::Rangee r{0, premiere_boite_, d_.boites.size(), 0, 0};
        for (std::size_t b = r.debut; b < r.fin; ++b) {
            r.largeur += d_.boites[b].largeur + (b != r.debut ? ecart : 0);
            r.hauteur = std::max(r.hauteur, d_.boites[b].hauteur);
        }
        bool gardee = false;
        for (const std::int32_t numero : numeros_) {
            if (numero < o_.de || numero > o_.a) continue;
            gardee = true;
            r.numero = numero;
            d_.rangees.push_back(r);
            const std::string pt = "PT" + std::to_string(numero);
            d_.liste += pt + " : " + std::to_string(r.fin - r.debut) + " boîtes\n";
            for (const std::string& note : notes_) d_.liste += pt + " " + note + "\n";
            d_.nb_boites += static_cast<std::int64_t>(r.fin - r.debut);
            d_.depassements += depassements_;
            d_.absents += absents_;
        }
        if (!gardee) {
            // Not drawn: its boxes need not be kept.
            d_.boites.resize(premiere_boite_);
            d_.traces.resize(premiere_trace_);
        }
    }

    const Table_ext_ins& table_;
    const Table_format& format_;
    const Options_boites& o_;
    const std::int64_t interligne_;
    const std::int64_t largeur_glyphe_;
    Plus_long balises_, glyphes_;
    std::vector<Type_entree> types_;
    std::vector<Entree_glyphe> entrees_;
    bool liees_ = false;  // the table has control codes with parameters

    Dessin d_;
    bool dans_chaine_ = false;
    bool vide_ = false;  // nothing read since the string's marker
    std::vector<std::int32_t> numeros_;
    std::vector<std::string> notes_;
    std::int64_t absents_ = 0, depassements_ = 0;
    std::size_t premiere_boite_ = 0, premiere_trace_ = 0, debut_boite_ = 0;
    std::int64_t x_ = 0, x_max_ = 0, ligne_ = 0, derniere_pleine_ = -1;
};

}  // namespace

Dessin disposer(const char* texte, std::size_t n, const Table_ext_ins& table, const Table_format& format,
                const Glyphes& glyphes, const Options_boites& options)
{
    return Disposition(table, format, glyphes, options).executer(texte, n);
}

void taille_image(const Dessin& d, std::int64_t& largeur, std::int64_t& hauteur)
{
    largeur = 1;
    hauteur = d.rangees.empty() ? 1 : 0;
    for (std::size_t i = 0; i < d.rangees.size(); ++i) {
        largeur = std::max(largeur, d.rangees[i].largeur);
        hauteur += d.rangees[i].hauteur + (i != 0 ? ecart : 0);
    }
}

namespace {

// The colours of a picture: the box is the font's colour 0, the band past
// it a red tint of it, what is drawn there red, the gaps a grey that is no
// colour of the font.
struct Teintes {
    Couleur fond, bande, rouge{255, 0, 0}, gris;

    explicit Teintes(const Police& police)
    {
        fond = police.palette()[0];
        bande = Couleur{static_cast<std::uint8_t>((fond.r + 255) / 2), static_cast<std::uint8_t>(fond.g / 2),
                        static_cast<std::uint8_t>(fond.b / 2)};
        const auto prise = [&](const Couleur& c) {
            if (c == fond || c == bande || c == rouge) return true;
            for (std::size_t v = 0; v < police.palette().size(); ++v)
                if (police.utilise(static_cast<std::uint8_t>(v)) && police.palette()[v] == c) return true;
            return false;
        };
        const std::uint8_t niveaux[] = {128, 96, 160, 64, 192, 112, 144, 80, 176, 48, 208};
        gris = Couleur{128, 128, 128};
        for (const std::uint8_t n : niveaux)
            if (!prise(Couleur{n, n, n})) {
                gris = Couleur{n, n, n};
                break;
            }
    }
};

// One row of the picture at scale 1: its boxes on grey.
class Bande {
public:
    Bande(std::int64_t largeur, const Teintes& t) : largeur_(largeur), t_(t) {}

    void peindre(const Dessin& d, const Dessin::Rangee& r, const Glyphes& g, const Police& police,
                 const Options_boites& o)
    {
        hauteur_ = r.hauteur;
        pixels_.resize(static_cast<std::size_t>(largeur_ * hauteur_) * 3);
        remplir(0, 0, largeur_, hauteur_, t_.gris);
        const std::int64_t boite_h = std::int64_t{o.lignes} * (o.interligne > 0 ? o.interligne : g.hauteur());
        std::int64_t x0 = 0;
        for (std::size_t b = r.debut; b < r.fin; ++b) {
            const Dessin::Boite& boite = d.boites[b];
            remplir(x0, 0, boite.largeur, boite.hauteur, t_.bande);
            remplir(x0, 0, std::min<std::int64_t>(o.largeur, boite.largeur), std::min(boite_h, boite.hauteur),
                    t_.fond);
            for (std::size_t i = boite.debut; i < boite.fin; ++i)
                tracer(d.traces[i], x0, boite, boite_h, g, police, o);
            x0 += boite.largeur + ecart;
        }
    }

    std::int64_t hauteur() const { return hauteur_; }
    const std::uint8_t* ligne(std::int64_t y) const { return pixels_.data() + static_cast<std::size_t>(y * largeur_) * 3; }

private:
    void poser(std::int64_t x, std::int64_t y, const Couleur& c)
    {
        std::uint8_t* p = pixels_.data() + static_cast<std::size_t>(y * largeur_ + x) * 3;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }

    // The first row of the area pixel by pixel, the others copied from it.
    void remplir(std::int64_t x, std::int64_t y, std::int64_t l, std::int64_t h, const Couleur& c)
    {
        if (l <= 0 || h <= 0) return;
        for (std::int64_t i = x; i < x + l; ++i) poser(i, y, c);
        const std::uint8_t* premiere = ligne(y) + x * 3;
        for (std::int64_t j = y + 1; j < y + h; ++j)
            std::memcpy(pixels_.data() + static_cast<std::size_t>(j * largeur_ + x) * 3, premiere,
                        static_cast<std::size_t>(l) * 3);
    }

    // A glyph, or a missing character's frame, clipped to its box; what
    // lies past the box's own size is red.
    void tracer(const Dessin::Trace& t, std::int64_t x0, const Dessin::Boite& boite, std::int64_t boite_h,
                const Glyphes& g, const Police& police, const Options_boites& o)
    {
        const std::int64_t gl = g.largeur(), gh = g.hauteur();
        const std::int64_t xa = std::max<std::int64_t>(t.x, 0), xb = std::min(t.x + gl, boite.largeur);
        const std::int64_t ya = std::max<std::int64_t>(t.y, 0), yb = std::min(t.y + gh, boite.hauteur);
        if (xa >= xb || ya >= yb) return;
        const std::uint8_t* v = t.glyphe >= 0 ? g.glyphe(static_cast<std::size_t>(t.glyphe)) : nullptr;
        const std::vector<Couleur>& palette = police.palette();
        for (std::int64_t y = ya; y < yb; ++y) {
            const std::int64_t gy = y - t.y;
            for (std::int64_t x = xa; x < xb; ++x) {
                const std::int64_t gx = x - t.x;
                const bool dehors = x >= o.largeur || y >= boite_h;
                if (v) {
                    const std::uint8_t valeur = v[gy * gl + gx];
                    if (valeur != 0) poser(x0 + x, y, dehors ? t_.rouge : palette[valeur]);
                } else if (gx == 0 || gy == 0 || gx == gl - 1 || gy == gh - 1) {
                    poser(x0 + x, y, t_.rouge);
                }
            }
        }
    }

    const std::int64_t largeur_;
    const Teintes& t_;
    std::int64_t hauteur_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Sends the rows of scale 1 to the writer, each pixel made a square.
class Agrandi {
public:
    Agrandi(std::int64_t largeur, std::int32_t echelle, Ecrivain_image& e)
        : largeur_(largeur), echelle_(echelle), e_(e),
          ligne_(echelle > 1 ? static_cast<std::size_t>(largeur * echelle) * 3 : 0)
    {
    }

    void envoyer(const std::uint8_t* rgb)
    {
        const std::uint8_t* rangee = rgb;
        if (echelle_ > 1) {
            std::uint8_t* o = ligne_.data();
            for (std::int64_t x = 0; x < largeur_; ++x, rgb += 3)
                for (std::int32_t k = 0; k < echelle_; ++k, o += 3) std::memcpy(o, rgb, 3);
            rangee = ligne_.data();
        }
        for (std::int32_t k = 0; k < echelle_; ++k) e_.ligne(rangee);
    }

private:
    const std::int64_t largeur_;
    const std::int32_t echelle_;
    Ecrivain_image& e_;
    std::vector<std::uint8_t> ligne_;
};

}  // namespace

void peindre(const Dessin& d, const Glyphes& glyphes, const Police& police, const Options_boites& o,
             Ecrivain_image& ecrivain)
{
    std::int64_t largeur, hauteur;
    taille_image(d, largeur, hauteur);
    const Teintes teintes(police);
    std::vector<std::uint8_t> gris(static_cast<std::size_t>(largeur) * 3);
    for (std::size_t i = 0; i < gris.size(); i += 3) std::memcpy(&gris[i], &teintes.gris, 3);
    Agrandi agrandi(largeur, o.echelle, ecrivain);
    if (d.rangees.empty()) {
        agrandi.envoyer(gris.data());
        return;
    }
    Bande bande(largeur, teintes);
    const bool montant = ecrivain.de_bas_en_haut();
    const std::size_t n = d.rangees.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Dessin::Rangee& r = d.rangees[montant ? n - 1 - k : k];
        if (k != 0)
            for (std::int64_t i = 0; i < ecart; ++i) agrandi.envoyer(gris.data());
        bande.peindre(d, r, glyphes, police, o);
        for (std::int64_t y = 0; y < bande.hauteur(); ++y) agrandi.envoyer(bande.ligne(montant ? bande.hauteur() - 1 - y : y));
    }
}

namespace {

bool nom_bmp(const std::string& nom)
{
    if (nom.size() < 4) return false;
    std::string fin = nom.substr(nom.size() - 4);
    for (char& c : fin) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return fin == ".bmp";
}

}  // namespace

bool dessiner_boites(const char* texte, const Table_ext_ins* table, const char* chemin_table,
                     const char* table_format, const char* police, const char* image, const Options_boites& o,
                     Output& messages)
{
    messages << "Dessin des boîtes du fichier '" << texte << "'...\n";
    try {
        const std::string source = Fichier(texte, "rb").load_text();
        Table_ext_ins chargee;
        if (!table) {
            chargee.ouvrir(chemin_table, Table_ext_ins::insertion_seule, messages);
            table = &chargee;
        }
        Table_format format;
        if (!format.charger(table_format, messages)) return false;
        Police p;
        p.charger(police);
        const Glyphes glyphes(p, o.largeur_glyphe, o.hauteur_glyphe, police);
        const Dessin d = disposer(source.data(), source.size(), *table, format, glyphes, o);

        std::int64_t largeur, hauteur;
        taille_image(d, largeur, hauteur);
        if (largeur > cote_image_max / o.echelle || hauteur > cote_image_max / o.echelle ||
            !image_possible(largeur * o.echelle, hauteur * o.echelle))
            throw error("L'image \"" + std::string(image) + "\" serait trop grande (" +
                        std::to_string(largeur * o.echelle) + " x " + std::to_string(hauteur * o.echelle) +
                        " pixels)");
        const std::string liste = std::string(image) + ".txt";
        // Both files take their places only once both are written.
        Remplacement fichier_image(image, "wb");
        Remplacement fichier_liste(liste.c_str(), "wb");
        const std::int32_t l = static_cast<std::int32_t>(largeur * o.echelle);
        const std::int32_t h = static_cast<std::int32_t>(hauteur * o.echelle);
        std::unique_ptr<Ecrivain_image> ecrivain =
            nom_bmp(image) ? ecrivain_bmp(fichier_image, l, h) : ecrivain_png(fichier_image, l, h);
        peindre(d, glyphes, p, o, *ecrivain);
        ecrivain->finir();
        ecrivain.reset();
        fichier_liste.ecrire(d.liste.data(), d.liste.size());
        fichier_image.valider();
        fichier_liste.valider();
        messages << "Dessin terminé : " << std::to_string(d.nb_boites) << " boîtes, "
                 << std::to_string(d.depassements) << " dépassements, " << std::to_string(d.absents)
                 << " caractères absents !\n\n";
        return true;
    } catch (const error& e) {
        messages << e << "\n";
    } catch (const std::bad_alloc&) {
        // A picture of gigabytes: the files stay as they were.
        messages << "Mémoire insuffisante pour dessiner l'image \"" << image << "\"\n";
    }
    return false;
}
