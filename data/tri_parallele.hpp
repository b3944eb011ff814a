#pragma once
// The suffix array of a file sorted on several cores: the suffixes are put
// in buckets by their first two bytes, each bucket is sorted apart (by eight
// bytes at a time, a byte at a time while it is large), and the suffixes
// that still share many bytes are sorted by the rank of the suffix as many
// bytes further, round after round, the bytes known shared growing by those
// of that suffix's group each time (runs of one byte by their lengths
// first). A file made mostly
// of repeats (runs of a byte, short periods, many copies of its blocks) is
// left to the one-core sort, which is built for it.
#include <cstddef>
#include <cstdint>

#include "data/suffixes.hpp"

struct Reglages_tri {
    unsigned fils = 0;                      // threads; 0: the processor's cores, at most 8
    std::size_t profondeur = 64;            // bytes shared past which the ranks take over
    std::size_t grand_groupe = 1 << 16;     // suffixes in a group sorted a byte at a time
    std::size_t repetes_sur = 64;           // gives up past n / repetes_sur suffixes left to the ranks
                                            // (and on runs and short periods); 1: never
};

// Sorts the n suffixes of s (n < 2^32) into sa. False, with sa holding
// nothing of use, when the file is too repetitive for this sort or the
// memory of the work cannot be had.
bool trier_en_parallele(const std::uint8_t* s, std::size_t n, std::uint32_t* sa, const Reglages_tri& r = {});

// The same into packed entries (`sortie` zero at the start), sorted a part
// of the array at a time in four bytes an entry: a sixteenth of the file's
// size beside it, or its largest bucket of suffixes by their first two
// bytes (past an eighth, the sort gives up).
bool trier_en_parallele(const std::uint8_t* s, std::size_t n, Tasse sortie, const Reglages_tri& r = {});

// The n entries of four bytes at the start of `zone` packed in place into
// entries of `bits` bits, on several cores.
void tasser_sur_place(std::uint8_t* zone, std::size_t n, unsigned bits);
