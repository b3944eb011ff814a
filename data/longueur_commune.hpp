#pragma once
// Length of the common start of two byte arrays, up to `max`; 32 bytes at a
// time while they all agree (most of two versions of a file is equal), then
// word by word.
#include <cstddef>
#include <cstdint>
#include <cstring>

inline std::size_t longueur_commune(const std::uint8_t* a, const std::uint8_t* b, std::size_t max)
{
    std::size_t i = 0;
    while (i + 32 <= max) {
        std::uint64_t x[4], y[4];
        std::memcpy(x, a + i, 32);
        std::memcpy(y, b + i, 32);
        if (((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) != 0) break;
        i += 32;
    }
    while (i + 8 <= max) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
        i += 8;
    }
    while (i < max && a[i] == b[i]) ++i;
    return i;
}
