#pragma once
// A file's suffix array, its entries packed to the bits that a position
// needs (28 for 256 MiB, in place of 32): searches hold less than four bytes
// per byte of the file. Up to source_tassee_min bytes, the sort on several
// cores (from 1 MiB on, unless the file is mostly made of repeats) or
// libdivsufsort sorts into four bytes per entry, packed in place after the
// sort; past it, the sort on several cores fills the packed entries a
// sixteenth of the array at a time, or a sort by induction writes them
// itself, slower, both without the four bytes per byte beside the file (an
// eighth of a byte per byte more).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/zone.hpp"

constexpr std::size_t source_tassee_min = std::size_t(128) << 20;

// An array of numbers of `bits` bits each (at most 32), one after the other
// from bit `debut` of `o`; eight bytes past the last one stay readable.
struct Tasse {
    std::uint8_t* o = nullptr;
    std::size_t debut = 0;
    unsigned bits = 32;

    std::size_t get(std::size_t i) const
    {
        const std::size_t bit = debut + i * bits;
        std::uint64_t v;
        std::memcpy(&v, o + (bit >> 3), 8);
        return static_cast<std::size_t>((v >> (bit & 7)) & ((std::uint64_t(1) << bits) - 1));
    }
    void set(std::size_t i, std::size_t x)
    {
        const std::size_t bit = debut + i * bits;
        std::uint64_t v;
        std::memcpy(&v, o + (bit >> 3), 8);
        v &= ~(((std::uint64_t(1) << bits) - 1) << (bit & 7));
        v |= std::uint64_t(x) << (bit & 7);
        std::memcpy(o + (bit >> 3), &v, 8);
    }
    const void* adresse(std::size_t i) const { return o + ((debut + i * bits) >> 3); }
    // The same array from entry k on.
    Tasse depuis(std::size_t k) const { return Tasse{o, debut + k * bits, bits}; }
};

// The bytes that n entries of `bits` bits take, with the eight after them.
inline std::size_t taille_tassee(std::size_t n, unsigned bits) { return (n * bits + 7) / 8 + 8; }

// Sorts the n suffixes of s (n < 2^bits) into `sortie`, of taille_tassee(n,
// bits) bytes. False when the memory of the work cannot be had.
bool trier_suffixes(const std::uint8_t* s, std::size_t n, std::uint8_t* sortie, unsigned bits);

class Suffixes {
public:
    // False when the memory cannot be had.
    bool trier(const std::uint8_t* s, std::size_t n);

    bool empty() const { return n_ == 0; }

    std::size_t operator[](std::size_t k) const
    {
        const std::size_t bit = k * bits_;
        std::uint64_t v;
        std::memcpy(&v, zone_.data() + (bit >> 3), 8);
        return static_cast<std::size_t>((v >> (bit & 7)) & masque_);
    }

    const void* adresse(std::size_t k) const { return zone_.data() + (k * bits_ >> 3); }

private:
    bool trier_court(const std::uint8_t* s, std::size_t n);

    Zone<std::uint8_t> zone_;
    std::size_t n_ = 0;
    unsigned bits_ = 32;
    std::uint64_t masque_ = 0;
};
