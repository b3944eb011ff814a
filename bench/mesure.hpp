#pragma once
// What the benchmarks share: the best time of several runs, a whole file
// written from a string, and the plain I/O that tools' times compare with.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// The best time of `fois` runs of f, in seconds.
template <class F>
double meilleur(int fois, F&& f)
{
    double t = 1e30;
    for (int i = 0; i < fois; ++i) {
        const auto debut = std::chrono::steady_clock::now();
        f();
        t = std::min(t, std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count());
    }
    return t;
}

inline void ecrire_fichier(const std::string& nom, const std::string& contenu)
{
    std::FILE* f = std::fopen(nom.c_str(), "wb");
    std::fwrite(contenu.data(), 1, contenu.size(), f);
    std::fclose(f);
}

// Plain I/O: the file entree read whole (up to capacite bytes) and `octets`
// bytes written out to sortie.
inline void lire_puis_ecrire(const std::string& entree, std::size_t capacite, std::size_t octets,
                             const std::string& sortie)
{
    std::FILE* f = std::fopen(entree.c_str(), "rb");
    std::vector<char> v(capacite);
    const std::size_t n = std::fread(v.data(), 1, v.size(), f);
    std::fclose(f);
    v.resize(std::max(n, octets));
    std::FILE* g = std::fopen(sortie.c_str(), "wb");
    std::fwrite(v.data(), 1, octets, g);
    std::fclose(g);
}

}  // namespace bench
