#pragma once
// BPS patches: the codec on bytes in memory. The files around it (reading
// the patch and the file, replacing the file, writing the patch) are the
// business of `patcher` and `creer_patch` (data/ips.hpp).
//
// A patch is "BPS1", the source size, the target size and the metadata size
// as numbers, the metadata, the actions that build the target, then the
// CRC-32 of the source, of the target and of the patch before this last
// value (4 bytes each, little-endian).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The CRC-32 of zlib (reflected polynomial 0xEDB88320), continued from `crc`
// (0 to start).
std::uint32_t crc32(const std::uint8_t* d, std::size_t n, std::uint32_t crc = 0);

// The patch that turns source into target; no metadata.
std::vector<std::uint8_t> encoder_bps(const std::uint8_t* source, std::size_t ns, const std::uint8_t* cible,
                                      std::size_t nc);

// The outcome of applying a patch to a file's bytes.
struct Application_bps {
    enum Issue { reussie, incorrecte, mauvaise_source, mauvais_resultat } issue = incorrecte;
    std::vector<std::uint8_t> resultat;  // the target, when the patch applied
    // The file's size and CRC against the source's (mauvaise_source), or the
    // result's CRC against the target's (mauvais_resultat).
    std::uint64_t taille = 0, taille_attendue = 0;
    std::uint32_t crc = 0, crc_attendu = 0;
};

// Checks the patch's own CRC, the file against the source, the actions, and
// the result's CRC, in that order; the first that fails ends the work.
Application_bps appliquer_bps(const std::vector<std::uint8_t>& patch, const std::uint8_t* fichier, std::size_t n);
