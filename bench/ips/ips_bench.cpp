// Creating an IPS patch between two 16 MiB images and applying it, each as a
// ratio to the plain I/O of the same bytes (best of several runs).
//   ips_bench [directory for the temporary files, default /tmp]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "commun.hpp"
#include "data/output.hpp"
#include "data/patchs.hpp"

namespace {

using bench::Octets_bruts;
using bench::ecrire;
using bench::lire;

double meilleur(const std::function<void()>& travail) { return bench::meilleur(travail, 7); }

// Records of a patch as (offset, first byte of the data in the patch, size;
// RLE records have their count as size and their value's position as data).
struct Record {
    std::size_t offset, donnees, taille;
    bool rle;
};

std::vector<Record> records(const Octets_bruts& p)
{
    std::vector<Record> r;
    std::size_t i = 5;
    for (;;) {
        const std::size_t o = std::size_t(p[i]) << 16 | std::size_t(p[i + 1]) << 8 | p[i + 2];
        if (o == 0x454F46) return r;
        const std::size_t n = std::size_t(p[i + 3]) << 8 | p[i + 4];
        i += 5;
        if (n > 0) {
            r.push_back({o, i, n, false});
            i += n;
        } else {
            r.push_back({o, i + 2, std::size_t(p[i]) << 8 | p[i + 1], true});
            i += 3;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string dir = bench::prefixe(argc, argv, "ips");
    const std::string source = dir + "source.bin", modifie = dir + "modifie.bin", patch = dir + "patch.ips",
                      cible = dir + "cible.bin", copie = dir + "copie.bin";
    const std::size_t taille = std::size_t(16) << 20;

    std::mt19937_64 alea(12345);
    Octets_bruts a(taille);
    for (auto& o : a) o = static_cast<std::uint8_t>(alea());
    Octets_bruts d = a;
    auto tirage = [&](std::size_t lo, std::size_t hi) { return lo + alea() % (hi - lo + 1); };
    for (int k = 0; k < 4000; ++k) {
        const std::size_t at = tirage(0, taille - 301), n = tirage(1, 300);
        for (std::size_t i = at; i < at + n; ++i) d[i] = static_cast<std::uint8_t>(alea());
    }
    for (int k = 0; k < 40; ++k) {
        const std::size_t at = tirage(0, taille - 100001), n = tirage(100, 100000);
        std::fill(d.begin() + at, d.begin() + at + n, static_cast<std::uint8_t>(alea()));
    }
    ecrire(source, a);
    ecrire(modifie, d);

    const double lecture = meilleur([&] {
        lire(source);
        lire(modifie);
    });
    const double creation = meilleur([&] { creer_patch(source.c_str(), modifie.c_str(), patch.c_str(), *sortie); });

    const Octets_bruts p = lire(patch);
    const std::vector<Record> rs = records(p);
    std::size_t octets_records = 0;
    for (const Record& r : rs) octets_records += r.taille;

    ecrire(cible, a);
    const double application = meilleur([&] { patcher(cible.c_str(), patch.c_str(), *sortie); });
    if (lire(cible) != d) {
        std::fprintf(stderr, "the patched file differs from the modified file\n");
        return 1;
    }

    // Plain I/O of application: reading the patch and the target, writing the target once.
    const double entree_sortie = meilleur([&] {
        lire(patch);
        const Octets_bruts t = lire(cible);
        ecrire(copie, t);
    });
    // The least any patcher does: read the patch, then write each record's bytes at its offset.
    const double minimum = meilleur([&] {
        const Octets_bruts q = lire(patch);
        std::FILE* f = std::fopen(copie.c_str(), "rb+");
        std::vector<std::uint8_t> bloc(65535);
        for (const Record& r : records(q)) {
            std::fseek(f, static_cast<long>(r.offset), SEEK_SET);
            if (r.rle) {
                std::fill(bloc.begin(), bloc.begin() + r.taille, q[r.donnees]);
                std::fwrite(bloc.data(), 1, r.taille, f);
            } else {
                std::fwrite(q.data() + r.donnees, 1, r.taille, f);
            }
        }
        std::fclose(f);
    });

    // What an application that puts the whole target on the disk must do
    // anyway: cp of the target followed by sync of the copy.
    const double cp_sync = meilleur([&] {
        const Octets_bruts t = lire(cible);
        ecrire(copie, t, true);
    });
    std::printf("IPS, two files of %zu bytes; patch of %zu bytes, %zu records carrying %zu bytes\n", taille,
                p.size(), rs.size(), octets_records);
    std::printf("creation    %8.2f ms   %5.2fx reading both files (%.2f ms)\n", creation * 1e3,
                creation / lecture, lecture * 1e3);
    std::printf("application %8.2f ms   %5.2fx reading patch and target, writing the target once (%.2f ms)\n",
                application * 1e3, application / entree_sortie, entree_sortie * 1e3);
    std::printf("                         %5.2fx reading the patch and writing the records' bytes (%.2f ms)\n",
                application / minimum, minimum * 1e3);
    std::printf("                         %5.2fx cp + sync of the target (%.2f ms)\n", application / cp_sync,
                cp_sync * 1e3);
    if (!std::getenv("GARDER")) for (const std::string& f : {source, modifie, patch, cible, copie}) std::remove(f.c_str());
    return 0;
}
