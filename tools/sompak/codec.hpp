#pragma once
// The sompak stream: a 256-byte ring, groups of one control byte and up to
// eight items (1 = literal byte, 0 = copy), copies of 2 to 17 bytes whose
// lengths are packed two to a byte.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sompak {

constexpr int taille_anneau = 256;
constexpr int debut_anneau = 239;   // first write position of both directions
constexpr int copie_min = 2;
constexpr int copie_max = 17;
constexpr int fenetre = 239;      // candidates P-1 .. P-239, nearest first

// The compressor's ring. Besides the bytes it keeps, for every byte value,
// the set of ring positions that hold it, so that a search starts from the
// few candidates whose first bytes match instead of trying all 239.
class Anneau {
public:
    Anneau();
    std::uint8_t operator[](int position) const { return octets_[position & 0xFF]; }
    void fixer(int position, std::uint8_t value);
    // Sets `count` bytes from `position` on (wrapping), at most 256.
    void charger(int position, const std::uint8_t* from, std::size_t count);

    // Bytes position .. position+255 are readable without wrapping.
    const std::uint8_t* miroir() const { return octets_; }
    // Value's places, bit 255 - p (and 511 - p) standing for position p.
    const std::uint64_t* places(std::uint8_t value) const { return places_[value]; }

private:
    std::uint8_t octets_[2 * taille_anneau];
    std::uint64_t places_[256][8];
};

// Longest match for the bytes at `position` among the 239 positions before
// it (nearest first, ties to the nearest, at most 17 bytes); the source goes
// to `source`. No matching byte at all: length 0, source 0.
int findSequence(const Anneau& ring, int position, int& source);

// Encodes `size` bytes into `output` (replacing its contents) and returns
// the number of stream bytes.
std::size_t compressData(const std::uint8_t* input, std::vector<std::uint8_t>& output,
                         std::size_t size);

// Returned by the decoders when the stream needs more bytes than there are.
constexpr std::size_t flux_epuise = static_cast<std::size_t>(-1);
// Returned by decompresser_flux when its data could not be passed on.
constexpr std::size_t donnees_non_ecrites = static_cast<std::size_t>(-2);

// Fills up to `most` bytes at `to` with the next stream bytes; 0 at its end.
using Lire_flux = std::function<std::size_t(std::uint8_t* to, std::size_t most)>;
// Takes the next `count` data bytes; false when they could not be kept.
using Ecrire_donnees = std::function<bool(const std::uint8_t* from, std::size_t count)>;

// Decodes exactly `size` bytes, asking `read` for the stream as it is needed
// (in blocks, so that a little more may be read than is used) and handing
// the data to `write` in large blocks. Returns the number of stream bytes
// used, flux_epuise or donnees_non_ecrites (a write that failed before the
// stream ran out). Holds about a megabyte, whatever the size; two with
// `en_fond`, where `write` is called on a thread of its own (one block at a
// time, in order, all done on return) while the next block is decoded.
std::size_t decompresser_flux(std::size_t size, const Lire_flux& read, const Ecrire_donnees& write,
                              bool en_fond = false);

// As decompresser_flux with `en_fond`, the decoding spread over `fils`
// threads besides the caller's, which walks the stream's groups ahead of
// them (a thread of its own reading the stream up to a megabyte ahead of
// the walk, never more than size + size/8 + 64 bytes in all): the data is
// cut into blocks of about `bloc` bytes (at least 1 KiB; the first three
// smaller), each decoded by a thread of its own, and written in order.
// About `fils` + 2 blocks of data and their streams are held (more for
// blocks much smaller than a megabyte), and `fils` + 1 of twice that.
// Data whose first block has fewer than `courtes_par_kio` copies shorter
// than 17 per KiB decodes faster than it is written: like data of one
// block or less, or when no thread is to be had, it is decoded by
// decompresser_flux. Same results as decompresser_flux for every stream
// and number of threads, the data written before a stream runs out
// included.
std::size_t decompresser_en_parallele(std::size_t size, const Lire_flux& read, const Ecrire_donnees& write,
                                      unsigned fils, std::size_t bloc = std::size_t(512) << 10,
                                      unsigned courtes_par_kio = 48);

// The processors this process may run on.
unsigned processeurs_disponibles();

// Decodes exactly `size` bytes into `output` from the `available` bytes at
// `compressed` and returns the number of stream bytes used, or flux_epuise.
std::size_t decompressData(const std::uint8_t* compressed, std::size_t available,
                           std::uint8_t* output, std::size_t size);

}  // namespace sompak
