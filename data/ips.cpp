#include "data/ips.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "data/avancement.hpp"
#include "data/longueur_commune.hpp"

namespace {

constexpr std::uint32_t fin_ips = 0x454F46;      // "EOF", where an offset is expected
constexpr std::uint32_t offset_max = 0xFFFFFF;   // three bytes
constexpr std::size_t bloc_max = 65535;          // two bytes of size or count

static_assert(portee_ips == offset_max + 1 + bloc_max);

// ---- Reading ----

// One record of a patch: `taille` bytes at `offset`, taken from `donnees`
// or, for an RLE record (donnees null), all equal to `valeur`.
struct Record {
    std::size_t offset;
    std::size_t taille;
    const std::uint8_t* donnees;
    std::uint8_t valeur;
};

// Walks the records of the patch p (header already checked) up to the
// trailer, giving each one to `record`; checks the bytes after the trailer.
template <class F>
Lecture_ips parcourir(const std::uint8_t* p, std::size_t n, F&& record)
{
    Lecture_ips l;
    std::size_t i = 5;
    auto champ = [&](int octets, std::size_t& v) {
        if (n - i < static_cast<std::size_t>(octets)) return false;
        v = 0;
        for (int k = 0; k < octets; ++k) v = (v << 8) | p[i++];
        return true;
    };
    for (;;) {
        std::size_t offset = 0, taille = 0;
        if (!champ(3, offset)) return l;
        if (offset == fin_ips) break;
        if (!champ(2, taille)) return l;
        Record r{offset, taille, nullptr, 0};
        if (taille > 0) {
            if (n - i < taille) return l;
            r.donnees = p + i;
            i += taille;
        } else {
            std::size_t compte = 0, valeur = 0;
            if (!champ(2, compte) || !champ(1, valeur)) return l;
            r.taille = compte;
            r.valeur = static_cast<std::uint8_t>(valeur);
        }
        l.portee = std::max(l.portee, r.offset + r.taille);
        ++l.records;
        record(r);
    }
    // Nothing after the trailer, or the three bytes of the length the
    // modified file was cut to.
    if (n - i == 3) {
        l.coupe = true;
        champ(3, l.longueur);
    } else if (n != i) {
        return l;
    }
    l.correcte = true;
    return l;
}

// ---- Creating ----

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

    // The trailer; a modified file shorter than the source has its length
    // after it, which readers that stop at the trailer never see.
    std::vector<std::uint8_t> fin(bool coupe, std::size_t longueur)
    {
        octets_.insert(octets_.end(), {'E', 'O', 'F'});
        if (coupe) {
            if (longueur > offset_max) throw Hors_portee{longueur};
            nombre(longueur, 3);
        }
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

// Difference ranges as they are found, in increasing order, merged into
// groups while the gap between them is at most 5 bytes; each group becomes
// its records as soon as the next one starts.
class Groupes {
public:
    explicit Groupes(Redacteur& r) : r_(r) {}

    void ajouter(std::size_t debut, std::size_t fin)
    {
        if (ouvert_ && debut - fin_ <= 5) {
            fin_ = fin;
            return;
        }
        finir();
        ouvert_ = true;
        debut_ = debut;
        fin_ = fin;
    }

    void finir()
    {
        if (ouvert_) r_.plage(debut_, fin_ - debut_);
        ouvert_ = false;
    }

private:
    Redacteur& r_;
    bool ouvert_ = false;
    std::size_t debut_ = 0, fin_ = 0;
};

// The whole patch. Both versions are compared block by block, each block
// while it is fresh in the cache (the source's bytes past the modified
// file's end are never needed).
std::vector<std::uint8_t> construire(const std::uint8_t* s, std::size_t taille_s, const std::uint8_t* d,
                                     std::size_t taille_d, Avancement* avancement)
{
    constexpr std::size_t bloc = 256 * 1024;
    Redacteur redacteur(d);
    Groupes groupes(redacteur);

    bool ouverte = false;  // a difference range runs on from the previous block
    std::size_t debut = 0;
    for (std::size_t pos = 0; pos < taille_d;) {
        if (avancement) avancement->pourcentage(pos, taille_d);
        const std::size_t nd = std::min(bloc, taille_d - pos);
        const std::size_t ns = pos < taille_s ? std::min(nd, taille_s - pos) : 0;
        const std::uint8_t* a = s + pos;
        const std::uint8_t* dp = d + pos;
        for (std::size_t i = 0; i < ns;) {
            if (!ouverte) {
                i += longueur_commune(a + i, dp + i, ns - i);
                if (i == ns) break;
                ouverte = true;
                debut = pos + i;
            }
            while (i < ns && a[i] != dp[i]) ++i;
            if (i < ns) {
                groupes.ajouter(debut, pos + i);
                ouverte = false;
            }
        }
        pos += nd;
    }
    if (ouverte) groupes.ajouter(debut, std::min(taille_s, taille_d));
    // Bytes past the source's end; a shorter modified file gives its length.
    if (taille_d > taille_s) groupes.ajouter(taille_s, taille_d);
    groupes.finir();
    return redacteur.fin(taille_d < taille_s, taille_d);
}

}  // namespace

Lecture_ips lire_ips(const std::uint8_t* patch, std::size_t n)
{
    if (n < 5 || std::memcmp(patch, "PATCH", 5) != 0) return {};
    return parcourir(patch, n, [](const Record&) {});
}

std::size_t appliquer_ips(const std::uint8_t* patch, std::size_t n, const Lecture_ips& lecture,
                          std::uint8_t* octets, std::size_t taille, Avancement* avancement)
{
    std::size_t fait = 0;
    parcourir(patch, n, [&](const Record& r) {
        // A record past the end grows the file with zero bytes up to it.
        if (r.offset > taille) std::memset(octets + taille, 0, r.offset - taille);
        if (r.donnees)
            std::memcpy(octets + r.offset, r.donnees, r.taille);
        else
            std::memset(octets + r.offset, r.valeur, r.taille);
        taille = std::max(taille, r.offset + r.taille);
        if (avancement && ++fait % 4096 == 0) avancement->pourcentage(fait, lecture.records);
    });
    return taille;
}

Creation_ips creer_ips(const std::uint8_t* source, std::size_t ns, const std::uint8_t* modifie, std::size_t nm,
                       Avancement* avancement)
{
    Creation_ips c;
    try {
        c.patch = construire(source, ns, modifie, nm, avancement);
    } catch (const Hors_portee& h) {
        c.hors_portee = h.offset;
    }
    return c;
}
