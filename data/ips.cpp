#include "data/ips.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/fichier.hpp"
#include "data/output.hpp"

namespace {

const char* const incorrect = "Le patch est incorrect...\n";

constexpr std::uint32_t fin_ips = 0x454F46;      // "EOF", where an offset is expected
constexpr std::uint32_t offset_max = 0xFFFFFF;   // three bytes
constexpr std::size_t bloc_max = 65535;          // two bytes of size or count

// ---- Applying ----

// Sequential reads of the patch through one block buffer, so that a patch of
// many small records costs a few large reads.
class Lecteur {
public:
    explicit Lecteur(Fichier& f) : f_(f), tampon_(1 << 16) {}

    // Copies up to n bytes to dest; returns how many the patch still held.
    std::size_t lire(std::uint8_t* dest, std::size_t n)
    {
        std::size_t copie = 0;
        while (copie < n) {
            if (pos_ == fin_ && !remplir()) break;
            const std::size_t k = std::min(n - copie, fin_ - pos_);
            std::memcpy(dest + copie, tampon_.data() + pos_, k);
            pos_ += k;
            copie += k;
        }
        return copie;
    }

    // A big-endian number of `octets` bytes, or -1 when the patch ends first.
    std::int32_t champ(int octets)
    {
        std::uint8_t b[3];
        if (lire(b, static_cast<std::size_t>(octets)) != static_cast<std::size_t>(octets)) return -1;
        std::int32_t v = 0;
        for (int i = 0; i < octets; ++i) v = (v << 8) | b[i];
        return v;
    }

private:
    bool remplir()
    {
        pos_ = 0;
        fin_ = f_.read_raw(tampon_.data(), 1, tampon_.size());
        return fin_ > 0;
    }

    Fichier& f_;
    std::vector<std::uint8_t> tampon_;
    std::size_t pos_ = 0;
    std::size_t fin_ = 0;
};

bool ecrire(Fichier& f, const std::uint8_t* p, std::size_t n)
{
    if (n == 0 || f.write_raw(p, 1, n) == n) return true;
    *sortie << "Impossible d'écrire dans le fichier \"" << f.chemin() << "\"\n";
    return false;
}

bool appliquer(Fichier& cible, Fichier& patch)
{
    Lecteur lecteur(patch);
    std::uint8_t entete[5];
    if (lecteur.lire(entete, 5) != 5 || std::memcmp(entete, "PATCH", 5) != 0) {
        *sortie << incorrect;
        return false;
    }
    std::vector<std::uint8_t> bloc(bloc_max);
    for (;;) {
        const std::int32_t offset = lecteur.champ(3);
        const std::int32_t taille = lecteur.champ(2);
        if (offset == static_cast<std::int32_t>(fin_ips)) return true;
        if (offset < 0 || taille < 0) {
            *sortie << incorrect;
            return false;
        }
        // The seek refreshes the target's length: a record may start at its
        // current end (the file grows) but not beyond.
        cible.seek(offset, 0);
        std::size_t n;
        if (taille > 0) {
            n = static_cast<std::size_t>(taille);
            // A block cut short by the end of the patch is not written at all.
            if (lecteur.lire(bloc.data(), n) != n) {
                *sortie << incorrect;
                return false;
            }
        } else {
            const std::int32_t compte = lecteur.champ(2);
            const std::int32_t valeur = lecteur.champ(1);
            if (compte < 0 || valeur < 0) {
                *sortie << incorrect;
                return false;
            }
            n = static_cast<std::size_t>(compte);
            std::memset(bloc.data(), valeur, n);
        }
        if (!ecrire(cible, bloc.data(), n)) return false;
    }
}

// ---- Creating ----

struct Contenu {
    std::unique_ptr<std::uint8_t[]> octets;
    std::size_t taille = 0;
};

// The whole file in one block.
Contenu charger(const char* chemin)
{
    Fichier f(chemin, "rb");
    const std::int32_t n = f.refresh_size();
    Contenu c;
    c.octets.reset(new std::uint8_t[n > 0 ? static_cast<std::size_t>(n) : 1]);
    c.taille = n > 0 ? f.read_raw(c.octets.get(), 1, static_cast<std::size_t>(n)) : 0;
    return c;
}

// A record that would start past what three bytes can address.
struct Hors_portee {
    std::size_t offset;
};

class Redacteur {
public:
    explicit Redacteur(const std::uint8_t* d) : d_(d) { octets_.assign({'P', 'A', 'T', 'C', 'H'}); }

    // The records of one merged range of the modified file.
    void plage(std::size_t o, std::size_t l)
    {
        while (l > 0) {
            if (l > 8) {
                std::size_t p = 0;
                while (p < l - 1 && d_[o + p + 1] == d_[o + p]) ++p;
                if (p > 8) {
                    // Count p, one less than the run: its last byte starts the next record.
                    rle(o, p, d_[o]);
                    o += p;
                    l -= p;
                    continue;
                }
            }
            const std::size_t n = l <= 8 ? l : debut_de_serie(o, l);
            literal(o, n);
            o += n;
            l -= n;
        }
    }

    std::vector<std::uint8_t> fin()
    {
        octets_.insert(octets_.end(), {'E', 'O', 'F'});
        return std::move(octets_);
    }

private:
    // First position k of the range where at least 9 equal neighbour pairs
    // start (pairs inside the range only), or l when there is none.
    std::size_t debut_de_serie(std::size_t o, std::size_t l) const
    {
        std::size_t debut = 0;
        for (std::size_t i = 1; i < l; ++i) {
            if (d_[o + i] != d_[o + i - 1])
                debut = i;
            else if (i - debut >= 9)
                return debut;
        }
        return l;
    }

    void literal(std::size_t o, std::size_t n)
    {
        while (n > 0) {
            // Every reader takes the offset 0x454F46 for the trailer: start one
            // byte earlier, carrying that byte's final value.
            if (o == fin_ips) {
                --o;
                ++n;
            }
            const std::size_t k = std::min(n, bloc_max);
            entete(o, k);
            octets_.insert(octets_.end(), d_ + o, d_ + o + k);
            o += k;
            n -= k;
        }
    }

    void rle(std::size_t o, std::size_t n, std::uint8_t v)
    {
        while (n > 0) {
            if (o == fin_ips) {
                // As for a literal record, one byte earlier; the byte before
                // the run keeps its own value, so that pair goes literally.
                entete(o - 1, 2);
                octets_.push_back(d_[o - 1]);
                octets_.push_back(v);
                ++o;
                --n;
                continue;
            }
            const std::size_t k = std::min(n, bloc_max);
            entete(o, 0);
            nombre(k, 2);
            octets_.push_back(v);
            o += k;
            n -= k;
        }
    }

    void entete(std::size_t o, std::size_t taille)
    {
        if (o > offset_max) throw Hors_portee{o};
        nombre(o, 3);
        nombre(taille, 2);
    }

    void nombre(std::size_t v, int octets)
    {
        for (int i = octets - 1; i >= 0; --i) octets_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    const std::uint8_t* d_;
    std::vector<std::uint8_t> octets_;
};

// Length of the run of equal bytes of a and b from i, up to m; word by word
// while whole words agree.
std::size_t egaux(const std::uint8_t* a, const std::uint8_t* b, std::size_t i, std::size_t m)
{
    const std::size_t debut = i;
    while (i + 8 <= m) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
        i += 8;
    }
    while (i < m && a[i] == b[i]) ++i;
    return i - debut;
}

// The whole patch: difference ranges, merged when the gap between them is
// at most 5 bytes, then their records.
std::vector<std::uint8_t> construire(const Contenu& source, const Contenu& modifie)
{
    const std::uint8_t* a = source.octets.get();
    const std::uint8_t* d = modifie.octets.get();
    const std::size_t m = std::min(source.taille, modifie.taille);
    Redacteur redacteur(d);

    bool groupe = false;
    std::size_t debut = 0, fin = 0;
    auto ajouter = [&](std::size_t s, std::size_t e) {
        if (groupe && s - fin <= 5) {
            fin = e;
            return;
        }
        if (groupe) redacteur.plage(debut, fin - debut);
        groupe = true;
        debut = s;
        fin = e;
    };

    std::size_t i = 0;
    while (i < m) {
        i += egaux(a, d, i, m);
        if (i == m) break;
        const std::size_t s = i;
        while (i < m && a[i] != d[i]) ++i;
        ajouter(s, i);
    }
    // Bytes past the source's end; a shorter modified file leaves no trace.
    if (modifie.taille > source.taille) ajouter(source.taille, modifie.taille);
    if (groupe) redacteur.plage(debut, fin - debut);
    return redacteur.fin();
}

}  // namespace

bool patcher(const char* fichier, const char* patch)
{
    Fichier cible;
    Fichier ips;
    try {
        cible.open(fichier, "rb+");
        ips.open(patch, "rb");
    } catch (const fopen_error& e) {
        *sortie << e << '\n';
        return false;
    }
    return appliquer(cible, ips);
}

bool creer_patch(const char* source, const char* modifie, const char* patch)
{
    Contenu a, d;
    Fichier sortie_ips;
    try {
        a = charger(source);
        d = charger(modifie);
        sortie_ips.open(patch, "wb");
    } catch (const fopen_error& e) {
        *sortie << e << '\n';
        return false;
    }
    std::vector<std::uint8_t> octets;
    try {
        octets = construire(a, d);
    } catch (const Hors_portee& h) {
        // The patch file stays empty: nothing that a patcher would accept.
        char position[32];
        std::snprintf(position, sizeof position, "0x%zX", h.offset);
        *sortie << "Le patch ne peut pas être créé : les fichiers diffèrent au-delà de 16 Mio (position "
                << position << "), hors de portée du format IPS...\n";
        return false;
    }
    if (sortie_ips.write_raw(octets.data(), 1, octets.size()) != octets.size() ||
        std::fflush(sortie_ips.stream()) != 0) {
        *sortie << "Impossible d'écrire dans le fichier \"" << sortie_ips.chemin() << "\"\n";
        return false;
    }
    return true;
}
