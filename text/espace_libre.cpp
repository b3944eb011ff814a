#include "text/espace_libre.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "data/echec.hpp"
#include "data/error.hpp"

namespace {

using Zone = Espace_libre::Zone;

std::int64_t aligner(std::int64_t x, std::int64_t a) { return (x + a - 1) / a * a; }

std::string hexa(std::int64_t v)
{
    char t[32];
    std::snprintf(t, sizeof t, "$%llX", static_cast<unsigned long long>(v));
    return t;
}

// A run of the text, [debut, fin).
struct Bloc {
    std::size_t debut;
    std::size_t fin;
    std::size_t taille() const { return fin - debut; }
};

// The blocks of the text, ascending: without an end code, the runs between
// the consecutive values; with one, each value's string up to the end of the
// first end code at or after it, and strings that overlap joined (a pointer
// into another's string reads that string's bytes).
std::vector<Bloc> decouper(const Buffer& texte, const std::vector<std::uint32_t>& valeurs, const Octets& code)
{
    const std::size_t n = texte.bytes().size();
    std::vector<Bloc> blocs;
    if (code.taille() == 0) {
        for (std::size_t i = 0; i < valeurs.size(); ++i)
            blocs.push_back({valeurs[i], i + 1 < valeurs.size() ? valeurs[i + 1] : n});
        return blocs;
    }
    const std::string_view octets(reinterpret_cast<const char*>(texte.data()), n);
    const std::string_view fin = code.vue();
    // The first end code at or after the last value searched from: it stays
    // the first for every later value up to it, so the text is read once.
    std::size_t trouve = std::string_view::npos;
    bool cherche = false;
    for (const std::uint32_t v : valeurs) {
        if (!cherche || (trouve != std::string_view::npos && trouve < v)) {
            trouve = octets.find(fin, v);
            cherche = true;
        }
        const std::size_t bout = trouve == std::string_view::npos ? n : trouve + fin.size();
        if (!blocs.empty() && v < blocs.back().fin)
            blocs.back().fin = std::max(blocs.back().fin, bout);
        else
            blocs.push_back({v, bout});
    }
    return blocs;
}

// First fit over the free spans, in ascending offset: a tree of the largest
// room below each node finds the first span that holds a string in a number
// of steps that grows with the log of the spans, so that many strings into
// many areas stay far from strings times areas.
class Premier_ajustement {
public:
    Premier_ajustement(std::vector<Zone> pieces, std::int64_t alignement)
        : pieces_(std::move(pieces)), alignement_(alignement)
    {
        while (feuilles_ < pieces_.size()) feuilles_ *= 2;
        max_.assign(2 * feuilles_, -1);
        for (std::size_t i = 0; i < pieces_.size(); ++i) max_[feuilles_ + i] = place(i);
        for (std::size_t k = feuilles_ - 1; k >= 1; --k) max_[k] = std::max(max_[2 * k], max_[2 * k + 1]);
    }

    // The offset given to n bytes, or -1 when no span has room for them.
    std::int64_t prendre(std::int64_t n)
    {
        if (max_[1] < n) return -1;
        std::size_t k = 1;
        while (k < feuilles_) k = max_[2 * k] >= n ? 2 * k : 2 * k + 1;
        Zone& z = pieces_[k - feuilles_];
        const std::int64_t o = aligner(z.debut, alignement_);
        z.debut = o + n;
        max_[k] = place(k - feuilles_);
        for (k /= 2; k >= 1; k /= 2) max_[k] = std::max(max_[2 * k], max_[2 * k + 1]);
        return o;
    }

private:
    // The room of span i from its first aligned offset (negative when none is in it).
    std::int64_t place(std::size_t i) const
    {
        return pieces_[i].fin - aligner(pieces_[i].debut, alignement_);
    }

    std::vector<Zone> pieces_;
    std::int64_t alignement_;
    std::size_t feuilles_ = 1;
    std::vector<std::int64_t> max_;
};

// Bytes to write at an offset of the ROM: a string's, or the filler over a span.
struct Morceau {
    std::int64_t offset;
    const std::uint8_t* octets;  // null: the filler
    std::int64_t taille;
};

// Writes the pieces, ascending, each run of touching pieces in one write.
void ecrire_morceaux(Fichier& rom, std::vector<Morceau>& morceaux, int remplissage)
{
    std::sort(morceaux.begin(), morceaux.end(),
              [](const Morceau& a, const Morceau& b) { return a.offset < b.offset; });
    std::vector<std::uint8_t> suite;
    std::int64_t debut = 0;
    auto envoyer = [&] {
        if (suite.empty()) return;
        rom.seek(static_cast<std::int32_t>(debut), 0);
        rom.ecrire(suite.data(), suite.size());
        suite.clear();
    };
    for (const Morceau& m : morceaux) {
        if (debut + std::int64_t(suite.size()) != m.offset) {
            envoyer();
            debut = m.offset;
        }
        if (m.octets)
            suite.insert(suite.end(), m.octets, m.octets + m.taille);
        else
            suite.insert(suite.end(), static_cast<std::size_t>(m.taille), static_cast<std::uint8_t>(remplissage));
    }
    envoyer();
}

// The spans of aires less those of occupes (both ascending and disjoint).
std::vector<Zone> soustraire(const std::vector<Zone>& aires, const std::vector<Zone>& occupes)
{
    std::vector<Zone> r;
    std::size_t j = 0;
    for (const Zone& a : aires) {
        std::int64_t d = a.debut;
        while (j < occupes.size() && occupes[j].fin <= d) ++j;
        for (std::size_t k = j; k < occupes.size() && occupes[k].debut < a.fin; ++k) {
            if (occupes[k].debut > d) r.push_back({d, occupes[k].debut});
            d = std::max(d, occupes[k].fin);
        }
        if (d < a.fin) r.push_back({d, a.fin});
    }
    return r;
}

}  // namespace

void Espace_libre::ajouter(std::int64_t debut, std::int64_t fin)
{
    if (debut < 0 || fin < 0)
        throw error("Zone libre invalide (début " + std::to_string(debut) + ", fin " + std::to_string(fin) +
                    ") : une borne est négative");
    if (fin < debut)
        throw error("Zone libre invalide (début " + std::to_string(debut) + ", fin " + std::to_string(fin) +
                    ") : la fin précède le début");
    donnees_.push_back({debut, fin});
    if (fin == debut) return;
    // The areas that overlap the new one (sharing a byte, not just touching) join it.
    auto premier = std::find_if(aires_.begin(), aires_.end(), [&](const Zone& z) { return z.fin > debut; });
    auto dernier = premier;
    Zone z{debut, fin};
    while (dernier != aires_.end() && dernier->debut < fin) {
        z.debut = std::min(z.debut, dernier->debut);
        z.fin = std::max(z.fin, dernier->fin);
        ++dernier;
    }
    premier = aires_.erase(premier, dernier);
    aires_.insert(premier, z);
    recalculer();
}

void Espace_libre::recalculer() { libres_ = soustraire(aires_, occupes_); }

std::int64_t Espace_libre::libre() const
{
    std::int64_t n = 0;
    for (const Zone& z : libres_) n += z.fin - z.debut;
    return n;
}

Octets Espace_libre::code_fin(std::string_view hexa)
{
    const bool chiffres = !hexa.empty() && std::all_of(hexa.begin(), hexa.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
    if (!chiffres)
        throw error("Code de fin invalide (\"" + std::string(hexa) + "\") : des chiffres hexadécimaux sont attendus");
    return Octets(hexa);
}

bool Espace_libre::placer(const Buffer& texte, Table_pointeurs& pointeurs, Fichier& rom, const Options& options,
                          Output& messages)
{
    if (options.alignement < 1) throw error("Alignement invalide (" + std::to_string(options.alignement) + ")");
    if (options.remplissage < -1 || options.remplissage > 255)
        throw error("Octet de remplissage invalide (" + std::to_string(options.remplissage) + ")");
    const std::size_t n = texte.bytes().size();

    // The values were cut to the pointers' size when the text was inserted:
    // past what that size can count, they no longer say where a string is.
    std::int32_t plus_petite = 4;
    for (const Pointeur& p : pointeurs.pointeurs())
        if (p.taille >= 1 && p.taille < plus_petite) plus_petite = p.taille;
    if (plus_petite < 4 && n > (std::size_t(1) << (8 * plus_petite))) {
        messages << "La table de pointeurs de " + std::to_string(plus_petite) +
                        " octets ne peut pas désigner un texte de " + std::to_string(n) +
                        " octets : insérez avec des pointeurs de 4 octets\n";
        signaler_echec();
        return false;
    }
    for (const Pointeur& p : pointeurs.pointeurs())
        if (p.valeur >= n)
            throw error("Le pointeur " + std::to_string(p.numero) + " (valeur " + std::to_string(p.valeur) +
                        ") ne désigne aucun octet du texte à placer (" + std::to_string(n) + " octets)");

    const std::int64_t taille_rom = rom.refresh_size();
    for (const Zone& z : donnees_)
        if (z.fin > taille_rom)
            throw error("La zone libre " + hexa(z.debut) + "-" + hexa(z.fin) + " dépasse la fin de la rom");

    std::vector<std::uint32_t> valeurs;
    valeurs.reserve(pointeurs.nb_pt());
    for (const Pointeur& p : pointeurs.pointeurs()) valeurs.push_back(p.valeur);
    std::sort(valeurs.begin(), valeurs.end());
    valeurs.erase(std::unique(valeurs.begin(), valeurs.end()), valeurs.end());
    const std::vector<Bloc> blocs = decouper(texte, valeurs, options.code_fin);

    // One copy per distinct string, in the order of the text.
    std::vector<std::size_t> copie(blocs.size());
    std::vector<std::size_t> copies;  // the first block of each copy
    {
        std::unordered_map<std::string_view, std::size_t> vues;
        for (std::size_t b = 0; b < blocs.size(); ++b) {
            const std::string_view v(reinterpret_cast<const char*>(texte.data()) + blocs[b].debut, blocs[b].taille());
            const auto [it, nouveau] = options.partager ? vues.emplace(v, copies.size())
                                                        : std::make_pair(vues.end(), true);
            if (nouveau) {
                copie[b] = copies.size();
                copies.push_back(b);
            } else {
                copie[b] = it->second;
            }
        }
    }

    std::vector<std::size_t> ordre(copies.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
        return blocs[copies[a]].taille() > blocs[copies[b]].taille();
    });

    Premier_ajustement places(libres_, options.alignement);
    std::vector<std::int64_t> offsets(copies.size(), -1);
    std::int64_t reste = 0, plus_grande = 0;
    for (const std::size_t c : ordre) {
        const std::int64_t t = static_cast<std::int64_t>(blocs[copies[c]].taille());
        offsets[c] = places.prendre(t);
        if (offsets[c] < 0) {
            reste += t;
            plus_grande = std::max(plus_grande, t);
        }
    }
    if (reste > 0) {
        messages << "Le texte ne tient pas dans l'espace libre : " + std::to_string(reste) +
                        " octets de chaînes n'ont pas trouvé de place (la plus grande fait " +
                        std::to_string(plus_grande) + " octets)\n";
        signaler_echec();
        return false;
    }

    // What the areas hold once the strings are in.
    std::vector<Zone> occupes = occupes_;
    for (std::size_t c = 0; c < copies.size(); ++c)
        occupes.push_back({offsets[c], offsets[c] + std::int64_t(blocs[copies[c]].taille())});
    std::sort(occupes.begin(), occupes.end(), [](const Zone& a, const Zone& b) { return a.debut < b.debut; });
    std::vector<Zone> joints;
    for (const Zone& z : occupes) {
        if (!joints.empty() && joints.back().fin >= z.debut)
            joints.back().fin = std::max(joints.back().fin, z.fin);
        else
            joints.push_back(z);
    }
    std::vector<Zone> libres = soustraire(aires_, joints);

    std::vector<Morceau> morceaux;
    for (std::size_t c = 0; c < copies.size(); ++c)
        morceaux.push_back({offsets[c], texte.data() + blocs[copies[c]].debut,
                            std::int64_t(blocs[copies[c]].taille())});
    if (options.remplissage >= 0)
        for (const Zone& z : libres) morceaux.push_back({z.debut, nullptr, z.fin - z.debut});
    const std::int32_t position = rom.tell();
    ecrire_morceaux(rom, morceaux, options.remplissage);
    rom.seek(position, 0);

    // Written: the pointers and the free space follow.
    for (std::size_t i = 0; i < pointeurs.nb_pt(); ++i) {
        Pointeur& p = pointeurs.pointeur(i);
        const auto b = std::upper_bound(blocs.begin(), blocs.end(), p.valeur,
                                        [](std::uint32_t v, const Bloc& x) { return v < x.debut; }) -
                       1;
        const std::size_t c = copie[static_cast<std::size_t>(b - blocs.begin())];
        p.valeur = static_cast<std::uint32_t>(offsets[c] + (p.valeur - b->debut));
    }
    occupes_ = std::move(joints);
    libres_ = std::move(libres);
    return true;
}
