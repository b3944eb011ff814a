#include "text/ext_ins.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "tables/texte.hpp"
#include "text/lot.hpp"

void ecrire_tel_quel(Output& o, const std::string& s)
{
    if (std::memchr(s.data(), 0, s.size()) == nullptr) {
        o << s;
        return;
    }
    for (char c : s) o << c;
}

namespace {

// What a candidate must look like to be a marker of the format: it begins
// with the literal text before the first "%d" and its length lies between
// the shortest and the longest match of the format. Only such candidates go
// to the table's own marker test.
struct Forme_marque {
    bool possible = false;
    std::string prefixe;
    std::size_t court = 0, long_ = 0;

    explicit Forme_marque(const std::string& format)
    {
        if (format.find("%d") == std::string::npos) return;
        possible = true;
        prefixe = format.substr(0, format.find("%d"));
        for (std::size_t i = 0; i < format.size();) {
            if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
                court += 1;
                long_ += 50;
                i += 2;
            } else {
                court += 1;
                long_ += 1;
                i += 1;
            }
        }
    }

    // Whether some candidate at p may be a marker.
    bool commence(const char* p, std::size_t reste) const
    {
        if (!possible) return false;
        if (prefixe.empty()) return reste > 0 && p[0] >= '0' && p[0] <= '9';
        return reste >= prefixe.size() && std::memcmp(p, prefixe.data(), prefixe.size()) == 0;
    }
};

// Whether the sink writes into that very buffer.
bool ecrit_dans(const Output& o, const Buffer& b)
{
    const auto* sortie_buffer = dynamic_cast<const Output_buffer*>(&o);
    return sortie_buffer != nullptr && static_cast<const Buffer*>(sortie_buffer) == &b;
}

// The bytes a walk reads: a copy when one of its sinks writes into that very
// buffer, which grows and moves while the walk is still reading it.
const Buffer& a_lire(const Buffer& entree, bool ecrit, Buffer& copie)
{
    if (!ecrit) return entree;
    copie = entree;
    return copie;
}

}  // namespace

std::size_t Ext_ins::extraire(const Buffer& entree, const Table_ext_ins& table, Output& o, Table_pointeurs& pointeurs,
                             Output& messages)
{
    Buffer copie;
    const Buffer& octets = a_lire(entree, ecrit_dans(o, entree), copie);
    pointeurs.trier_val();
    const std::uint8_t* d = octets.data();
    const std::size_t taille = octets.bytes().size();
    const std::size_t nb = pointeurs.nb_pt();
    std::size_t i = 0;

    Lot lot(o);
    for (std::size_t p = 0; p < taille;) {
        const std::uint32_t position = static_cast<std::uint32_t>(p);
        while (i < nb && pointeurs.pointeur(i).est_avant(position)) ++i;
        while (i < nb && pointeurs.pointeur(i).est_a(position)) {
            const std::string marque =
                "<PT" + en_decimal(static_cast<std::int32_t>(pointeurs.pointeur(i).numero), 4, true) + ">\n";
            lot.ajouter(marque.data(), marque.size());
            ++i;
        }
        p += extraire_element(table, d + p, taille - p, lot);
    }
    lot.vider();

    // A pointer past the block has no place for its marker: said once each,
    // by value and then number.
    std::vector<Pointeur> dehors;
    for (std::size_t j = 0; j < nb; ++j)
        if (pointeurs.pointeur(j).valeur >= taille) dehors.push_back(pointeurs.pointeur(j));
    std::sort(dehors.begin(), dehors.end(), [](const Pointeur& a, const Pointeur& b) {
        return a.valeur != b.valeur ? a.valeur < b.valeur : a.numero < b.numero;
    });
    for (const Pointeur& pt : dehors)
        messages << "Le pointeur " << std::to_string(pt.numero) << " (valeur " << std::to_string(pt.valeur)
                 << ") est au-delà du bloc de " << std::to_string(taille) << " octets : il n'a pas de repère\n";
    return dehors.size();
}

std::size_t Ext_ins::inserer(const Buffer& entree, const Table_ext_ins& table, Output& o, Table_pointeurs& pointeurs,
                             Output& messages)
{
    Buffer copie;
    const Buffer& texte = a_lire(entree, ecrit_dans(o, entree) || ecrit_dans(messages, entree), copie);
    const std::uint32_t M = table.taille_max_texte();
    const std::size_t W = std::max<std::uint32_t>(M, 10);
    const Forme_marque forme(pointeurs.lire_format());
    const std::int32_t s = pointeurs.taille_pt();
    const char* t = reinterpret_cast<const char*>(texte.data());
    const std::size_t taille = texte.bytes().size();
    std::uint32_t B = 0;
    std::size_t sautes = 0;
    Lot lot(o);

    for (std::size_t p = 0; p < taille;) {
        const std::size_t n = std::min(W, taille - p);
        std::size_t k = 0;
        const Octets* code = table.code_du_plus_long_texte(t + p, n, k);
        // The longest candidate wins, a marker over a text of its length.
        std::int32_t numero = -1;
        if (forme.commence(t + p, n)) {
            const std::size_t plus_court = std::max(k, forme.court);
            for (std::size_t j = std::min(n, forme.long_); j >= plus_court; --j)
                if ((numero = pointeurs.lire_marque(std::string_view(t + p, j))) != -1) {
                    k = j;
                    break;
                }
        }

        if (numero != -1) {
            pointeurs.ajouter(Pointeur(static_cast<std::uint32_t>(numero), B, s));
            p += k;
        } else if (code) {
            lot.ajouter(reinterpret_cast<const char*>(code->data()), code->taille());
            B += code->taille();
            p += k;
        } else {
            // A UTF-8 character is reported and skipped whole, its window
            // never cut inside one.
            std::size_t c = 0;
            const std::string message = message_inconnu(t + p, n, taille - p, false, c);
            lot.vider();
            ecrire_tel_quel(messages, message);
            p += c;
            ++sautes;
        }
    }
    lot.vider();
    return sautes;
}
