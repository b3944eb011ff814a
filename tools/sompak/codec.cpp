#include "tools/sompak/codec.hpp"

#include <algorithm>
#include <cstring>

namespace sompak {

Ring::Ring()
{
    std::memset(bytes_, 0, sizeof bytes_);
    std::memset(where_, 0, sizeof where_);
    for (auto& word : where_[0]) word = ~std::uint64_t(0);
}

void Ring::set(int position, std::uint8_t value)
{
    position &= 0xFF;
    const std::uint8_t old = bytes_[position];
    if (old == value) return;
    const unsigned low = 255 - position, high = 511 - position;
    where_[old][low >> 6] &= ~(std::uint64_t(1) << (low & 63));
    where_[old][high >> 6] &= ~(std::uint64_t(1) << (high & 63));
    where_[value][low >> 6] |= std::uint64_t(1) << (low & 63);
    where_[value][high >> 6] |= std::uint64_t(1) << (high & 63);
    bytes_[position] = bytes_[position + ringSize] = value;
}

void Ring::load(int position, const std::uint8_t* from, std::size_t count)
{
    position &= 0xFF;
    // Inside a run the ring already holds these bytes: nothing to index.
    if (count <= std::size_t(ringSize) && std::memcmp(bytes_ + position, from, count) == 0) return;
    for (std::size_t i = 0; i < count; ++i) set(position + int(i), from[i]);
}

namespace {

// A set of candidates, bit t standing for the ring position P - 1 - t.
struct Candidates {
    std::uint64_t w[4];
    bool empty() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
};

// The candidates q of a search at `position` with ring[q + offset] == value.
// Positions are stored reversed and twice over, so this is one 256-bit
// window of the stored 512 bits, read from bit (-(position + offset)) mod 256.
inline Candidates holding(const Ring& ring, std::uint8_t value, int position, int offset)
{
    const std::uint64_t* stored = ring.positions(value);
    const unsigned from = (256u - unsigned(position + offset)) & 0xFF;
    const unsigned word = from >> 6, bit = from & 63;
    Candidates c;
    for (unsigned j = 0; j < 4; ++j)
        c.w[j] = (stored[word + j] >> bit) | ((stored[word + j + 1] << 1) << (63 - bit));
    return c;
}

inline int lowest(std::uint64_t w) { return __builtin_ctzll(w); }

// Number of equal leading bytes of a and b, at most 17.
inline int matchLength(const std::uint8_t* a, const std::uint8_t* b)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return lowest(x ^ y) >> 3;
    std::memcpy(&x, a + 8, 8);
    std::memcpy(&y, b + 8, 8);
    if (x != y) return 8 + (lowest(x ^ y) >> 3);
    return 16 + (a[16] == b[16]);
#else
    int k = 0;
    while (k < maxCopy && a[k] == b[k]) ++k;
    return k;
#endif
}

inline int nearest(const Candidates& c, int position)
{
    int j = 0;
    while (c.w[j] == 0) ++j;
    return (position - 1 - (j * 64 + lowest(c.w[j]))) & 0xFF;
}

// Keeps the candidates that also match byte `k` of the look-ahead.
inline void narrow(Candidates& c, const Ring& ring, int position, int k)
{
    const Candidates next = holding(ring, ring.mirrored()[position + k], position, k);
    for (int j = 0; j < 4; ++j) c.w[j] &= next.w[j];
}

// The candidates of a search at `position` that match its first byte.
inline Candidates matchingOne(const Ring& ring, int position)
{
    Candidates c = holding(ring, ring.mirrored()[position], position, 0);
    c.w[3] &= (std::uint64_t(1) << (window - 192)) - 1;  // t < 239 only
    return c;
}

// Whether some candidate of a search at `position` matches `length` bytes
// (2 to 17): the nearest one that matches two is compared, the others are
// only narrowed byte by byte.
bool matchOf(const Ring& ring, int position, int length)
{
    position &= 0xFF;
    Candidates c = matchingOne(ring, position);
    if (c.empty()) return false;
    narrow(c, ring, position, 1);
    if (c.empty()) return false;
    const std::uint8_t* bytes = ring.mirrored();
    if (matchLength(bytes + nearest(c, position), bytes + position) >= length) return true;
    for (int k = 2; k < length && !c.empty(); ++k) narrow(c, ring, position, k);
    return !c.empty();
}

// Runs of one value and short repeated patterns: when the distance of the
// last full copy (or 1) gives all 17 bytes again, the answer is the nearest
// distance that does, found without a search. 0 when that distance does not.
constexpr int maxPeriod = 16;
inline int fullAtPeriod(const Ring& ring, int position, int period, int& source)
{
    const std::uint8_t* bytes = ring.mirrored();
    if (matchLength(bytes + ((position - period) & 0xFF), bytes + position) < maxCopy) return 0;
    int d = 1;
    while (d < period && matchLength(bytes + ((position - d) & 0xFF), bytes + position) < maxCopy) ++d;
    source = (position - d) & 0xFF;
    return maxCopy;
}

// Inside a run of one value: when the ring holds it from the byte before
// `position` through the whole look-ahead, every item is a full copy from
// that byte for as long as the input ahead goes on with the value. The
// number of such items whose loads stay inside the input and the run; 0
// when the ring does not hold a run there.
std::size_t runItems(const Ring& ring, int position, const std::uint8_t* input, std::size_t next, std::size_t size)
{
    const std::uint8_t* bytes = ring.mirrored() + ((position - 1) & 0xFF);
    const std::uint8_t v = bytes[0];
    if (bytes[1] != v || matchLength(bytes, bytes + 1) < maxCopy) return 0;
    std::size_t end = next;
    while (end < size && input[end] == v) ++end;
    return (end - next) / maxCopy;
}

}  // namespace

int findSequence(const Ring& ring, int position, int& source)
{
    position &= 0xFF;
    const std::uint8_t* bytes = ring.mirrored();
    const Candidates one = matchingOne(ring, position);
    if (one.empty()) {
        source = 0;
        return 0;
    }
    Candidates c = one;
    narrow(c, ring, position, 1);
    if (c.empty()) {
        source = nearest(one, position);
        return 1;
    }
    // The nearest candidate first: inside a run or a repeated tile it is
    // usually the answer. Any better one matches at least one byte more, so
    // the others are narrowed to those before any is compared.
    source = nearest(c, position);
    int best = matchLength(bytes + source, bytes + position);
    if (best == maxCopy) return best;
    for (int k = 2; k <= best && !c.empty(); ++k) narrow(c, ring, position, k);
    for (int j = 0; j < 4; ++j) {
        for (std::uint64_t w = c.w[j]; w != 0; w &= w - 1) {
            const int q = (position - 1 - (j * 64 + lowest(w))) & 0xFF;
            const int length = matchLength(bytes + q, bytes + position);
            if (length > best) {
                best = length;
                source = q;
                if (length == maxCopy) return length;
            }
        }
    }
    return best;
}

std::size_t compressData(const std::uint8_t* input, std::vector<std::uint8_t>& output,
                         std::size_t size)
{
    output.clear();
    output.reserve(std::max<std::size_t>(3, size + size / 8 + 3));
    Ring ring;
    std::size_t next = std::min<std::size_t>(size, maxCopy);
    for (std::size_t i = 0; i < next; ++i) ring.set(ringStart + int(i), input[i]);
    int refill = int((ringStart + next) & 0xFF);
    int position = ringStart;
    std::size_t done = 0;  // input bytes the items written so far stand for

    std::size_t control = 0;
    int items = 0;
    std::size_t lengthByte = 0;
    bool pairOpen = false;
    int period = 1;  // distance of the last full copy, when it was short
    output.push_back(0);
    while (done < size) {
        if (items == 8) {
            control = output.size();
            output.push_back(0);
            items = 0;
        }
        if (const std::size_t k = runItems(ring, position, input, next, size)) {
            // Each item of the run is a copy of 17 bytes from the byte just
            // before it, as a search would find; the bytes it loads into the
            // ring are the run's value again.
            for (std::size_t j = 0; j < k; ++j) {
                if (items == 8) {
                    control = output.size();
                    output.push_back(0);
                    items = 0;
                }
                output.push_back(std::uint8_t(position - 1));
                if (pairOpen) {
                    output[lengthByte] |= std::uint8_t(maxCopy - minCopy);
                } else {
                    lengthByte = output.size();
                    output.push_back(std::uint8_t((maxCopy - minCopy) << 4));
                }
                pairOpen = !pairOpen;
                ++items;
                position = (position + maxCopy) & 0xFF;
            }
            const std::size_t load = k * maxCopy;
            if (load >= std::size_t(ringSize))
                ring.load(0, input + next + load - ringSize, ringSize);
            else
                ring.load(refill, input + next, load);
            done += load;
            next += load;
            refill = int((refill + load) & 0xFF);
            period = 1;
            continue;
        }
        int source = 0;
        int length = fullAtPeriod(ring, position, period, source);
        if (length == 0) length = findSequence(ring, position, source);
        // A longer match one byte later makes this byte a literal; the
        // second search only has to tell whether one longer exists at all.
        bool literal = length < minCopy;
        if (!literal && length < maxCopy) {
            literal = matchOf(ring, position + 1, length + 1);
        }
        int advance;
        if (literal) {
            output[control] |= std::uint8_t(0x80 >> items);
            output.push_back(ring[position]);
            advance = 1;
        } else {
            output.push_back(std::uint8_t(source));
            if (pairOpen) {
                output[lengthByte] |= std::uint8_t(length - minCopy);
            } else {
                lengthByte = output.size();
                output.push_back(std::uint8_t((length - minCopy) << 4));
            }
            pairOpen = !pairOpen;
            advance = length;
        }
        period = !literal && length == maxCopy ? std::min((position - source) & 0xFF, maxPeriod) : 1;
        ++items;
        position = (position + advance) & 0xFF;
        done += std::size_t(advance);
        const std::size_t load = std::min<std::size_t>(std::size_t(advance), size - next);
        ring.load(refill, input + next, load);
        next += load;
        refill = (refill + int(load)) & 0xFF;
    }
    return output.size();
}

namespace {

constexpr std::size_t history = ringSize;    // output kept before the block being made
constexpr std::size_t groupStream = 17;      // stream bytes of one group, at most (13 really)
constexpr std::size_t groupOutput = 8 * maxCopy;
constexpr std::size_t streamBlock = 64 * 1024;
constexpr std::size_t dataBlock = 1024 * 1024;

// Decodes one group from in[i], into out[o] on, until `limit`. A copy always
// writes 17 bytes (the output has room past its end), the ones past its
// length rewritten by what follows. `checked`: the stream may end inside
// the group; false when it does.
template <bool checked>
inline bool decodeGroup(const std::uint8_t* in, std::size_t& i, std::size_t end, std::uint8_t* out,
                        std::size_t& o, std::size_t limit, unsigned shift, int& pending)
{
    if (checked && i >= end) return false;
    unsigned control = in[i++];
    for (int item = 0; item < 8 && o < limit; ++item, control <<= 1) {
        if (checked && i >= end) return false;
        if (control & 0x80) {
            out[o++] = in[i++];
            continue;
        }
        const unsigned s = in[i++];
        std::size_t length;
        if (pending < 0) {
            if (checked && i >= end) return false;
            const std::uint8_t lengths = in[i++];
            length = std::size_t(lengths >> 4) + minCopy;
            pending = lengths & 0x0F;
        } else {
            length = std::size_t(pending) + minCopy;
            pending = -1;
        }
        // Ring position s was written `back` bytes ago, 1 to 256; the
        // history before the first byte made holds the ring's first zeros.
        const std::size_t back = ((shift + o - s - 1) & 0xFF) + 1;
        std::uint8_t* to = out + o;
        const std::uint8_t* from = to - back;
        if (back >= 8) {
            // Eight bytes at a time, each read after the ones it may repeat.
            std::memcpy(to, from, 8);
            std::memcpy(to + 8, from + 8, 8);
            to[16] = from[16];
        } else if (back == 1) {
            std::memset(to, from[0], maxCopy);
        } else {
            for (int k = 0; k < maxCopy; ++k) to[k] = from[k];
        }
        o += length;
    }
    return true;
}

// One whole group whose stream bytes are at hand and whose data fits before
// the end: no checks, and the literals before each copy moved at once, for
// the control bits follow no pattern a branch could guess. Both literals
// and copies move more bytes than they stand for (the stream and the data
// have room past their ends); the next item writes over them.
inline void decodeWholeGroup(const std::uint8_t* in, std::size_t& i, std::uint8_t* out,
                             std::size_t& o, unsigned shift, int& pending)
{
    std::uint32_t bits = std::uint32_t(in[i++]) << 24;  // the items left, first at the top
    int left = 8;
    for (;;) {
        const int literals = __builtin_clz(~bits);  // at most `left`: zeros follow them
        std::memcpy(out + o, in + i, 8);
        i += std::size_t(literals);
        o += std::size_t(literals);
        left -= literals;
        if (left == 0) return;
        bits <<= literals + 1;
        --left;
        const unsigned s = in[i++];
        std::size_t length;
        if (pending < 0) {
            const std::uint8_t lengths = in[i++];
            length = std::size_t(lengths >> 4) + minCopy;
            pending = lengths & 0x0F;
        } else {
            length = std::size_t(pending) + minCopy;
            pending = -1;
        }
        const std::size_t back = ((shift + o - s - 1) & 0xFF) + 1;
        std::uint8_t* to = out + o;
        const std::uint8_t* from = to - back;
        if (back >= 8 && length <= 8) {
            std::memcpy(to, from, 8);
        } else if (back >= 16) {
            std::memcpy(to, from, 16);
            to[16] = from[16];
        } else if (back >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + 8, from + 8, 8);
            to[16] = from[16];
        } else if (back == 1) {
            std::memset(to, from[0], maxCopy);
        } else {
            for (std::size_t k = 0; k < length; ++k) to[k] = from[k];
        }
        o += length;
        if (left == 0) return;
    }
}

}  // namespace

std::size_t decompressStream(std::size_t size, const ReadStream& read, const WriteData& write)
{
    if (size == 0) return 0;
    const std::size_t block = std::min(size, dataBlock);
    std::vector<std::uint8_t> out(history + block + groupOutput + maxCopy, 0);
    std::vector<std::uint8_t> in(streamBlock + groupStream + maxCopy + groupStream);
    std::size_t i = 0, end = 0, dropped = 0;  // stream bytes before in[0]
    bool streamEnded = false;
    std::size_t o = history, made = 0;        // data bytes before out[history]
    unsigned shift = ringStart;               // ring position of out[o] is (shift + o) mod 256
    int pending = -1;                         // low half of the open pair's length byte
    for (;;) {
        const std::size_t limit = size - made <= out.size() ? history + (size - made) : SIZE_MAX;
        if (o >= limit) break;
        if (o >= history + block) {
            const std::size_t n = o - history;
            if (!write(out.data() + history, n)) return dataUnwritten;
            std::memmove(out.data(), out.data() + o - history, history);
            shift = (shift + unsigned(n)) & 0xFF;
            made += n;
            o = history;
            continue;
        }
        if (end - i < groupStream && !streamEnded) {
            std::memmove(in.data(), in.data() + i, end - i);
            dropped += i;
            end -= i;
            i = 0;
            while (end < groupStream && !streamEnded) {
                const std::size_t n = read(in.data() + end, streamBlock + groupStream - end);
                streamEnded = n == 0;
                end += n;
            }
        }
        if (end - i >= groupStream && limit - o >= groupOutput) {
            // Group after group while the stream at hand, the room before
            // the limit and the block allow: the checks above would let
            // each of them through.
            const std::size_t stop = std::min(limit - groupOutput, history + block - 1);
            do {
                decodeWholeGroup(in.data(), i, out.data(), o, shift, pending);
            } while (end - i >= groupStream && o <= stop);
        } else if (end - i >= groupStream) {
            decodeGroup<false>(in.data(), i, end, out.data(), o, limit, shift, pending);
        } else if (!decodeGroup<true>(in.data(), i, end, out.data(), o, limit, shift, pending)) {
            return streamOverrun;
        }
    }
    if (!write(out.data() + history, size - made)) return dataUnwritten;
    return dropped + i;
}

std::size_t decompressData(const std::uint8_t* compressed, std::size_t available,
                           std::uint8_t* output, std::size_t size)
{
    std::size_t given = 0, made = 0;
    return decompressStream(
        size,
        [&](std::uint8_t* to, std::size_t most) {
            const std::size_t n = std::min(most, available - given);
            // An empty stream or output may come as a null pointer.
            if (n) std::memcpy(to, compressed + given, n);
            given += n;
            return n;
        },
        [&](const std::uint8_t* from, std::size_t n) {
            if (n) std::memcpy(output + made, from, n);
            made += n;
            return true;
        });
}

}  // namespace sompak
