#pragma once
// What the fuzz targets share: a scratch folder of this process, whole-file
// reads and writes, a quiet console, and the seeds each target writes with
// the project's own code when TAVREL_FUZZ_SEEDS names a folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fuzz {

inline const std::string& dossier()
{
    static const std::string d = [] {
        std::string modele = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        modele += "/tavrel-fuzz-XXXXXX";
        std::vector<char> nom(modele.begin(), modele.end());
        nom.push_back('\0');
        if (!mkdtemp(nom.data())) std::abort();
        return std::string(nom.data());
    }();
    return d;
}

inline std::string chemin(const char* nom) { return dossier() + "/" + nom; }

inline void ecrire(const std::string& nom, const std::string& octets)
{
    std::ofstream(nom, std::ios::binary | std::ios::trunc) << octets;
}

inline std::string lire(const std::string& nom)
{
    std::ifstream f(nom, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// An input cut in two at a place its first byte chooses.
inline void couper(const std::uint8_t* d, std::size_t n, std::string& a, std::string& b)
{
    if (n == 0) {
        a.clear();
        b.clear();
        return;
    }
    const std::size_t m = (n - 1) * d[0] / 256;
    a.assign(reinterpret_cast<const char*>(d + 1), m);
    b.assign(reinterpret_cast<const char*>(d + 1 + m), n - 1 - m);
}

// Defined by each target: the seeds it writes (each one input).
std::vector<std::string> graines();

}  // namespace fuzz

// The console goes to /dev/null (the tools print a lot); with
// TAVREL_FUZZ_SEEDS set, the target writes its seeds there and ends.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* d = std::getenv("TAVREL_FUZZ_SEEDS")) {
        int i = 0;
        for (const std::string& g : fuzz::graines()) fuzz::ecrire(std::string(d) + "/graine-" + std::to_string(i++), g);
        std::exit(0);
    }
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}
