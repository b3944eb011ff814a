#pragma once
// The stream's structure alone: where each group starts in the stream and in
// the data, without making the data. A group's stream size follows from its
// control byte and whether a length byte is open; its data size from its
// literals and the halves of its length bytes.
#include <cstddef>
#include <cstdint>

namespace sompak {

// The start of a group: its control byte's place in the stream, the data
// bytes before it, and the low half of the length byte left open (-1: none).
struct Point {
    std::size_t flux = 0;
    std::size_t donnees = 0;
    int en_attente = -1;
};

// Walks whole groups from `p` while the stream at hand holds them (end -
// p.flux >= 17) and each ends before `size`; stops after the first group
// that ends at or past `cible`. A group that would reach `size` is left to
// parcourir_groupe.
void parcourir_groupes(const std::uint8_t* in, std::size_t end, Point& p, std::size_t cible, std::size_t size);

// Walks one group from `p` item after item, as far as `size`, checking that
// the stream holds each item as the decoder does; false when it runs out.
// Copies shorter than 17 are counted in `courtes`, when given.
bool parcourir_groupe(const std::uint8_t* in, std::size_t end, Point& p, std::size_t size,
                      std::size_t* courtes = nullptr);

}  // namespace sompak
