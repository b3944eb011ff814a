// The suffix sort on several threads, into four-byte entries and into
// packed ones, gives the order of a plain comparison of the suffixes, for
// any settings: the first two bytes of the input choose them, the rest is
// the string sorted.
#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "data/tri_parallele.hpp"
#include "fuzz/fuzz.hpp"

std::vector<std::string> fuzz::graines()
{
    std::string courses(600, 'a'), periode, melange;
    for (int i = 0; i < 600; ++i) {
        periode += "xyz"[i % 3];
        melange += static_cast<char>(i * 7919 % 251);
    }
    courses[300] = 'b';
    return {"\x11\x22" + courses, "\x03\x40" + periode, "\x7f\x01" + melange};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    if (n < 2) return 0;
    Reglages_tri r;
    r.fils = d[0] % 8 == 7 ? 3 : 1;  // threads are slow to start under the sanitizers
    r.profondeur = 1 + d[1] % 64;
    r.grand_groupe = 1 + (d[0] >> 2) % 64;
    r.repetes_sur = d[0] & 0x80 ? 64 : 1;
    const std::uint8_t* s = d + 2;
    const std::size_t m = n - 2;
    std::vector<std::uint32_t> simple(m);
    std::iota(simple.begin(), simple.end(), 0);
    std::sort(simple.begin(), simple.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::lexicographical_compare(s + a, s + m, s + b, s + m);
    });
    std::vector<std::uint32_t> sa(m);
    if (trier_en_parallele(s, m, sa.data(), r) && sa != simple) std::abort();
    unsigned bits = 17 + d[1] % 16;
    while (bits < 32 && (std::size_t(1) << bits) < m) ++bits;
    std::vector<std::uint8_t> o(taille_tassee(m, bits), 0);
    if (trier_en_parallele(s, m, Tasse{o.data(), 0, bits}, r))
        for (std::size_t k = 0; k < m; ++k)
            if (Tasse{o.data(), 0, bits}.get(k) != simple[k]) std::abort();
    return 0;
}
