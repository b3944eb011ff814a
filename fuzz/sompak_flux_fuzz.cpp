// Any bytes as a compressed stream, decoded to sizes around its length (in
// one pass, and on threads in small blocks, which must agree), and any
// bytes compressed and decoded back from just the stream.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz.hpp"
#include "tools/sompak/codec.hpp"

std::vector<std::string> fuzz::graines()
{
    std::vector<std::string> g;
    for (const std::string& s : {std::string("AAAAAAAAAAAAAAAAbcdbcdbcd"), std::string(1, '\0'), std::string(300, '\0'),
                                 std::string("Le menu du jeu : Jouer, Options, Quitter")}) {
        std::vector<std::uint8_t> flux;
        sompak::compressData(reinterpret_cast<const std::uint8_t*>(s.data()), flux, s.size());
        g.emplace_back(flux.begin(), flux.end());
        g.push_back(s);
    }
    return g;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    // As a stream: every size the stream could hold, the bytes it may use only.
    for (std::size_t taille : {n / 2, n, 2 * n, 8 * n + 8}) {
        std::vector<std::uint8_t> flux(d, d + n), sortie(taille);
        const std::size_t seul = sompak::decompressData(flux.data(), flux.size(), sortie.data(), taille);
        std::size_t donne = 0;
        std::vector<std::uint8_t> parallele;
        const std::size_t plusieurs = sompak::decompresser_en_parallele(
            taille,
            [&](std::uint8_t* to, std::size_t most) {
                const std::size_t k = std::min(most, flux.size() - donne);
                if (k) std::memcpy(to, flux.data() + donne, k);
                donne += k;
                return k;
            },
            [&](const std::uint8_t* from, std::size_t count) {
                parallele.insert(parallele.end(), from, from + count);
                return true;
            },
            2, 1024, 0);
        if (plusieurs != seul) std::abort();
        if (seul != sompak::flux_epuise && parallele != sortie) std::abort();
        if (seul == sompak::flux_epuise && !std::equal(parallele.begin(), parallele.end(), sortie.begin())) std::abort();
    }
    // As data: its stream decodes back to it, from exactly the stream's bytes.
    std::vector<std::uint8_t> flux;
    const std::size_t longueur = sompak::compressData(d, flux, n);
    flux.resize(longueur);
    flux.shrink_to_fit();
    std::vector<std::uint8_t> retour(n);
    const std::size_t lus = sompak::decompressData(flux.data(), flux.size(), retour.data(), n);
    if (lus == sompak::flux_epuise || lus > longueur || (n && std::memcmp(retour.data(), d, n) != 0)) std::abort();
    return 0;
}
