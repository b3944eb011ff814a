#pragma once
// What the benchmarks share: the best time of several runs, and a whole file
// written from a string.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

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

}  // namespace bench
