#include "tools/sompak/parcours.hpp"

#include "tools/sompak/decodage.hpp"

#include <algorithm>

namespace sompak {

namespace {

// What a control byte makes of a group, for one state of the pair on entry.
// The length bytes opened in the group are at pos[0 .. n-1] (from the
// control byte); the unused places read the control byte, masked off.
struct alignas(16) Forme {
    std::uint8_t taille = 1;   // stream bytes of the group
    std::uint8_t base = 0;     // literals, and 2 for each copy
    std::uint8_t pos[4] = {};
    std::uint8_t masque[4] = {};
    std::uint8_t derniere = 0;  // place of the last length byte opened
    std::uint8_t reste = 0;     // 0x0F when that byte stays open after the group
    std::uint8_t basse = 0;     // 0x0F when the group closes the pair open on entry
    bool ouverte = false;       // a length byte is open after the group
};

struct Formes {
    Forme f[2][256];
    std::uint8_t pas[2 * 256];  // the stream size, and 0x10 when a byte is left open
    std::uint8_t moities[256];  // the sum of a length byte's halves
    Formes()
    {
        for (unsigned octet = 0; octet < 256; ++octet) moities[octet] = std::uint8_t((octet >> 4) + (octet & 0x0F));
        for (int entree = 0; entree < 2; ++entree)
            for (unsigned control = 0; control < 256; ++control) {
                Forme& g = f[entree][control];
                bool ouverte = entree;
                int n = 0;
                for (int item = 0; item < 8; ++item) {
                    if (control & (0x80u >> item)) {
                        ++g.taille;
                        ++g.base;
                        continue;
                    }
                    g.base += copie_min;
                    ++g.taille;  // the source
                    if (ouverte) {
                        if (n == 0) g.basse = 0x0F;
                    } else {
                        g.pos[n] = g.taille;
                        g.masque[n] = 0xFF;
                        g.derniere = g.taille;
                        ++n;
                        ++g.taille;
                    }
                    ouverte = !ouverte;
                }
                g.ouverte = ouverte;
                g.reste = ouverte && n > 0 ? 0x0F : 0;
                pas[entree * 256 + int(control)] = std::uint8_t(g.taille | (ouverte ? 0x10 : 0));
            }
    }
};

const Formes formes;

}  // namespace

void parcourir_groupes(const std::uint8_t* in, std::size_t end, Point& p, std::size_t cible, std::size_t size)
{
    if (end - p.flux < flux_groupe) return;
    std::size_t i = p.flux, o = p.donnees;
    const std::size_t dernier = end - flux_groupe;  // the last place where a group is read whole
    const std::size_t borne = std::min(cible, size);
    unsigned ouverte = p.en_attente >= 0;
    unsigned basse = ouverte ? unsigned(p.en_attente) : 0;
    const Forme* tout = &formes.f[0][0];
    // Without branches on the control byte, which follows no pattern: each
    // group reads four places and masks off those it does not have. The
    // next group's place waits only on the control byte and a small table.
    for (;;) {
        const std::uint8_t* g = in + i;
        unsigned sortie, pas, suite = basse;
        // Eight literals, the whole of packed data: the next group's place
        // is known before this one's control byte is read.
        if (g[0] == 0xFF) {
            sortie = 8;
            pas = 9 | ouverte << 4;
        } else {
            const unsigned forme = ouverte << 8 | g[0];
            const Forme& f = tout[forme];
            const unsigned derniere = g[f.derniere] & f.reste;
            sortie = f.base + (basse & f.basse) + formes.moities[g[f.pos[0]] & f.masque[0]] +
                     formes.moities[g[f.pos[1]] & f.masque[1]] + formes.moities[g[f.pos[2]] & f.masque[2]] +
                     formes.moities[g[f.pos[3]] & f.masque[3]] - derniere;
            pas = formes.pas[forme];
            suite = f.reste ? derniere : basse;
        }
        if (o + sortie >= borne) {
            // The target, or the end of the data, which the group must not
            // reach: it is left to parcourir_groupe.
            if (o + sortie >= size) break;
            i += pas & 0x0F;
            o += sortie;
            ouverte = pas >> 4;
            basse = suite;
            break;
        }
        i += pas & 0x0F;
        o += sortie;
        ouverte = pas >> 4;
        basse = suite;
        if (i > dernier) break;
    }
    p.flux = i;
    p.donnees = o;
    p.en_attente = ouverte ? int(basse) : -1;
}

bool parcourir_groupe(const std::uint8_t* in, std::size_t end, Point& p, std::size_t size, std::size_t* courtes)
{
    std::size_t i = p.flux, o = p.donnees;
    int en_attente = p.en_attente;
    if (i >= end) return false;
    unsigned control = in[i++];
    for (int item = 0; item < 8 && o < size; ++item, control <<= 1) {
        if (i >= end) return false;
        if (control & 0x80) {
            ++i;
            ++o;
            continue;
        }
        if (en_attente < 0 && i + 1 >= end) return false;
        ++i;
        unsigned length;
        if (en_attente < 0) {
            const unsigned lengths = in[i++];
            length = (lengths >> 4) + copie_min;
            en_attente = int(lengths & 0x0F);
        } else {
            length = unsigned(en_attente) + copie_min;
            en_attente = -1;
        }
        o += length;
        if (courtes && length < unsigned(copie_max)) ++*courtes;
    }
    p.flux = i;
    p.donnees = o;
    p.en_attente = en_attente;
    return true;
}

}  // namespace sompak
