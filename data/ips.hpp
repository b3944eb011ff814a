#pragma once
// IPS patches: the codec on bytes in memory. The files around it (reading
// the patch and the file, replacing the file, writing the patch) are the
// business of `patcher` and `creer_patch` (data/patchs.hpp).
//
// A patch is "PATCH", records, then the trailer "EOF". A record is an offset
// of three bytes and a size of two, followed by that many bytes; a size of 0
// makes it a run: a count of two bytes and the one byte repeated. A length
// of three bytes after the trailer cuts the file to it.
#include <cstddef>
#include <cstdint>
#include <vector>

class Avancement;

// Records reach at most this far: an offset of three bytes plus a block of
// 65535.
constexpr std::size_t portee_ips = 0xFFFFFF + 1 + 65535;

// What a whole reading of a patch found.
struct Lecture_ips {
    bool correcte = false;      // the header, every record whole, nothing unknown after the trailer
    std::size_t records = 0;
    std::size_t portee = 0;     // the end of the furthest record (its offset for an empty one)
    bool coupe = false;         // a length follows the trailer
    std::size_t longueur = 0;   // that length
};

// Reads and checks the whole patch, applying nothing.
Lecture_ips lire_ips(const std::uint8_t* patch, std::size_t n);

// Applies the records of a patch that lire_ips found correct to `octets`,
// which hold the file's first `taille` bytes and have room for portee_ips
// bytes. A record past the end grows the file with zero bytes up to it.
// Returns the size of the bytes held afterwards (the length after the
// trailer is the caller's). The progress goes to `avancement`, when given.
std::size_t appliquer_ips(const std::uint8_t* patch, std::size_t n, const Lecture_ips& lecture,
                          std::uint8_t* octets, std::size_t taille, Avancement* avancement = nullptr);

// The patch that turns the source into the modified bytes; a shorter
// modified file has its length written after the trailer.
struct Creation_ips {
    std::vector<std::uint8_t> patch;
    // Not 0 when the patch cannot be made: the first position that three
    // bytes cannot address where a record would start.
    std::size_t hors_portee = 0;
};
Creation_ips creer_ips(const std::uint8_t* source, std::size_t ns, const std::uint8_t* modifie, std::size_t nm,
                       Avancement* avancement = nullptr);
