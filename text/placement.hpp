#pragma once
// The steps of a placement into free space, for Espace_libre::placer: the
// strings cut out of an inserted text, shared and put in order, the first
// fit over the free spans, and the writing of the spans' new bytes.
#include <cstdint>
#include <vector>

#include "data/buffer.hpp"
#include "data/fichier.hpp"
#include "tables/octets.hpp"
#include "text/espace_libre.hpp"

namespace placement {

using Zone = Zone_libre;

// Offsets and counts within the text: a text never reaches 2^32 bytes (a
// Buffer counts its bytes in 32 bits), and half-size entries keep the
// tables of a whole script in the caches.
using Indice = std::uint32_t;

// The entries of the tables below are made without a value (their empty
// constructors): every field is written before it is read, and clearing
// tables of a whole script first would only pass over them once more.

// A run of the text, [debut, fin).
struct Bloc {
    Bloc() {}
    Indice debut;
    Indice fin;
};

// One copy to place: where its bytes are in the text, and where they go
// (a ROM offset fits 32 bits: a Fichier's positions do).
struct Copie {
    Copie() {}
    Indice debut;
    Indice taille;
    Indice piece;  // the free span it went into
    Indice offset;
};

// A string placed: its offset in the ROM and its bytes in the text.
struct Pose {
    Pose() {}
    std::int64_t offset;
    Indice debut;
    Indice taille;
};

// The blocks of the text, ascending, for the values given (ascending,
// distinct): without an end code, the runs between consecutive values; with
// one, each value's string up to the end of the first end code at or after
// it, and strings that overlap joined (a pointer into another's string reads
// that string's bytes).
std::vector<Bloc> decouper(const Buffer& texte, const std::vector<Indice>& valeurs, const Octets& code);

// The copies to place, in the order of placement: by decreasing size, equal
// sizes in the order of the text. Blocks of the same bytes share one copy
// (the first's) when partager holds; copie receives each block's copy, and
// ordre the blocks in the order of their copies.
std::vector<Copie> copies_a_placer(const std::uint8_t* texte, const std::vector<Bloc>& blocs, bool partager,
                                   std::vector<Indice>& ordre, std::vector<Indice>& copie);

// x rounded up to a multiple of a.
inline std::int64_t aligner(std::int64_t x, std::int64_t a) { return a == 1 ? x : (x + a - 1) / a * a; }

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
        // Sizes come in decreasing order and rooms only shrink: for the size
        // of the string before, no span ahead of its span has room, so that
        // span is the first fit whenever it still has room.
        std::size_t k;
        if (n == dernier_taille_ && max_[feuilles_ + dernier_] >= n) {
            k = feuilles_ + dernier_;
        } else {
            remonter();
            if (max_[1] < n) return false;
            k = 1;
            while (k < feuilles_) k = 2 * k + (max_[2 * k] < n);
        }
        piece = Indice(k - feuilles_);
        dernier_ = piece;
        dernier_taille_ = n;
        const std::int64_t o = aligner(debuts_[piece], alignement_);
        offset = static_cast<Indice>(o);
        debuts_[piece] = o + n;
        // The nodes above learn of the new room when the tree is next walked
        // down: strings of one size often follow one another into one span.
        max_[k] = place(piece);
        return true;
    }

private:
    // The nodes above the span last given a string made true again: it is
    // the one leaf whose change they have not seen.
    void remonter()
    {
        for (std::size_t k = (feuilles_ + dernier_) / 2; k >= 1; k /= 2) {
            const std::int64_t m = std::max(max_[2 * k], max_[2 * k + 1]);
            if (max_[k] == m) break;  // nothing above changes
            max_[k] = m;
        }
    }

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

// The copies placed, span by span in ascending offset; debut_piece[i] is
// where span i's strings begin, and its last entry the count.
std::vector<Pose> poses_par_piece(const std::vector<Copie>& copies, std::size_t pieces,
                                  std::vector<Indice>& debut_piece);

// Writes into rom the new bytes of every span: its strings, and the filler
// over the rest when there is one (remplissage >= 0).
void ecrire_pieces(Fichier& rom, const std::vector<Zone>& pieces, const std::vector<Pose>& poses,
                   const std::vector<Indice>& debut_piece, const std::uint8_t* texte, int remplissage);

// What the strings leave of the spans, ascending.
std::vector<Zone> zones_restantes(const std::vector<Zone>& pieces, const std::vector<Pose>& poses,
                                  const std::vector<Indice>& debut_piece);

}  // namespace placement
