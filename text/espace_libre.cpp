#include "text/espace_libre.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "data/error.hpp"
#include "tables/texte.hpp"
#include "text/placement.hpp"

namespace {

using Zone = Espace_libre::Zone;
using placement::Bloc;
using placement::Copie;
using placement::Indice;
using placement::Pose;

std::string hexa(std::int64_t v)
{
    return "$" + en_hexadecimal(static_cast<std::uint64_t>(v));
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

    // One pass over the table: the smallest size, the first value outside
    // the text, and the values for the blocks.
    std::int32_t plus_petite = 4;
    const Pointeur* dehors = nullptr;
    std::vector<Indice> valeurs(pts.size());
    bool croissantes = true;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Pointeur& p = pts[i];
        if (p.taille >= 1 && p.taille < plus_petite) plus_petite = p.taille;
        if (p.valeur >= n && !dehors) dehors = &p;
        valeurs[i] = p.valeur;
        croissantes = croissantes && (i == 0 || valeurs[i - 1] <= p.valeur);
    }
    // The values were cut to the pointers' size when the text was inserted:
    // past what that size can count, they no longer say where a string is.
    if (plus_petite < 4 && n > (std::size_t(1) << (8 * plus_petite))) {
        messages << "La table de pointeurs de " + std::to_string(plus_petite) +
                        " octets ne peut pas désigner un texte de " + std::to_string(n) +
                        " octets : insérez avec des pointeurs de 4 octets\n";
        return false;
    }
    if (dehors)
        throw error("Le pointeur " + std::to_string(dehors->numero) + " (valeur " + std::to_string(dehors->valeur) +
                    ") ne désigne aucun octet du texte à placer (" + std::to_string(n) + " octets)");

    const std::int64_t taille_rom = rom.refresh_size();
    for (const Zone& z : donnees_)
        if (z.fin > taille_rom)
            throw error("La zone libre " + hexa(z.debut) + "-" + hexa(z.fin) + " dépasse la fin de la rom");

    // Insertion gives the values in ascending order: sorted only when they are not.
    if (!croissantes) std::sort(valeurs.begin(), valeurs.end());
    valeurs.erase(std::unique(valeurs.begin(), valeurs.end()), valeurs.end());
    const std::vector<Bloc> blocs = placement::decouper(texte, valeurs, options.code_fin);
    std::vector<Indice> ordre, copie;
    std::vector<Copie> copies = placement::copies_a_placer(texte.data(), blocs, options.partager, ordre, copie);

    placement::Premier_ajustement places(libres_, options.alignement);
    std::int64_t reste = 0, plus_grande = 0;
    for (Copie& x : copies) {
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

    std::vector<Indice> debut_piece;
    const std::vector<Pose> poses = placement::poses_par_piece(copies, libres_.size(), debut_piece);

    const std::int32_t position = rom.tell();
    placement::ecrire_pieces(rom, libres_, poses, debut_piece, texte.data(), options.remplissage);
    std::vector<Zone> libres = placement::zones_restantes(libres_, poses, debut_piece);
    rom.seek(position, 0);

    // Written: the pointers and the free space follow. Each block's copy
    // becomes where it went, taken in the order of the copies (one pass over
    // them); then pointers in ascending order find their block by a step
    // forward.
    for (const Indice b : ordre) copie[b] = copies[copie[b]].offset;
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
        p.valeur = static_cast<std::uint32_t>(copie[b] + (v - blocs[b].debut));
    }
    libres_ = std::move(libres);
    return true;
}
