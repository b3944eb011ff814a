#include "data/ips.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/avancement.hpp"
#include "data/bps.hpp"
#include "data/commun.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "data/remplacement.hpp"
#include "data/zone.hpp"

namespace {

const char* const incorrect = "Le patch est incorrect...\n";

constexpr std::uint32_t fin_ips = 0x454F46;      // "EOF", where an offset is expected
constexpr std::uint32_t offset_max = 0xFFFFFF;   // three bytes
constexpr std::size_t bloc_max = 65535;          // two bytes of size or count

// ---- Applying ----

// The whole file, read from its start; a file cut shorter since it was
// opened ends where its bytes end.
std::vector<std::uint8_t> charger(Fichier& f)
{
    std::vector<std::uint8_t> o(static_cast<std::size_t>(std::max<std::int32_t>(f.refresh_size(), 0)));
    f.seek(0, 0);
    o.resize(f.read_raw(o.data(), 1, o.size()));
    return o;
}

// One record of a patch: `taille` bytes at `offset`, taken from `donnees`
// or, for an RLE record (donnees null), all equal to `valeur`.
struct Record {
    std::size_t offset;
    std::size_t taille;
    const std::uint8_t* donnees;
    std::uint8_t valeur;
};

// What a whole reading of the patch found.
struct Lecture {
    bool correcte = false;
    std::size_t portee = 0;     // the end of the furthest record (its offset for an empty one)
    bool coupe = false;         // a length follows the trailer
    std::size_t longueur = 0;   // that length
};

// Walks the records of the patch p (header already checked) up to the
// trailer, giving each one to `record`; checks the bytes after the trailer.
template <class F>
Lecture parcourir(const std::vector<std::uint8_t>& p, F&& record)
{
    Lecture l;
    std::size_t i = 5;
    auto champ = [&](int octets, std::size_t& v) {
        if (p.size() - i < static_cast<std::size_t>(octets)) return false;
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
            if (p.size() - i < taille) return l;
            r.donnees = p.data() + i;
            i += taille;
        } else {
            std::size_t compte = 0, valeur = 0;
            if (!champ(2, compte) || !champ(1, valeur)) return l;
            r.taille = compte;
            r.valeur = static_cast<std::uint8_t>(valeur);
        }
        l.portee = std::max(l.portee, r.offset + r.taille);
        record(r);
    }
    // Nothing after the trailer, or the three bytes of the length the
    // modified file was cut to.
    if (p.size() - i == 3) {
        l.coupe = true;
        champ(3, l.longueur);
    } else if (p.size() != i) {
        return l;
    }
    l.correcte = true;
    return l;
}

// The part of the target that records can reach (an offset of three bytes
// plus a block of 65535), held in memory: records become memory copies, and
// the new file is written once at the end.
class Image {
public:
    explicit Image(Fichier& f) : f_(f) {}

    void charger()
    {
        taille_ = static_cast<std::size_t>(std::max<std::int32_t>(f_.refresh_size(), 0));
        octets_.reset(new std::uint8_t[portee]);
        f_.seek(0, 0);
        const std::size_t lus = f_.read_raw(octets_.get(), 1, std::min(taille_, portee));
        // A file cut shorter since it was opened ends where its bytes end.
        if (lus < std::min(taille_, portee)) taille_ = lus;
    }

    std::size_t taille() const { return taille_; }

    void appliquer(const Record& r)
    {
        // A record past the end grows the file with zero bytes up to it.
        if (r.offset > taille_) std::memset(octets_.get() + taille_, 0, r.offset - taille_);
        if (r.donnees)
            std::memcpy(octets_.get() + r.offset, r.donnees, r.taille);
        else
            std::memset(octets_.get() + r.offset, r.valeur, r.taille);
        taille_ = std::max(taille_, r.offset + r.taille);
    }

    // Writes the new file's first `fin` bytes: those held, then the old
    // file's own beyond the records' reach.
    void ecrire(Fichier& sortie, std::size_t fin)
    {
        sortie.ecrire(octets_.get(), std::min(fin, portee));
        std::vector<std::uint8_t> bloc;
        for (std::size_t p = portee; p < fin;) {
            bloc.resize(std::min<std::size_t>(fin - p, 1 << 20));
            f_.seek(static_cast<std::int32_t>(p), 0);
            const std::size_t n = f_.read_raw(bloc.data(), 1, bloc.size());
            if (n == 0) break;  // cut shorter since it was measured
            sortie.ecrire(bloc.data(), n);
            p += n;
        }
    }

    static constexpr std::size_t portee = offset_max + 1 + bloc_max;

private:
    Fichier& f_;
    std::unique_ptr<std::uint8_t[]> octets_;
    std::size_t taille_ = 0;
};

// The whole patch is read and checked before the new file is made, and the
// new file replaces the target only once it is whole: an incorrect patch, a
// full disk or a killed run leave the target exactly as it was.
bool appliquer_ips(Fichier& cible, const std::vector<std::uint8_t>& p, const char* fichier, Avancement& avancement)
{
    std::size_t records = 0;
    const Lecture l = parcourir(p, [&](const Record&) { ++records; });
    const std::size_t avant = static_cast<std::size_t>(std::max<std::int32_t>(cible.refresh_size(), 0));
    if (!l.correcte || (l.coupe && l.longueur > std::max(avant, l.portee))) {
        *sortie << incorrect;
        return false;
    }
    if (l.portee == 0 && !l.coupe) return true;
    Image image(cible);
    image.charger();
    std::size_t fait = 0;
    parcourir(p, [&](const Record& r) {
        image.appliquer(r);
        if (++fait % 4096 == 0) avancement.pourcentage(fait, records);
    });
    const std::size_t fin = l.coupe ? std::min(l.longueur, image.taille()) : image.taille();
    try {
        Remplacement f(fichier);
        image.ecrire(f, fin);
        avancement.effacer();
        f.valider();
    } catch (const error& e) {
        avancement.effacer();
        *sortie << e << '\n';
        return false;
    }
    return true;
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

// The whole patch. Both files are read block by block and each block is
// compared while it is fresh in the cache; only the modified file is kept
// whole, for the bytes of the records (the source's bytes past the modified
// file's end are never needed).
std::vector<std::uint8_t> construire(Fichier& source, Fichier& modifie, Avancement& avancement)
{
    constexpr std::size_t bloc = 256 * 1024;
    std::size_t taille_s = static_cast<std::size_t>(std::max<std::int32_t>(source.refresh_size(), 0));
    std::size_t taille_d = static_cast<std::size_t>(std::max<std::int32_t>(modifie.refresh_size(), 0));
    std::unique_ptr<std::uint8_t[]> d(new std::uint8_t[taille_d > 0 ? taille_d : 1]);
    std::vector<std::uint8_t> a(bloc);
    Redacteur redacteur(d.get());
    Groupes groupes(redacteur);

    bool ouverte = false;  // a difference range runs on from the previous block
    std::size_t debut = 0;
    for (std::size_t pos = 0; pos < taille_d;) {
        avancement.pourcentage(pos, taille_d);
        const std::size_t voulu = std::min(bloc, taille_d - pos);
        const std::size_t nd = modifie.read_raw(d.get() + pos, 1, voulu);
        std::size_t ns = 0;
        if (pos < taille_s) {
            const std::size_t vs = std::min(nd, taille_s - pos);
            ns = source.read_raw(a.data(), 1, vs);
            // A file cut shorter since it was opened ends where its bytes end.
            if (ns < vs) taille_s = pos + ns;
        }
        const std::uint8_t* dp = d.get() + pos;
        for (std::size_t i = 0; i < ns;) {
            if (!ouverte) {
                i += longueur_commune(a.data() + i, dp + i, ns - i);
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
        if (nd < voulu) taille_d = pos;
    }
    if (ouverte) groupes.ajouter(debut, std::min(taille_s, taille_d));
    // Bytes past the source's end; a shorter modified file gives its length.
    if (taille_d > taille_s) groupes.ajouter(taille_s, taille_d);
    groupes.finir();
    return redacteur.fin(taille_d < taille_s, taille_d);
}

// Writes the patch file whole; one that could not be written leaves an
// older patch as it was (the failure is reported and fails the run).
bool ecrire_patch(const char* patch, const std::vector<std::uint8_t>& octets)
{
    try {
        Remplacement f(patch);
        f.ecrire(octets.data(), octets.size());
        f.valider();
        return true;
    } catch (const error& e) {
        *sortie << e << '\n';
        return false;
    }
}

// A patch file's name that asks for BPS: it ends in ".bps", in any case.
bool nom_bps(const char* patch)
{
    const std::size_t n = std::strlen(patch);
    if (n < 4) return false;
    const char* e = patch + n - 4;
    return e[0] == '.' && (e[1] | 0x20) == 'b' && (e[2] | 0x20) == 'p' && (e[3] | 0x20) == 's';
}

// A file's bytes, to be read while its new version is written. A regular
// file is mapped: no copy is made, and its pages come from the system's
// cache as they are read (reading it into memory would cost more than the
// whole application). Anything else is read whole. The mapping stays valid
// when the file is closed and when another file takes its name; a file cut
// shorter by another program during the run would stop the run at a fault,
// which only a concurrent writer of the same file can cause.
class Octets_fichier {
public:
    explicit Octets_fichier(Fichier& f)
    {
        struct stat st;
        const int fd = ::fileno(f.flux());
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            st.st_size <= std::numeric_limits<std::int32_t>::max()) {
            void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                carte_ = p;
                n_ = static_cast<std::size_t>(st.st_size);
                return;
            }
        }
        copie_ = charger(f);
        n_ = copie_.size();
    }
    ~Octets_fichier()
    {
        if (carte_) ::munmap(carte_, n_);
    }
    Octets_fichier(const Octets_fichier&) = delete;
    Octets_fichier& operator=(const Octets_fichier&) = delete;

    const std::uint8_t* data() const { return carte_ ? static_cast<const std::uint8_t*>(carte_) : copie_.data(); }
    // The pages of a mapped file before `jusqua` leave the process's memory;
    // they are read again from the file if they are needed.
    void relacher(std::size_t jusqua) const
    {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        if (carte_ && jusqua >= page) ::madvise(carte_, jusqua / page * page, MADV_DONTNEED);
    }
    std::size_t size() const { return n_; }

private:
    void* carte_ = nullptr;
    std::size_t n_ = 0;
    std::vector<std::uint8_t> copie_;
};

// The target written to the new file as the actions build it, through a
// window of the last bytes: the whole target is never held in memory, and
// its CRC is taken while the window is fresh in the cache. A copy from
// further back than the two last windows reads the bytes back from the file.
class Cible_fichier : public Cible_bps {
public:
    // For a target of `taille` bytes: a small one takes a window of its size.
    Cible_fichier(Remplacement& f, std::size_t taille, Avancement& avancement)
        : f_(f), taille_(taille), fenetre_(std::clamp<std::size_t>(taille, 1, fenetre_max)), w_(fenetre_),
          precedente_(fenetre_), avancement_(avancement)
    {
    }

    void ajouter(const std::uint8_t* d, std::size_t n) override
    {
        while (n > 0) {
            const std::size_t k = std::min(n, fenetre_ - rempli_);
            std::memcpy(w_.data() + rempli_, d, k);
            avancer(k);
            d += k;
            n -= k;
        }
    }

    void recopier(std::size_t depuis, std::size_t n) override
    {
        while (n > 0) {
            std::uint8_t* const o = w_.data() + rempli_;
            std::size_t k = std::min(n, fenetre_ - rempli_);
            if (depuis >= base_) {
                // In this window. Blocks no longer than the distance never overlap.
                const std::size_t ecart = base_ + rempli_ - depuis;
                k = std::min(k, ecart);
                if (ecart == 1)
                    std::memset(o, w_[depuis - base_], k);
                else
                    std::memcpy(o, w_.data() + (depuis - base_), k);
            } else if (depuis >= base_ - n_precedente_) {
                k = std::min(k, base_ - depuis);
                std::memcpy(o, precedente_.data() + (depuis - (base_ - n_precedente_)), k);
            } else {
                k = std::min(k, base_ - n_precedente_ - depuis);
                if (!f_.relire(o, k, depuis)) throw fwrite_error::pour(f_.chemin());
            }
            avancer(k);
            depuis += k;
            n -= k;
        }
    }

    std::uint32_t crc() override
    {
        envoyer();
        return crc_;
    }

private:
    static constexpr std::size_t fenetre_max = std::size_t(1) << 20;

    void avancer(std::size_t k)
    {
        rempli_ += k;
        if (rempli_ == fenetre_) envoyer();
    }

    void envoyer()
    {
        if (rempli_ == 0) return;
        crc_ = crc32(w_.data(), rempli_, crc_);
        f_.ecrire(w_.data(), rempli_);
        base_ += rempli_;
        avancement_.pourcentage(base_, taille_);
        n_precedente_ = rempli_;
        rempli_ = 0;
        w_.swap(precedente_);
    }

    Remplacement& f_;
    const std::size_t taille_;
    const std::size_t fenetre_;
    std::vector<std::uint8_t> w_, precedente_;
    std::size_t base_ = 0;          // the target's position of the window's first byte
    std::size_t rempli_ = 0;        // bytes in the window
    std::size_t n_precedente_ = 0;  // bytes of the window before, just below base_
    std::uint32_t crc_ = 0;
    Avancement& avancement_;
};

// Applies a BPS patch: the result replaces the file only when every check
// passed, so a refused patch leaves it as it was.
bool patcher_bps(Fichier& cible, const std::vector<std::uint8_t>& p, const char* fichier, Avancement& avancement)
{
    const Octets_fichier source(cible);
    cible.close();
    Application_bps a;
    try {
        a = verifier_bps(p, source.data(), source.size());
        if (a.issue == Application_bps::reussie) {
            Remplacement f(fichier);
            if (!f.en_place()) {
                Cible_fichier c(f, a.taille_cible, avancement);
                executer_bps(a, p, source.data(), source.size(), c);
                if (a.issue == Application_bps::reussie) {
                    f.valider();
                    return true;
                }
            } else {
                // A device cannot be read back while it is written: the
                // whole result first.
                a = appliquer_bps(p, source.data(), source.size());
                if (a.issue == Application_bps::reussie) {
                    f.ecrire(a.resultat.data(), a.resultat.size());
                    f.valider();
                    return true;
                }
            }
        }
    } catch (const error& e) {
        avancement.effacer();
        *sortie << e << '\n';
        return false;
    }
    avancement.effacer();
    char texte[160];
    switch (a.issue) {
    case Application_bps::reussie: break;
    case Application_bps::incorrecte: *sortie << incorrect; return false;
    case Application_bps::mauvaise_source:
        std::snprintf(texte, sizeof texte, "\" n'est pas la source du patch (taille %llu au lieu de %llu, CRC %08X au lieu de %08X)\n",
                      static_cast<unsigned long long>(a.taille), static_cast<unsigned long long>(a.taille_attendue),
                      static_cast<unsigned>(a.crc), static_cast<unsigned>(a.crc_attendu));
        *sortie << "Le fichier \"" << fichier << texte;
        return false;
    case Application_bps::mauvais_resultat:
        std::snprintf(texte, sizeof texte, "Le résultat n'a pas le CRC attendu (%08X au lieu de %08X)\n",
                      static_cast<unsigned>(a.crc), static_cast<unsigned>(a.crc_attendu));
        *sortie << texte;
        return false;
    }
    return false;
}

// The BPS patch between the two files, written. The source is read whole,
// in memory that its suffix array reads at random places; the modified file
// is mapped, and its pages are given back as the encoder leaves them behind.
bool creer_bps(const char* source, const char* modifie, const char* patch, Avancement& avancement)
{
    std::vector<std::uint8_t> octets;
    try {
        Fichier a(source, "rb");
        Zone<std::uint8_t> s(static_cast<std::size_t>(std::max<std::int32_t>(a.refresh_size(), 0)));
        a.seek(0, 0);
        // A file cut shorter since it was opened ends where its bytes end.
        const std::size_t ns = s.empty() ? 0 : a.read_raw(s.data(), 1, s.size());
        a.close();
        Fichier b(modifie, "rb");
        const Octets_fichier d(b);
        b.close();
        octets = encoder_bps(s.data(), ns, d.data(), d.size(), &avancement,
                             [&](std::size_t jusqua) { d.relacher(jusqua); });
    } catch (const fopen_error& e) {
        *sortie << e << '\n';
        return false;
    }
    avancement.effacer();
    return ecrire_patch(patch, octets);
}

}  // namespace

bool patcher(const char* fichier, const char* patch)
{
    Fichier cible;
    std::vector<std::uint8_t> p;
    try {
        // Opened for writing so that a file that may not be written is
        // refused at once; it is only read: its new version is a whole file.
        cible.open(fichier, "rb+");
        Fichier f(patch, "rb");
        p = charger(f);
    } catch (const fopen_error& e) {
        *sortie << e << '\n';
        return false;
    }
    Avancement avancement("patcher");
    if (p.size() >= 5 && std::memcmp(p.data(), "PATCH", 5) == 0) return appliquer_ips(cible, p, fichier, avancement);
    if (p.size() >= 4 && std::memcmp(p.data(), "BPS1", 4) == 0) return patcher_bps(cible, p, fichier, avancement);
    *sortie << incorrect;
    return false;
}

bool creer_patch(const char* source, const char* modifie, const char* patch)
{
    // Written over one of its inputs, the patch would replace it.
    if (meme_fichier(patch, source) || meme_fichier(patch, modifie)) {
        *sortie << "Erreur, le fichier \"" << patch << "\" serait à la fois lu et écrit\n";
        return false;
    }
    Avancement avancement("creer_patch");
    if (nom_bps(patch)) return creer_bps(source, modifie, patch, avancement);
    std::vector<std::uint8_t> octets;
    std::size_t hors_portee = 0;
    {
        Fichier a, d;
        try {
            a.open(source, "rb");
            d.open(modifie, "rb");
        } catch (const fopen_error& e) {
            *sortie << e << '\n';
            return false;
        }
        try {
            octets = construire(a, d, avancement);
        } catch (const Hors_portee& h) {
            hors_portee = h.offset;
        }
        avancement.effacer();
    }
    // Created only once both inputs are read; a patch that cannot be made
    // leaves an older one as it was, and the run's status tells the failure.
    if (hors_portee) {
        char position[32];
        std::snprintf(position, sizeof position, "0x%zX", hors_portee);
        *sortie << "Le patch ne peut pas être créé : les fichiers diffèrent au-delà de 16 Mio (position "
                << position << "), hors de portée du format IPS...\n";
        return false;
    }
    return ecrire_patch(patch, octets);
}
