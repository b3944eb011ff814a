#include "text/espace_libre.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "data/error.hpp"
#include "tables/texte.hpp"

namespace {

using Zone = Espace_libre::Zone;

std::int64_t aligner(std::int64_t x, std::int64_t a) { return a == 1 ? x : (x + a - 1) / a * a; }

std::string hexa(std::int64_t v)
{
    return "$" + en_hexadecimal(static_cast<std::uint64_t>(v));
}

// Offsets and counts within the text: a text never reaches 2^32 bytes (a
// Buffer counts its bytes in 32 bits), and half-size entries keep the
// tables of a whole script in the caches.
using Indice = std::uint32_t;

// A run of the text, [debut, fin).
struct Bloc {
    Indice debut;
    Indice fin;
};

// One copy to place: where its bytes are in the text, and where they go
// (a ROM offset fits 32 bits: a Fichier's positions do).
struct Copie {
    Indice debut;
    Indice taille;
    Indice piece = 0;  // the free span it went into
    Indice offset = 0;
};

// The first end code at or after `depuis`, or npos.
std::size_t chercher_code(std::string_view octets, std::string_view code, std::size_t depuis)
{
    if (code.size() == 1) {
        if (depuis >= octets.size()) return std::string_view::npos;
        const void* p = std::memchr(octets.data() + depuis, static_cast<unsigned char>(code[0]), octets.size() - depuis);
        return p ? static_cast<std::size_t>(static_cast<const char*>(p) - octets.data()) : std::string_view::npos;
    }
    return octets.find(code, depuis);
}

// The blocks of the text, ascending: without an end code, the runs between
// the consecutive values; with one, each value's string up to the end of the
// first end code at or after it, and strings that overlap joined (a pointer
// into another's string reads that string's bytes).
std::vector<Bloc> decouper(const Buffer& texte, const std::vector<Indice>& valeurs, const Octets& code)
{
    const std::size_t n = texte.bytes().size();
    std::vector<Bloc> blocs;
    blocs.reserve(valeurs.size());
    if (code.taille() == 0) {
        for (std::size_t i = 0; i < valeurs.size(); ++i)
            blocs.push_back({valeurs[i], i + 1 < valeurs.size() ? valeurs[i + 1] : Indice(n)});
        return blocs;
    }
    const std::string_view octets(reinterpret_cast<const char*>(texte.data()), n);
    const std::string_view fin = code.vue();
    // The first end code at or after the last value searched from: it stays
    // the first for every later value up to it, so the text is read once.
    std::size_t trouve = std::string_view::npos;
    bool cherche = false;
    for (const Indice v : valeurs) {
        if (!cherche || (trouve != std::string_view::npos && trouve < v)) {
            trouve = chercher_code(octets, fin, v);
            cherche = true;
        }
        const Indice bout = Indice(trouve == std::string_view::npos ? n : trouve + fin.size());
        if (!blocs.empty() && v < blocs.back().fin)
            blocs.back().fin = std::max(blocs.back().fin, bout);
        else
            blocs.push_back({v, bout});
    }
    return blocs;
}

std::uint64_t lire64(const std::uint8_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

std::uint64_t empreinte(const std::uint8_t* p, std::size_t n)
{
    // Sixteen bytes a step in two independent lanes: the strings of a whole
    // script are hashed in a small part of the time it took to encode them.
    std::uint64_t a = 0x9E3779B97F4A7C15ull ^ n, b = 0xC2B2AE3D27D4EB4Full;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        a = (a ^ lire64(p + i)) * 0xFF51AFD7ED558CCDull;
        b = (b ^ lire64(p + i + 8)) * 0xC4CEB9FE1A85EC53ull;
        a ^= a >> 32;
        b ^= b >> 29;
    }
    if (n >= 8) {
        if (i + 8 < n) a = (a ^ lire64(p + i)) * 0xFF51AFD7ED558CCDull;
        b ^= lire64(p + n - 8);  // the last eight bytes, read again in part
    } else {
        std::uint64_t w = 0;
        for (; i < n; ++i) w |= std::uint64_t(p[i]) << (8 * i);
        b ^= w;
    }
    // The finaliser of MurmurHash3: every bit of the input reaches the low bits.
    std::uint64_t h = a ^ (b * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// The copies of the blocks, in the order of the text: blocks of the same
// bytes share one when partager holds. copie receives each block's copy.
std::vector<Copie> copies_des_blocs(const std::uint8_t* texte, const std::vector<Bloc>& blocs, bool partager,
                                    std::vector<Indice>& copie)
{
    std::vector<Copie> copies;
    copies.reserve(blocs.size());
    copie.resize(blocs.size());
    if (!partager) {
        for (std::size_t b = 0; b < blocs.size(); ++b) {
            copie[b] = Indice(b);
            copies.push_back({blocs[b].debut, blocs[b].fin - blocs[b].debut});
        }
        return copies;
    }
    // Open addressing, each slot the high half of a copy's hash and its
    // number: no node per string, and a slot that does not match is passed
    // over without reading the text.
    std::size_t capacite = 16;
    while (capacite < blocs.size() + blocs.size() / 2) capacite *= 2;
    std::vector<std::uint64_t> cases(capacite, 0);  // 0: empty; else (hash & high half) | (copy + 1)
    // Each hash is made a few strings ahead of its use and its slot asked
    // for then: the slots are spread over the whole table, and the wait for
    // one is hidden behind the work on the strings before.
    constexpr std::size_t avance = 8;
    std::uint64_t a_venir[avance];
    auto preparer = [&](std::size_t b) {
        const std::uint64_t h = empreinte(texte + blocs[b].debut, blocs[b].fin - blocs[b].debut);
        __builtin_prefetch(&cases[h & (capacite - 1)]);
        a_venir[b % avance] = h;
    };
    for (std::size_t b = 0; b < blocs.size() && b < avance; ++b) preparer(b);
    for (std::size_t b = 0; b < blocs.size(); ++b) {
        const Indice debut = blocs[b].debut, taille = blocs[b].fin - blocs[b].debut;
        const std::uint64_t h = a_venir[b % avance];
        if (b + avance < blocs.size()) preparer(b + avance);
        const std::uint64_t haut = h & 0xFFFFFFFF00000000ull;
        for (std::size_t k = static_cast<std::size_t>(h) & (capacite - 1);; k = (k + 1) & (capacite - 1)) {
            const std::uint64_t c = cases[k];
            if (c == 0) {
                cases[k] = haut | (copies.size() + 1);
                copie[b] = Indice(copies.size());
                copies.push_back({debut, taille});
                break;
            }
            if ((c & 0xFFFFFFFF00000000ull) != haut) continue;
            const Indice numero = Indice(c & 0xFFFFFFFFu) - 1;
            const Copie& autre = copies[numero];
            if (autre.taille == taille && std::memcmp(texte + autre.debut, texte + debut, taille) == 0) {
                copie[b] = numero;
                break;
            }
        }
    }
    return copies;
}

// The copies by decreasing size, equal sizes in the order of the text.
std::vector<Indice> ordre_de_placement(const std::vector<Copie>& copies)
{
    std::size_t plus_grande = 0;
    for (const Copie& c : copies) plus_grande = std::max<std::size_t>(plus_grande, c.taille);
    std::vector<Indice> ordre(copies.size());
    if (plus_grande > 4 * copies.size() + 4096) {
        for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = Indice(i);
        std::stable_sort(ordre.begin(), ordre.end(),
                         [&](Indice a, Indice b) { return copies[a].taille > copies[b].taille; });
        return ordre;
    }
    // Sizes are small next to the count: a counting sort, stable.
    std::vector<Indice> debut(plus_grande + 2, 0);
    for (const Copie& c : copies) ++debut[plus_grande - c.taille + 1];
    for (std::size_t t = 1; t < debut.size(); ++t) debut[t] += debut[t - 1];
    for (std::size_t c = 0; c < copies.size(); ++c) ordre[debut[plus_grande - copies[c].taille]++] = Indice(c);
    return ordre;
}

// First fit over the free spans, in ascending offset: a tree of the largest
// room below each node finds the first span that holds a string in a number
// of steps that grows with the log of the spans, so that many strings into
// many areas stay far from strings times areas. Within a span, strings go
// one after the other, at ascending offsets.
class Premier_ajustement {
public:
    Premier_ajustement(const std::vector<Zone>& pieces, std::int64_t alignement)
        : debuts_(pieces.size()), pieces_(pieces), alignement_(alignement)
    {
        for (std::size_t i = 0; i < pieces_.size(); ++i) debuts_[i] = pieces_[i].debut;
        while (feuilles_ < pieces_.size()) feuilles_ *= 2;
        max_.assign(2 * feuilles_, -1);
        for (std::size_t i = 0; i < pieces_.size(); ++i) max_[feuilles_ + i] = place(i);
        for (std::size_t k = feuilles_ - 1; k >= 1; --k) max_[k] = std::max(max_[2 * k], max_[2 * k + 1]);
    }

    // The offset given to n bytes and the span it is in, or false when no
    // span has room for them.
    bool prendre(std::int64_t n, Indice& offset, Indice& piece)
    {
        if (max_[1] < n) return false;
        // Sizes come in decreasing order and rooms only shrink: for the size
        // of the string before, no span ahead of its span has room, so that
        // span is the first fit whenever it still has room.
        std::size_t k;
        if (n == dernier_taille_ && max_[feuilles_ + dernier_] >= n) {
            k = feuilles_ + dernier_;
        } else {
            k = 1;
            while (k < feuilles_) k = 2 * k + (max_[2 * k] < n);
        }
        piece = Indice(k - feuilles_);
        dernier_ = piece;
        dernier_taille_ = n;
        const std::int64_t o = aligner(debuts_[piece], alignement_);
        offset = static_cast<Indice>(o);
        debuts_[piece] = o + n;
        max_[k] = place(piece);
        for (k /= 2; k >= 1; k /= 2) {
            const std::int64_t m = std::max(max_[2 * k], max_[2 * k + 1]);
            if (max_[k] == m) break;  // nothing above changes
            max_[k] = m;
        }
        return true;
    }

private:
    // The room of span i from its first aligned offset (negative when none is in it).
    std::int64_t place(std::size_t i) const { return pieces_[i].fin - aligner(debuts_[i], alignement_); }

    std::vector<std::int64_t> debuts_;  // where the free part of each span begins
    const std::vector<Zone>& pieces_;
    std::int64_t alignement_;
    std::size_t feuilles_ = 1;
    std::vector<std::int64_t> max_;
    std::size_t dernier_ = 0;
    std::int64_t dernier_taille_ = -1;
};

// A string placed: its offset in the ROM and its bytes in the text.
struct Pose {
    std::int64_t offset;
    Indice debut;
    Indice taille;
};

// Writes one span's new bytes (its strings, and the filler over the rest
// when there is one) in one write: between strings that do not touch, the
// ROM's own bytes are read back first; when they cannot be, each string is
// written by itself.
void ecrire_piece(Fichier& rom, const Zone& piece, const Pose* poses, std::size_t n, const std::uint8_t* texte,
                  int remplissage, std::vector<std::uint8_t>& tampon)
{
    if (n == 0 && remplissage < 0) return;
    const std::int64_t debut = remplissage >= 0 ? piece.debut : poses[0].offset;
    const std::int64_t fin = remplissage >= 0 ? piece.fin : poses[n - 1].offset + poses[n - 1].taille;
    const std::size_t taille = static_cast<std::size_t>(fin - debut);
    bool trous = false;
    for (std::size_t i = 0; i + 1 < n; ++i) trous = trous || poses[i].offset + poses[i].taille != poses[i + 1].offset;
    if (remplissage < 0 && !trous) {
        // The strings follow one another: written as they are, in order.
        rom.seek(static_cast<std::int32_t>(debut), 0);
        for (std::size_t i = 0; i < n; ++i) rom.ecrire(texte + poses[i].debut, poses[i].taille);
        return;
    }
    tampon.resize(taille);
    if (remplissage >= 0) {
        std::memset(tampon.data(), remplissage, taille);
    } else if (trous) {
        rom.seek(static_cast<std::int32_t>(debut), 0);
        if (rom.read_raw(tampon.data(), 1, taille) != taille) {
            for (std::size_t i = 0; i < n; ++i) {
                rom.seek(static_cast<std::int32_t>(poses[i].offset), 0);
                rom.ecrire(texte + poses[i].debut, poses[i].taille);
            }
            return;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(tampon.data() + (poses[i].offset - debut), texte + poses[i].debut, poses[i].taille);
    rom.seek(static_cast<std::int32_t>(debut), 0);
    rom.ecrire(tampon.data(), taille);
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
    const auto premier = std::find_if(aires_.begin(), aires_.end(), [&](const Zone& z) { return z.fin > debut; });
    auto dernier = premier;
    Zone m{debut, fin};
    std::vector<Zone> nouveaux;  // the bytes of the new area that no older one held
    std::int64_t d = debut;
    for (; dernier != aires_.end() && dernier->debut < fin; ++dernier) {
        if (dernier->debut > d) nouveaux.push_back({d, dernier->debut});
        d = std::max(d, dernier->fin);
        m.debut = std::min(m.debut, dernier->debut);
        m.fin = std::max(m.fin, dernier->fin);
    }
    if (d < fin) nouveaux.push_back({d, fin});
    aires_.insert(aires_.erase(premier, dernier), m);

    // The free spans of the merged area: what the older ones had left, and
    // the new bytes, joined where they touch (they are one area now).
    const auto p = std::find_if(libres_.begin(), libres_.end(), [&](const Zone& z) { return z.debut >= m.debut; });
    const auto q = std::find_if(p, libres_.end(), [&](const Zone& z) { return z.debut >= m.fin; });
    std::vector<Zone> tout(p, q);
    tout.insert(tout.end(), nouveaux.begin(), nouveaux.end());
    std::sort(tout.begin(), tout.end(), [](const Zone& a, const Zone& b) { return a.debut < b.debut; });
    std::vector<Zone> joints;
    for (const Zone& z : tout) {
        if (!joints.empty() && joints.back().fin >= z.debut)
            joints.back().fin = std::max(joints.back().fin, z.fin);
        else
            joints.push_back(z);
    }
    libres_.insert(libres_.erase(p, q), joints.begin(), joints.end());
}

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
    const std::vector<Pointeur>& pts = pointeurs.pointeurs();

    // The values were cut to the pointers' size when the text was inserted:
    // past what that size can count, they no longer say where a string is.
    std::int32_t plus_petite = 4;
    for (const Pointeur& p : pts)
        if (p.taille >= 1 && p.taille < plus_petite) plus_petite = p.taille;
    if (plus_petite < 4 && n > (std::size_t(1) << (8 * plus_petite))) {
        messages << "La table de pointeurs de " + std::to_string(plus_petite) +
                        " octets ne peut pas désigner un texte de " + std::to_string(n) +
                        " octets : insérez avec des pointeurs de 4 octets\n";
        return false;
    }
    for (const Pointeur& p : pts)
        if (p.valeur >= n)
            throw error("Le pointeur " + std::to_string(p.numero) + " (valeur " + std::to_string(p.valeur) +
                        ") ne désigne aucun octet du texte à placer (" + std::to_string(n) + " octets)");

    const std::int64_t taille_rom = rom.refresh_size();
    for (const Zone& z : donnees_)
        if (z.fin > taille_rom)
            throw error("La zone libre " + hexa(z.debut) + "-" + hexa(z.fin) + " dépasse la fin de la rom");

    // Insertion gives the values in ascending order: sorted only when they are not.
    std::vector<Indice> valeurs;
    valeurs.reserve(pts.size());
    for (const Pointeur& p : pts) valeurs.push_back(p.valeur);
    if (!std::is_sorted(valeurs.begin(), valeurs.end())) std::sort(valeurs.begin(), valeurs.end());
    valeurs.erase(std::unique(valeurs.begin(), valeurs.end()), valeurs.end());
    const std::vector<Bloc> blocs = decouper(texte, valeurs, options.code_fin);
    std::vector<Indice> copie;
    std::vector<Copie> copies = copies_des_blocs(texte.data(), blocs, options.partager, copie);

    Premier_ajustement places(libres_, options.alignement);
    const std::vector<Indice> ordre = ordre_de_placement(copies);
    std::int64_t reste = 0, plus_grande = 0;
    for (const Indice c : ordre) {
        Copie& x = copies[c];
        if (!places.prendre(x.taille, x.offset, x.piece)) {
            reste += x.taille;
            plus_grande = std::max<std::int64_t>(plus_grande, x.taille);
        }
    }
    if (reste > 0) {
        messages << "Le texte ne tient pas dans l'espace libre : " + std::to_string(reste) +
                        " octets de chaînes n'ont pas trouvé de place (la plus grande fait " +
                        std::to_string(plus_grande) + " octets)\n";
        return false;
    }

    // The strings of each span, in ascending offset: within a span they were
    // placed one after the other, so a stable count by span is enough.
    std::vector<Indice> debut_piece(libres_.size() + 1, 0);
    for (const Copie& c : copies) ++debut_piece[c.piece + 1];
    for (std::size_t i = 1; i < debut_piece.size(); ++i) debut_piece[i] += debut_piece[i - 1];
    std::vector<Pose> poses(copies.size());
    {
        std::vector<Indice> suivant(debut_piece.begin(), debut_piece.end() - 1);
        for (const Indice c : ordre) poses[suivant[copies[c].piece]++] = {copies[c].offset, copies[c].debut, copies[c].taille};
    }

    const std::int32_t position = rom.tell();
    std::vector<std::uint8_t> tampon;
    std::vector<Zone> libres;
    for (std::size_t i = 0; i < libres_.size(); ++i) {
        const Pose* p = poses.data() + debut_piece[i];
        const std::size_t k = debut_piece[i + 1] - debut_piece[i];
        ecrire_piece(rom, libres_[i], p, k, texte.data(), options.remplissage, tampon);
        std::int64_t d = libres_[i].debut;
        for (std::size_t j = 0; j < k; ++j) {
            if (p[j].offset > d) libres.push_back({d, p[j].offset});
            d = p[j].offset + p[j].taille;
        }
        if (d < libres_[i].fin) libres.push_back({d, libres_[i].fin});
    }
    rom.seek(position, 0);

    // Written: the pointers and the free space follow. Pointers in
    // ascending order find their block by a step forward.
    std::size_t b = 0;
    auto dans = [&](std::size_t i, Indice v) {
        return i < blocs.size() && blocs[i].debut <= v && (i + 1 == blocs.size() || v < blocs[i + 1].debut);
    };
    for (std::size_t i = 0; i < pointeurs.nb_pt(); ++i) {
        Pointeur& p = pointeurs.pointeur(i);
        const Indice v = p.valeur;
        if (!dans(b, v)) {
            if (dans(b + 1, v))
                ++b;
            else
                b = static_cast<std::size_t>(std::upper_bound(blocs.begin(), blocs.end(), v,
                                                              [](Indice x, const Bloc& y) { return x < y.debut; }) -
                                             blocs.begin()) -
                    1;
        }
        const Copie& c = copies[copie[b]];
        p.valeur = static_cast<std::uint32_t>(c.offset + (v - blocs[b].debut));
    }
    libres_ = std::move(libres);
    return true;
}
