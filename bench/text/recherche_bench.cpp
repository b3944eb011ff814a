// The three searches on a 32 MiB ROM (random bytes with some text of an
// alphabet in order): relative and pattern search with a word of 8 letters,
// pointer search with 1,000 targets, each measured from the file and
// compared with a plain read of the same file. The goal is 100 MB/s on one
// core for each.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/mesure.hpp"
#include "data/output.hpp"
#include "data/rapport.hpp"
#include "text/recherche.hpp"

namespace {

// The best of 3 runs.
template <class F>
double meilleur(F&& f)
{
    return bench::meilleur(3, f);
}

void rapporter(const char* nom, double t, double lecture, std::size_t octets, std::size_t resultats,
               bool but = true)
{
    const double mb = octets / 1e6;
    std::printf("%-30s %.3f s, %6.1f MB/s; plain read %.3f s; ratio %.1f; %zu results%s\n", nom, t, mb / t, lecture,
                t / lecture, resultats, but ? " (goal >= 100 MB/s)" : "");
}

}  // namespace

int main()
{
    const std::string rom_nom = "/tmp/bench_recherche_" + std::to_string(::getpid()) + ".rom";
    std::mt19937 rng(25);
    std::vector<char> rom(32u << 20);
    for (char& c : rom) c = static_cast<char>(rng());
    // Some text: a=0x41.., strings put at 1,000 places, their pointers in a
    // table near the start (32-bit, little-endian, ROM at $08000000).
    std::vector<std::uint32_t> cibles;
    const std::string phrase = "une aventure commence ici";
    for (int k = 0; k < 1000; ++k) {
        const std::uint32_t o = 0x100000 + static_cast<std::uint32_t>(k) * 0x7000;
        for (std::size_t i = 0; i < phrase.size(); ++i)
            rom[o + i] = phrase[i] == ' ' ? 0 : static_cast<char>(phrase[i] - 'a' + 0x41);
        cibles.push_back(o);
        const std::uint32_t v = o + 0x08000000u;
        for (int b = 0; b < 4; ++b) rom[0x1000 + 4 * k + b] = static_cast<char>(v >> (8 * b));
    }
    {
        std::FILE* f = std::fopen(rom_nom.c_str(), "wb");
        std::fwrite(rom.data(), 1, rom.size(), f);
        std::fclose(f);
    }

    const double lecture = meilleur([&] {
        std::FILE* f = std::fopen(rom_nom.c_str(), "rb");
        std::vector<char> v(rom.size());
        if (std::fread(v.data(), 1, v.size(), f) != v.size()) std::puts("short read");
        std::fclose(f);
    });

    std::size_t n = 0;
    const double t_rel = meilleur([&] {
        Output_buffer tampon;
        Rapport m(tampon);
        n = chercher_relatif(rom_nom.c_str(), "aventure", Options_mot(), m).size();
    });
    rapporter("relative, 8 letters:", t_rel, lecture, rom.size(), n);

    const double t_motif = meilleur([&] {
        Output_buffer tampon;
        Rapport m(tampon);
        n = chercher_motif(rom_nom.c_str(), "aventure", Options_mot(), m).size();
    });
    rapporter("pattern, 8 letters:", t_motif, lecture, rom.size(), n);

    Options_mot deux;
    deux.taille = 2;
    const double t_rel2 = meilleur([&] {
        Output_buffer tampon;
        Rapport m(tampon);
        n = chercher_relatif(rom_nom.c_str(), "aventure", deux, m).size();
    });
    rapporter("relative, 2-byte codes:", t_rel2, lecture, rom.size(), n);

    const double t_pt = meilleur([&] {
        Output_buffer tampon;
        Rapport m(tampon);
        const Pointeurs_trouves r = chercher_pointeurs(rom_nom.c_str(), cibles, 4, "X+$8000000", Options_pointeurs(), m);
        n = r.places.size() + r.suites.size();
    });
    rapporter("pointers, 1,000 targets:", t_pt, lecture, rom.size(), n);

    // NES style: 16-bit pointers into one bank of the zone. A quarter of
    // random values designate it, so random bytes hold many short tables:
    // shown for their cost, with no goal.
    Options_pointeurs banque;
    banque.zone_debut = 0x10;
    banque.zone_fin = 0x4010;
    const double t_pt2 = meilleur([&] {
        Output_buffer tampon;
        Rapport m(tampon);
        const Pointeurs_trouves r = chercher_pointeurs(rom_nom.c_str(), cibles, 2, "X+$7FF0", banque, m);
        n = r.places.size() + r.suites.size();
    });
    rapporter("pointers, 2 bytes, one bank:", t_pt2, lecture, rom.size(), n, false);

    std::printf("ROM %.1f MiB\n", rom.size() / (1024.0 * 1024.0));
    std::remove(rom_nom.c_str());
    return 0;
}
