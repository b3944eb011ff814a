#pragma once
// The compressor as plainly as it can be written: two full searches of the
// 239 candidates for every item, on a bare ring. The fast one must give the
// same bytes; the tests and the benchmark compare against this. The decoder
// likewise, a byte at a time through the ring.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace literal {

inline int findSequence(const std::uint8_t* ring, int position, int& source)
{
    int best = 0;
    source = 0;
    for (int d = 1; d <= 239; ++d) {
        const int q = (position - d) & 0xFF;
        int k = 0;
        while (k < 17 && ring[(q + k) & 0xFF] == ring[(position + k) & 0xFF]) ++k;
        if (k > best) {
            best = k;
            source = q;
            if (k == 17) break;
        }
    }
    return best;
}

inline std::vector<std::uint8_t> compress(const std::uint8_t* input, std::size_t n)
{
    std::uint8_t ring[256] = {};
    const std::size_t first = std::min<std::size_t>(n, 17);
    for (std::size_t i = 0; i < first; ++i) ring[(239 + i) & 0xFF] = input[i];
    std::size_t next = first;
    int refill = int((239 + first) & 0xFF);
    int p = 239;
    std::size_t covered = 0;

    std::vector<std::uint8_t> out(1, 0);
    std::size_t controle_a = 0;
    int items = 0;
    std::size_t copies = 0, longueur_a = 0;
    while (covered < n) {
        if (items == 8) {
            controle_a = out.size();
            out.push_back(0);
            items = 0;
        }
        int s1, s2;
        const int l1 = findSequence(ring, p, s1);
        const int l2 = findSequence(ring, (p + 1) & 0xFF, s2);
        int advance;
        if (l1 < 2 || l1 < l2) {
            out[controle_a] |= std::uint8_t(0x80 >> items);
            out.push_back(ring[p]);
            advance = 1;
        } else {
            out.push_back(std::uint8_t(s1));
            if (copies % 2 == 0) {
                longueur_a = out.size();
                out.push_back(std::uint8_t((l1 - 2) * 16));
            } else {
                out[longueur_a] = std::uint8_t(out[longueur_a] + (l1 - 2));
            }
            ++copies;
            advance = l1;
        }
        ++items;
        p = (p + advance) & 0xFF;
        covered += std::size_t(advance);
        for (int i = 0; i < advance && next < n; ++i) {
            ring[refill] = input[next++];
            refill = (refill + 1) & 0xFF;
        }
    }
    return out;
}

// Decodes n bytes into `out` from the `available` bytes at `in`: the
// stream bytes used, or -1 when it runs out first.
inline long decompress(const std::uint8_t* in, std::size_t available, std::vector<std::uint8_t>& out, std::size_t n)
{
    std::uint8_t ring[256] = {};
    int p = 239;
    std::size_t i = 0;
    int open = -1;  // the low half of the pair's length byte
    out.clear();
    auto put = [&](std::uint8_t b) {
        if (out.size() < n) out.push_back(b);
        ring[p] = b;
        p = (p + 1) & 0xFF;
    };
    while (out.size() < n) {
        if (i >= available) return -1;
        const unsigned control = in[i++];
        for (int item = 0; item < 8 && out.size() < n; ++item) {
            if (i >= available) return -1;
            if (control & (0x80u >> item)) {
                put(in[i++]);
                continue;
            }
            const int source = in[i++];
            int length;
            if (open < 0) {
                if (i >= available) return -1;
                length = (in[i] >> 4) + 2;
                open = in[i++] & 0x0F;
            } else {
                length = open + 2;
                open = -1;
            }
            for (int k = 0; k < length; ++k) put(ring[(source + k) & 0xFF]);
        }
    }
    return long(i);
}

}  // namespace literal
