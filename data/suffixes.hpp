#pragma once
// The suffix array of a large file built straight into its packed form, each
// entry on the bits that a position needs: the sort holds no array of four
// bytes per byte beside the bytes, only an eighth of a byte per byte more.
#include <cstddef>
#include <cstdint>
#include <cstring>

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
