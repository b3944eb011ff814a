#pragma once
// The sompak stream: a 256-byte ring, groups of one control byte and up to
// eight items (1 = literal byte, 0 = copy), copies of 2 to 17 bytes whose
// lengths are packed two to a byte.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sompak {

constexpr int ringSize = 256;
constexpr int ringStart = 239;   // first write position of both directions
constexpr int minCopy = 2;
constexpr int maxCopy = 17;
constexpr int window = 239;      // candidates P-1 .. P-239, nearest first

// The compressor's ring. Besides the bytes it keeps, for every byte value,
// the set of ring positions that hold it, so that a search starts from the
// few candidates whose first bytes match instead of trying all 239.
class Ring {
public:
    Ring();
    std::uint8_t operator[](int position) const { return bytes_[position & 0xFF]; }
    void set(int position, std::uint8_t value);
    // Sets `count` bytes from `position` on (wrapping), at most 256.
    void load(int position, const std::uint8_t* from, std::size_t count);

    // Bytes position .. position+255 are readable without wrapping.
    const std::uint8_t* mirrored() const { return bytes_; }
    // Value's positions, bit 255 - p (and 511 - p) standing for position p.
    const std::uint64_t* positions(std::uint8_t value) const { return where_[value]; }

private:
    std::uint8_t bytes_[2 * ringSize];
    std::uint64_t where_[256][8];
};

// Longest match for the bytes at `position` among the 239 positions before
// it (nearest first, ties to the nearest, at most 17 bytes); the source goes
// to `source`. No matching byte at all: length 0, source 0.
int findSequence(const Ring& ring, int position, int& source);

// Encodes `size` bytes into `output` (replacing its contents) and returns
// the number of stream bytes.
std::size_t compressData(const std::uint8_t* input, std::vector<std::uint8_t>& output,
                         std::size_t size);

// Returned by the decoders when the stream needs more bytes than there are.
constexpr std::size_t streamOverrun = static_cast<std::size_t>(-1);
// Returned by decompressStream when its data could not be passed on.
constexpr std::size_t dataUnwritten = static_cast<std::size_t>(-2);

// Fills up to `most` bytes at `to` with the next stream bytes; 0 at its end.
using ReadStream = std::function<std::size_t(std::uint8_t* to, std::size_t most)>;
// Takes the next `count` data bytes; false when they could not be kept.
using WriteData = std::function<bool(const std::uint8_t* from, std::size_t count)>;

// Decodes exactly `size` bytes, asking `read` for the stream as it is needed
// (in blocks, so that a little more may be read than is used) and handing
// the data to `write` in large blocks. Returns the number of stream bytes
// used, streamOverrun or dataUnwritten. Holds about a megabyte, whatever
// the size.
std::size_t decompressStream(std::size_t size, const ReadStream& read, const WriteData& write);

// Decodes exactly `size` bytes into `output` from the `available` bytes at
// `compressed` and returns the number of stream bytes used, or streamOverrun.
std::size_t decompressData(const std::uint8_t* compressed, std::size_t available,
                           std::uint8_t* output, std::size_t size);

}  // namespace sompak
