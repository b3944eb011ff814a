#pragma once
// What the two patch benchmarks share: whole files of bytes, the best time of
// several runs, and file names of this process only.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "data/fichier.hpp"

namespace bench {

using Octets_bruts = std::vector<std::uint8_t>;

// Stops the benchmark when the file cannot be written whole. With `disque`,
// the file is on the disk before the call returns, so that what follows does
// not pay for writing it out.
inline void ecrire(const std::string& chemin, const Octets_bruts& o, bool disque = false)
{
    std::FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f || std::fwrite(o.data(), 1, o.size(), f) != o.size() || std::fflush(f) != 0 ||
        (disque && fsync(fileno(f)) != 0)) {
        std::perror(chemin.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

// Read as the library reads a file: this is the plain reading the ratios
// compare with.
inline Octets_bruts lire(const std::string& chemin)
{
    Fichier f(chemin.c_str(), "rb");
    Octets_bruts o(static_cast<std::size_t>(f.refresh_size()));
    o.resize(f.read_raw(o.data(), 1, o.size()));
    return o;
}

// The best time of `essais` runs, in seconds.
inline double meilleur(const std::function<void()>& travail, int essais)
{
    double best = 1e30;
    for (int i = 0; i < essais; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        travail();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

// The prefix of the temporary files in the folder given (default /tmp):
// two runs at once do not share a name.
inline std::string prefixe(int argc, char** argv, const char* nom)
{
    return std::string(argc > 1 ? argv[1] : "/tmp") + "/tavrel_bench_" + nom + "_" + std::to_string(::getpid()) + "_";
}

}  // namespace bench
