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
#include <functional>
#include <string>
#include <vector>

// The CRC-32 of zlib (reflected polynomial 0xEDB88320), continued from `crc`
// (0 to start).
std::uint32_t crc32(const std::uint8_t* d, std::size_t n, std::uint32_t crc = 0);

class Avancement;

// The patch that turns source into target; no metadata. The progress goes to
// `avancement`, when given; `relacher`, when given, is told as the work goes
// on that the target's bytes before a position are seldom read again (a
// mapped file may give their pages back: they are read again from the file
// when they are needed).
std::vector<std::uint8_t> encoder_bps(const std::uint8_t* source, std::size_t ns, const std::uint8_t* cible,
                                      std::size_t nc, Avancement* avancement = nullptr,
                                      const std::function<void(std::size_t)>& relacher = {});

// The outcome of applying a patch to a file's bytes.
struct Application_bps {
    enum Issue { reussie, incorrecte, mauvaise_source, mauvais_resultat } issue = incorrecte;
    std::vector<std::uint8_t> resultat;  // the target, when appliquer_bps applied the patch
    // The file's size and CRC against the source's (mauvaise_source), or the
    // result's CRC against the target's (mauvais_resultat).
    std::uint64_t taille = 0, taille_attendue = 0;
    std::uint32_t crc = 0, crc_attendu = 0;
    // Of a patch that verifier_bps accepted: the target's size, and where
    // the actions start in the patch.
    std::size_t taille_cible = 0, actions = 0;
};

// Where the actions put the target, from its start on.
class Cible_bps {
public:
    virtual ~Cible_bps() = default;
    // Appends n bytes.
    virtual void ajouter(const std::uint8_t* d, std::size_t n) = 0;
    // Appends n bytes copied from `depuis` on, a position before the end:
    // the copy may read bytes it writes itself.
    virtual void recopier(std::size_t depuis, std::size_t n) = 0;
    // The CRC of every byte appended.
    virtual std::uint32_t crc() = 0;
};

// The first checks: the patch's own CRC, then the file against the source.
// `reussie` when the actions may be run.
Application_bps verifier_bps(const std::vector<std::uint8_t>& patch, const std::uint8_t* fichier, std::size_t n);

// The actions of a patch that verifier_bps accepted for that file, into
// `cible`, then the result's CRC; sets a.issue (and the CRCs of a wrong
// result). What `cible` throws passes through.
void executer_bps(Application_bps& a, const std::vector<std::uint8_t>& patch, const std::uint8_t* fichier,
                  std::size_t n, Cible_bps& cible);

// Both, the target kept in memory (`resultat`).
Application_bps appliquer_bps(const std::vector<std::uint8_t>& patch, const std::uint8_t* fichier, std::size_t n);
