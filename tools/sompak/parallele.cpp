// Decoding on several threads. The calling thread walks the stream's groups,
// read ahead of it by a thread of its own, and cuts the data into blocks at
// group ends: a block ends at the first group end past its target, and the
// ends of the one-pass decoder's blocks of a megabyte are among them, so
// that a stream that runs out has the same data written before it is
// refused. Each block is decoded by a thread of its own. A block's first
// 256 bytes of history are the end of the block before, not made yet: the
// block is decoded into 16-bit cells, where 256 + h stands for history byte
// h, until its last 256 cells hold no such value, and from there on into
// bytes. Once the block before has its last 256 bytes, the cells become
// bytes: its own last 256 first, so that the next block can go on, then the
// rest. A thread of its own writes the blocks in order as they are done.
#include <sched.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "tools/sompak/codec.hpp"
#include "tools/sompak/decodage.hpp"
#include "tools/sompak/parcours.hpp"

namespace sompak {

namespace {

constexpr std::size_t bloc_lecture = 64 * 1024;  // stream bytes asked for at a time
// Stream bytes read past a block's last group before the block is decoded:
// the decoder reads a few past what it uses, and these must stay as they are.
constexpr std::size_t marge_flux = 64;
constexpr std::size_t pas_propre = 4096;  // data made in cells between looks at the window
constexpr std::size_t rallonge = 1024;    // a block may be that much longer than its target
// The most data a block holds: its target, what it may take from the next
// and a group past that.
constexpr std::size_t plus_long(std::size_t bloc) { return bloc + rallonge + donnees_groupe; }

struct Morceau {
    Point debut;
    std::size_t longueur = 0;
    std::size_t fin_flux = 0;  // the end of the stream as its decoder sees it
    bool dernier = false;
    bool fin_de_bloc = false;  // where the decoder in one pass writes a block
};

// Whether none of the 256 cells at c stands for a history byte.
inline bool sans_historique(const std::uint16_t* c)
{
    unsigned tout = 0;
    for (std::size_t k = 0; k < historique; ++k) tout |= c[k];
    return tout < 256;
}

// Cells [from, to) into bytes, through `table` (256 + h: history byte h).
void resoudre(const std::uint16_t* c, std::uint8_t* out, std::size_t from, std::size_t to, const std::uint8_t* table)
{
    std::size_t k = from;
    for (; k + 16 <= to; k += 16) {
#ifdef __SSE2__
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k + 8));
        // Bytes alone: their high halves are all zero.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_srli_epi16(_mm_or_si128(a, b), 8), _mm_setzero_si128())) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(a, b));
            continue;
        }
        // A run from the history, as zeros give: one value for all.
        const __m128i v = _mm_set1_epi16(short(c[k]));
        if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, v), _mm_cmpeq_epi16(b, v))) == 0xFFFF) {
            std::memset(out + k, table[c[k]], 16);
            continue;
        }
#endif
        for (int j = 0; j < 16; ++j) out[k + std::size_t(j)] = table[c[k + std::size_t(j)]];
    }
    for (; k < to; ++k) out[k] = table[c[k]];
}

template <class T>
std::unique_ptr<T[]> tampon(std::size_t n)
{
    return std::unique_ptr<T[]>(new T[n]);  // left as it is: the pages are touched by the threads
}

class Decodage {
public:
    Decodage(std::size_t size, const Ecrire_donnees& write, unsigned fils, std::size_t bloc)
        : size_(size), bloc_(bloc), write_(write), lecture_max_(size + size / 8 + 64),
          // A block's stream (at most 9/8 of its data), some read past it,
          // and room past that.
          capacite_(plus_long(bloc) + plus_long(bloc) / 8 + 4096 + 2 * marge_flux),
          // Blocks of a megabyte of the one pass are written whole: their
          // blocks must all have a place.
          places_(std::max<std::size_t>(fils + 2, (bloc_donnees + bloc - 1) / bloc + 4)),
          room_(historique + plus_long(bloc) + donnees_groupe + copie_max)
    {
        // Whatever the size: a size that the ROM does not hold asks for
        // nothing more.
        morceaux_.resize(places_);
        queues_.resize(places_);
        fait_.assign(places_, 0);
        for (std::size_t k = 0; k < places_; ++k) {
            flux_.push_back(tampon<std::uint8_t>(capacite_ + marge_flux));
            sorties_.push_back(tampon<std::uint8_t>(room_));
        }
        for (unsigned k = 0; k <= fils; ++k) cellules_.push_back(tampon<std::uint16_t>(room_));
        for (int k = 0; k < 16; ++k) lectures_.push_back(tampon<std::uint8_t>(bloc_lecture));
        tailles_.assign(lectures_.size(), 0);
    }
    Decodage(const Decodage&) = delete;
    Decodage& operator=(const Decodage&) = delete;
    ~Decodage() { arreter(); }

    // The writing thread and `fils` decoding ones; false when none of the
    // latter or not the former could be had.
    bool lancer(unsigned fils, const Lire_flux& read)
    {
        try {
            fils_.emplace_back(&Decodage::ecrivain, this);
            for (unsigned k = 0; k < fils; ++k) fils_.emplace_back(&Decodage::travailleur, this, k + 1);
        } catch (const std::system_error&) {
            if (fils_.size() < 2) {
                arreter();
                return false;
            }
        }
        // Without a reading thread, the walk reads for itself.
        try {
            if (!fini0_) fils_.emplace_back(&Decodage::lecteur, this, std::cref(read));
            lecteur_ = !fini0_;
        } catch (const std::system_error&) {
        }
        return true;
    }

    // Reads the stream ahead of the walk, into a ring of blocks.
    void lecteur(const Lire_flux& read)
    {
        std::size_t total = lu0_;
        for (std::size_t b = 0;; ++b) {
            {
                std::unique_lock<std::mutex> verrou(verrou_lecture_);
                signal_lecture_.wait(verrou, [&] { return fin_lecture_ || b < liberes_ + lectures_.size(); });
                if (fin_lecture_) return;
            }
            std::size_t n = 0;
            std::exception_ptr erreur;
            try {
                n = total < lecture_max_ ? read(lectures_[b % lectures_.size()].get(),
                                                std::min(bloc_lecture, lecture_max_ - total))
                                         : 0;
            } catch (...) {
                erreur = std::current_exception();
            }
            total += n;
            std::lock_guard<std::mutex> verrou(verrou_lecture_);
            tailles_[b % lectures_.size()] = n;
            remplis_ = b + 1;
            erreur_lecture_ = erreur;
            signal_lecture_.notify_all();
            if (n == 0) return;
        }
    }

    // The next stream bytes from the reading thread, at most `most` of them.
    std::size_t prendre(std::uint8_t* to, std::size_t most)
    {
        if (reste_ == 0) {
            std::unique_lock<std::mutex> verrou(verrou_lecture_);
            signal_lecture_.wait(verrou, [&] { return remplis_ > pris_lectures_; });
            reste_ = tailles_[pris_lectures_ % lectures_.size()];
            place_ = 0;
            if (reste_ == 0) return 0;
        }
        const std::uint8_t* from = lectures_[pris_lectures_ % lectures_.size()].get() + place_;
        const std::size_t n = std::min(most, reste_);
        std::copy(from, from + n, to);
        place_ += n;
        reste_ -= n;
        if (reste_ == 0) {
            std::lock_guard<std::mutex> verrou(verrou_lecture_);
            liberes_ = ++pris_lectures_;
            signal_lecture_.notify_all();
        }
        return n;
    }

    // Reads and walks the stream as far as the first block: whether its
    // short copies, whose patterns no branch guesses, make its decoding
    // slower than the writing of the data, so that threads pay.
    bool vaut_la_peine(const Lire_flux& read, unsigned courtes_par_kio)
    {
        std::uint8_t* in = flux_[0].get();
        const std::size_t echantillon = std::min(size_, premier_pas());
        Point p;
        std::size_t courtes = 0;
        while (p.donnees < echantillon) {
            if (lu0_ - p.flux < flux_groupe && !fini0_) {
                const std::size_t most = std::min({bloc_lecture, capacite_ - lu0_, lecture_max_ - lu0_});
                const std::size_t n = most ? read(in + lu0_, most) : 0;
                lu0_ += n;
                fini0_ = n == 0;
                continue;
            }
            if (!parcourir_groupe(in, lu0_, p, echantillon, &courtes)) return false;
        }
        return courtes * 1024 >= std::size_t(courtes_par_kio) * p.donnees;
    }

    // Decodes in one pass, from the stream bytes already read on.
    std::size_t en_un_passage(const Lire_flux& read)
    {
        std::size_t donnes = 0;
        const std::uint8_t* lus = flux_[0].get();
        return decompresser_flux(
            size_,
            [&](std::uint8_t* to, std::size_t most) {
                if (donnes == lu0_) return fini0_ ? 0 : read(to, most);
                const std::size_t n = std::min(most, lu0_ - donnes);
                std::copy(lus + donnes, lus + donnes + n, to);
                donnes += n;
                return n;
            },
            write_, true);
    }

    std::size_t executer(const Lire_flux& read)
    {
        const bool epuise = !parcourir(read);
        travailleur(0);
        arreter();
        if (erreur_) std::rethrow_exception(erreur_);
        if (erreur_lecture_) std::rethrow_exception(erreur_lecture_);
        if (echec_) return donnees_non_ecrites;
        return epuise ? flux_epuise : fin_;
    }

private:
    // Reads the stream and walks it, handing over each block as soon as its
    // stream is read. Each block's stream is read into a place of its own,
    // taken back once the block is written; what was read past its end
    // goes to the next block's place. False when the stream runs out.
    bool parcourir(const Lire_flux& read)
    {
        std::size_t k = 0;     // the block being walked
        std::size_t debut = 0; // stream bytes before its place
        std::size_t lu = lu0_; // bytes in its place
        std::size_t total = lu0_; // stream bytes read
        std::uint8_t* in = flux_[0].get();
        Point p;               // p.flux: in the block's place
        // Blocks end at the first group end past their target, and so do the
        // blocks of the decoder in one pass, a megabyte each: those ends
        // are kept among the blocks' ends, and a stream that runs out gets
        // the same data written before it is refused.
        std::size_t bloc_seul = bloc_donnees, cible = std::min(pas(0), bloc_seul), blocs_entiers = 0;
        bool fini = fini0_;
        auto lire = [&] {
            const std::size_t most = std::min({bloc_lecture, capacite_ - lu, lecture_max_ - total});
            const std::size_t n = most == 0 ? 0 : lecteur_ ? prendre(in + lu, most) : read(in + lu, most);
            lu += n;
            total += n;
            fini = n == 0;
            // The decoders read a few bytes past the stream's end.
            if (fini) std::fill(in + lu, in + lu + marge_flux, std::uint8_t(0));
        };
        while (p.donnees < size_) {
            if (lu - p.flux < flux_groupe && !fini) {
                lire();
                if (arret()) break;
                continue;
            }
            if (lu - p.flux >= flux_groupe) parcourir_groupes(in, lu, p, cible, size_);
            if (p.donnees < cible && (lu - p.flux >= flux_groupe || fini)) {
                // The next group reaches the end of the data, or the stream's.
                if (!parcourir_groupe(in, lu, p, size_)) break;
            }
            if (p.donnees < cible || p.donnees >= size_) continue;
            // Block k ends here: its decoder may read a little past its
            // last group, which is read first.
            while (lu < p.flux + marge_flux && !fini) lire();
            Morceau& m = morceau(k);
            m.longueur = p.donnees - m.debut.donnees;
            m.fin_flux = std::min(lu, p.flux + marge_flux / 2);
            m.fin_de_bloc = p.donnees >= bloc_seul;
            if (m.fin_de_bloc) {
                bloc_seul = p.donnees + bloc_donnees;
                blocs_entiers = k + 1;
            }
            std::uint8_t* suivant = flux_[(k + 1) % places_].get();
            {
                std::unique_lock<std::mutex> verrou(verrou_);
                prets_ = k + 1;
                ecrivables_ = blocs_entiers;
                prises_ = std::max(prises_, k + 1);
                signal_.notify_all();
                signal_.wait(verrou, [&] {
                    return arret_ || (ecrits_ + places_ > k + 1 && en_preparation_ != (k + 1) % places_);
                });
                if (arret_) break;
            }
            std::copy(in + p.flux, in + lu + (fini ? marge_flux : 0), suivant);
            ++k;
            in = suivant;
            debut += p.flux;
            lu -= p.flux;
            p.flux = 0;
            morceau(k) = Morceau();
            morceau(k).debut = p;
            // No block shorter than `rallonge` before the next end of a
            // block in one pass: the one before takes it.
            cible = p.donnees + pas(k);
            if (cible + rallonge > bloc_seul) cible = bloc_seul;
        }
        std::lock_guard<std::mutex> verrou(verrou_);
        if (p.donnees >= size_ && !arret_) {
            if (!fini) std::fill(in + lu, in + lu + marge_flux, std::uint8_t(0));
            Morceau& m = morceau(k);
            m.longueur = size_ - m.debut.donnees;
            m.fin_flux = lu;
            m.dernier = true;
            prets_ = k + 1;
            fin_ = debut + p.flux;
            total_ = prets_;
        } else {
            total_ = blocs_entiers;
        }
        ecrivables_ = total_;
        signal_.notify_all();
        return p.donnees >= size_;
    }

    // The data size of block n: the first ones smaller, so that the writing
    // starts early.
    std::size_t pas(std::size_t n) const { return std::max(bloc_ >> (n < 3 ? 3 - n : 0), std::size_t(1024)); }
    std::size_t premier_pas() const { return pas(0); }

    bool arret()
    {
        std::lock_guard<std::mutex> verrou(verrou_);
        return arret_;
    }

    void arreter()
    {
        {
            std::lock_guard<std::mutex> verrou(verrou_);
            if (total_ == SIZE_MAX) arret_ = true;
            signal_.notify_all();
        }
        {
            std::lock_guard<std::mutex> verrou(verrou_lecture_);
            fin_lecture_ = true;
            signal_lecture_.notify_all();
        }
        for (auto& f : fils_) f.join();
        fils_.clear();
    }

    void travailleur(std::size_t cellules)
    {
        for (;;) {
            std::size_t k;
            {
                std::unique_lock<std::mutex> verrou(verrou_);
                signal_.wait(verrou, [&] { return arret_ || pris_ < prets_ || pris_ >= total_; });
                if (arret_ || pris_ >= total_) return;
                k = pris_++;
            }
            if (!decoder(k, cellules_[cellules].get())) return;
        }
    }

    // Decodes block k; false when the run stops first.
    bool decoder(std::size_t k, std::uint16_t* c)
    {
        const Morceau& m = morceau(k);
        bool connue;  // the history
        {
            std::unique_lock<std::mutex> verrou(verrou_);
            signal_.wait(verrou, [&] { return arret_ || k >= total_ || ecrits_ + places_ > k; });
            if (arret_ || k >= total_) return false;
            connue = queues_connues_ >= k;
        }
        std::uint8_t* out = sorties_[k % places_].get();
        const std::uint8_t* in = flux_[k % places_].get();
        const unsigned decalage = (debut_anneau + unsigned(m.debut.donnees)) & 0xFF;
        const std::size_t limit = historique + m.longueur;
        std::size_t i = m.debut.flux, o = historique;
        int en_attente = m.debut.en_attente;
        std::size_t cellules = historique;  // cells made, from historique on
        if (connue) {
            if (k == 0)
                std::fill(out, out + historique, std::uint8_t(0));
            else
                std::copy(queue(k - 1).begin(), queue(k - 1).end(), out);
        } else {
            for (std::size_t h = 0; h < historique; ++h) c[h] = std::uint16_t(taille_anneau + h);
            bool propre = false;
            while (!propre && limit - o > pas_propre + donnees_groupe && m.fin_flux - i >= flux_groupe) {
                const std::size_t avant = o;
                decoder_groupes(in, i, m.fin_flux, c, o, o + pas_propre, decalage, en_attente);
                propre = sans_historique(c + o - historique);
                if (o == avant) break;
            }
            if (!propre) decoder_jusqua(in, i, m.fin_flux, c, o, limit, decalage, en_attente);
            cellules = o;
            // From here on every copy reads bytes already known.
            for (std::size_t h = o - historique; h < o; ++h) out[h] = std::uint8_t(c[h]);
        }
        decoder_jusqua(in, i, m.fin_flux, out, o, limit, decalage, en_attente);
        if (!connue) {
            {
                std::unique_lock<std::mutex> verrou(verrou_);
                signal_.wait(verrou, [&] { return arret_ || k >= total_ || queues_connues_ >= k; });
                if (arret_ || k >= total_) return false;
            }
            std::uint8_t table[2 * taille_anneau];
            for (std::size_t v = 0; v < std::size_t(taille_anneau); ++v) table[v] = std::uint8_t(v);
            std::copy(queue(k - 1).begin(), queue(k - 1).end(), table + taille_anneau);
            // The last 256 bytes first: the next block waits for them.
            const std::size_t queue = m.dernier ? historique : limit - historique;
            resoudre(c, out, std::max(queue, historique), std::max(cellules, queue), table);
            publier(k, out + limit - historique);
            resoudre(c, out, historique, std::min(cellules, queue), table);
        } else {
            publier(k, out + limit - historique);
        }
        std::lock_guard<std::mutex> verrou(verrou_);
        fait_[k % places_] = 1;
        signal_.notify_all();
        return true;
    }

    // Block k's last 256 bytes are known.
    void publier(std::size_t k, const std::uint8_t* fin)
    {
        if (!morceau(k).dernier) std::copy(fin, fin + historique, queue(k).begin());
        std::lock_guard<std::mutex> verrou(verrou_);
        queues_connues_ = k + 1;
        signal_.notify_all();
    }

    void ecrivain()
    {
        // Before there is anything to write, the stream's places that the
        // walk has not reached yet are touched, so that their pages are
        // not first found missing by the walk, which everything waits on.
        for (std::size_t j = 1; j < places_; ++j) {
            {
                std::lock_guard<std::mutex> verrou(verrou_);
                if (arret_ || ecrivables_ > 0 || prises_ >= j) break;
                en_preparation_ = j;
            }
            std::fill(flux_[j].get(), flux_[j].get() + capacite_, std::uint8_t(0));
            std::lock_guard<std::mutex> verrou(verrou_);
            en_preparation_ = SIZE_MAX;
            signal_.notify_all();
        }
        for (std::size_t k = 0;; ++k) {
            {
                std::unique_lock<std::mutex> verrou(verrou_);
                signal_.wait(verrou, [&] { return arret_ || k >= total_ || (k < ecrivables_ && fait_[k % places_]); });
                if (arret_ || k >= total_) return;
            }
            bool ok = false;
            std::exception_ptr erreur;
            try {
                ok = write_(sorties_[k % places_].get() + historique, morceau(k).longueur);
            } catch (...) {
                erreur = std::current_exception();
            }
            std::lock_guard<std::mutex> verrou(verrou_);
            fait_[k % places_] = 0;  // the place is free for the block that takes it next
            ecrits_ = k + 1;
            if (!ok) {
                echec_ = !erreur;
                erreur_ = erreur;
                arret_ = true;
            }
            signal_.notify_all();
            if (!ok) return;
        }
    }

    const std::size_t size_, bloc_;
    const Ecrire_donnees& write_;
    const std::size_t lecture_max_, capacite_, places_, room_;
    std::vector<std::unique_ptr<std::uint8_t[]>> flux_;      // a place per block being made
    // Per place, for the block that has it: each as it stands once handed
    // over, its last 256 bytes, and whether it is decoded.
    std::vector<Morceau> morceaux_;
    Morceau& morceau(std::size_t k) { return morceaux_[k % places_]; }
    std::array<std::uint8_t, taille_anneau>& queue(std::size_t k) { return queues_[k % places_]; }
    std::vector<std::array<std::uint8_t, taille_anneau>> queues_;
    std::vector<std::unique_ptr<std::uint8_t[]>> sorties_;    // a place per block being made
    std::vector<std::unique_ptr<std::uint16_t[]>> cellules_;  // per thread
    std::vector<std::thread> fils_;
    std::size_t fin_ = 0;  // stream bytes used
    std::size_t lu0_ = 0;  // stream bytes read before the threads start, into the first place
    bool fini0_ = false;

    // The blocks read ahead: filled by the reading thread, taken in order by
    // the walk, which gives each back once it has copied all of it.
    bool lecteur_ = false;
    std::vector<std::unique_ptr<std::uint8_t[]>> lectures_;
    std::vector<std::size_t> tailles_;
    std::size_t reste_ = 0, place_ = 0, pris_lectures_ = 0;  // the walk's own
    std::mutex verrou_lecture_;
    std::condition_variable signal_lecture_;
    std::size_t remplis_ = 0, liberes_ = 0;
    bool fin_lecture_ = false;
    std::exception_ptr erreur_lecture_;

    std::mutex verrou_;
    std::condition_variable signal_;
    std::size_t prets_ = 0, total_ = SIZE_MAX, pris_ = 0, queues_connues_ = 0, ecrits_ = 0;
    std::size_t ecrivables_ = 0;  // blocks that may be written: up to the last end of a block in one pass
    std::size_t prises_ = 0;          // the stream's places the walk has taken (the first round)
    std::size_t en_preparation_ = SIZE_MAX;  // the place the writing thread is touching, if any
    std::vector<char> fait_;
    bool arret_ = false, echec_ = false;
    std::exception_ptr erreur_;
};

}  // namespace

unsigned processeurs_disponibles()
{
    cpu_set_t set;
    unsigned n = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = unsigned(CPU_COUNT(&set));
    if (n == 0) n = std::thread::hardware_concurrency();
    return n;
}

std::size_t decompresser_en_parallele(std::size_t size, const Lire_flux& read, const Ecrire_donnees& write,
                                      unsigned fils, std::size_t bloc, unsigned courtes_par_kio)
{
    bloc = std::max(bloc, std::size_t(4 * taille_anneau));
    if (fils == 0 || size <= bloc) return decompresser_flux(size, read, write, true);
    Decodage decodage(size, write, fils, bloc);
    if (!decodage.vaut_la_peine(read, courtes_par_kio) || !decodage.lancer(fils, read))
        return decodage.en_un_passage(read);
    return decodage.executer(read);
}

}  // namespace sompak
