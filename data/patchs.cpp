#include "data/patchs.hpp"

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
#include "data/fichier.hpp"
#include "data/ips.hpp"
#include "data/output.hpp"
#include "data/rapport.hpp"
#include "data/remplacement.hpp"
#include "data/zone.hpp"

namespace {

const char* const incorrect = "Le patch est incorrect...\n";

// The whole file, read from its start; a file cut shorter since it was
// opened ends where its bytes end.
std::vector<std::uint8_t> charger(Fichier& f)
{
    std::vector<std::uint8_t> o(static_cast<std::size_t>(std::max<std::int32_t>(f.refresh_size(), 0)));
    f.seek(0, 0);
    o.resize(f.read_raw(o.data(), 1, o.size()));
    return o;
}

// Writes the patch file whole; one that could not be written leaves an
// older patch as it was (the failure is reported and fails the run).
bool ecrire_patch(const char* patch, const std::vector<std::uint8_t>& octets, Output& o)
{
    return rapporter_erreurs<error>(o, [&] {
        Remplacement f(patch);
        f.ecrire(octets.data(), octets.size());
        f.valider();
        return true;
    });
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

// ---- IPS ----

// The whole patch is read and checked before the new file is made, and the
// new file replaces the target only once it is whole: an incorrect patch, a
// full disk or a killed run leave the target exactly as it was. The part of
// the target that records can reach is held in memory, where records become
// memory copies; the new file is written once at the end.
bool patcher_ips(Fichier& cible, const std::vector<std::uint8_t>& p, const char* fichier, Avancement& avancement,
                 Output& o)
{
    const Lecture_ips l = lire_ips(p.data(), p.size());
    const std::size_t avant = static_cast<std::size_t>(std::max<std::int32_t>(cible.refresh_size(), 0));
    if (!l.correcte || (l.coupe && l.longueur > std::max(avant, l.portee))) {
        o << incorrect;
        return false;
    }
    if (l.portee == 0 && !l.coupe) return true;
    std::unique_ptr<std::uint8_t[]> octets(new std::uint8_t[portee_ips]);
    cible.seek(0, 0);
    // A file cut shorter since it was measured ends where its bytes end.
    std::size_t taille = cible.read_raw(octets.get(), 1, std::min(avant, portee_ips));
    if (taille == std::min(avant, portee_ips)) taille = avant;
    taille = appliquer_ips(p.data(), p.size(), l, octets.get(), taille, &avancement);
    const std::size_t fin = l.coupe ? std::min(l.longueur, taille) : taille;
    try {
        Remplacement f(fichier);
        // The bytes held, then the old file's own beyond the records' reach.
        f.ecrire(octets.get(), std::min(fin, portee_ips));
        std::vector<std::uint8_t> bloc;
        for (std::size_t pos = portee_ips; pos < fin;) {
            bloc.resize(std::min<std::size_t>(fin - pos, 1 << 20));
            cible.seek(static_cast<std::int32_t>(pos), 0);
            const std::size_t n = cible.read_raw(bloc.data(), 1, bloc.size());
            if (n == 0) break;  // cut shorter since it was measured
            f.ecrire(bloc.data(), n);
            pos += n;
        }
        avancement.effacer();
        f.valider();
    } catch (const error& e) {
        avancement.effacer();
        o << e << '\n';
        return false;
    }
    return true;
}

// The IPS patch between the two files, written. Both are mapped (or read
// whole): only the bytes where they differ are copied, into the records.
bool creer_ips(const char* source, const char* modifie, const char* patch, Avancement& avancement, Output& o)
{
    Creation_ips c;
    {
        Fichier a, d;
        try {
            a.open(source, "rb");
            d.open(modifie, "rb");
        } catch (const fopen_error& e) {
            o << e << '\n';
            return false;
        }
        const Octets_fichier s(a), m(d);
        a.close();
        d.close();
        c = creer_ips(s.data(), s.size(), m.data(), m.size(), &avancement);
        avancement.effacer();
    }
    // Created only once both inputs are read; a patch that cannot be made
    // leaves an older one as it was, and the run's status tells the failure.
    if (c.hors_portee) {
        char position[32];
        std::snprintf(position, sizeof position, "0x%zX", c.hors_portee);
        o << "Le patch ne peut pas être créé : les fichiers diffèrent au-delà de 16 Mio (position " << position
          << "), hors de portée du format IPS...\n";
        return false;
    }
    return ecrire_patch(patch, c.patch, o);
}

// ---- BPS ----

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
bool patcher_bps(Fichier& cible, const std::vector<std::uint8_t>& p, const char* fichier, Avancement& avancement,
                 Output& o)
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
        o << e << '\n';
        return false;
    }
    avancement.effacer();
    char texte[160];
    switch (a.issue) {
    case Application_bps::reussie: break;
    case Application_bps::incorrecte: o << incorrect; return false;
    case Application_bps::mauvaise_source:
        std::snprintf(texte, sizeof texte, "\" n'est pas la source du patch (taille %llu au lieu de %llu, CRC %08X au lieu de %08X)\n",
                      static_cast<unsigned long long>(a.taille), static_cast<unsigned long long>(a.taille_attendue),
                      static_cast<unsigned>(a.crc), static_cast<unsigned>(a.crc_attendu));
        o << "Le fichier \"" << fichier << texte;
        return false;
    case Application_bps::mauvais_resultat:
        std::snprintf(texte, sizeof texte, "Le résultat n'a pas le CRC attendu (%08X au lieu de %08X)\n",
                      static_cast<unsigned>(a.crc), static_cast<unsigned>(a.crc_attendu));
        o << texte;
        return false;
    }
    return false;
}

// The BPS patch between the two files, written. The source is read whole,
// in memory that its suffix array reads at random places; the modified file
// is mapped, and its pages are given back as the encoder leaves them behind.
bool creer_bps(const char* source, const char* modifie, const char* patch, Avancement& avancement, Output& o)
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
        o << e << '\n';
        return false;
    }
    avancement.effacer();
    return ecrire_patch(patch, octets, o);
}

}  // namespace

bool patcher(const char* fichier, const char* patch, Output& o)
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
        o << e << '\n';
        return false;
    }
    Avancement avancement("patcher");
    if (p.size() >= 5 && std::memcmp(p.data(), "PATCH", 5) == 0) return patcher_ips(cible, p, fichier, avancement, o);
    if (p.size() >= 4 && std::memcmp(p.data(), "BPS1", 4) == 0) return patcher_bps(cible, p, fichier, avancement, o);
    o << incorrect;
    return false;
}

bool creer_patch(const char* source, const char* modifie, const char* patch, Output& o)
{
    // Written over one of its inputs, the patch would replace it.
    if (meme_fichier(patch, source) || meme_fichier(patch, modifie)) {
        o << "Erreur, le fichier \"" << patch << "\" serait à la fois lu et écrit\n";
        return false;
    }
    Avancement avancement("creer_patch");
    if (nom_bps(patch)) return creer_bps(source, modifie, patch, avancement, o);
    return creer_ips(source, modifie, patch, avancement, o);
}
