// BPS patches on two seeded pairs of 16 MiB images: the patch's size beside
// the IPS patch's, the creation's time and peak memory (measured in a child
// process of its own), and the application's time against a plain copy of
// the target.
//   bps_bench [directory for the temporary files, default /tmp]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "data/bps.hpp"
#include "data/fichier.hpp"
#include "data/ips.hpp"
#include "data/output.hpp"
#include "data/remplacement.hpp"

namespace {

using Octets_bruts = std::vector<std::uint8_t>;

// With `disque`, the file is on the disk before the call returns, so that
// what follows does not pay for writing it out.
void ecrire(const std::string& chemin, const Octets_bruts& o, bool disque = false)
{
    std::FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f || std::fwrite(o.data(), 1, o.size(), f) != o.size() || std::fflush(f) != 0 ||
        (disque && fsync(fileno(f)) != 0)) {
        std::perror(chemin.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

Octets_bruts lire(const std::string& chemin)
{
    Fichier f(chemin.c_str(), "rb");
    Octets_bruts o(static_cast<std::size_t>(f.refresh_size()));
    o.resize(f.read_raw(o.data(), 1, o.size()));
    return o;
}

double meilleur(const std::function<void()>& travail, int essais = 5)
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

constexpr std::size_t taille = std::size_t(16) << 20;

// 20,000 changes of 1 to 40 random bytes anywhere in random data.
void disperses(Octets_bruts& a, Octets_bruts& d)
{
    std::mt19937_64 alea(1601);
    a.resize(taille);
    for (auto& o : a) o = static_cast<std::uint8_t>(alea());
    d = a;
    for (int k = 0; k < 20000; ++k) {
        const std::size_t n = 1 + alea() % 40, at = alea() % (taille - n);
        for (std::size_t i = at; i < at + n; ++i) d[i] = static_cast<std::uint8_t>(alea());
    }
}

// Random data around a 4 MiB text area of zero-terminated strings made of
// words; in the modified image each string grew by 1 to 3 letters at a place
// of its own, everything after it shifted, and the area keeps its size (the
// strings that no longer fit are cut off).
void decales(Octets_bruts& a, Octets_bruts& d)
{
    std::mt19937_64 alea(1602);
    const std::size_t zone = std::size_t(8) << 20, longueur = std::size_t(4) << 20;
    a.resize(taille);
    for (auto& o : a) o = static_cast<std::uint8_t>(alea());
    std::vector<std::string> mots;
    for (int k = 0; k < 3000; ++k) {
        std::string m;
        for (int n = 2 + static_cast<int>(alea() % 8); n > 0; --n) m += static_cast<char>('a' + alea() % 26);
        mots.push_back(m);
    }
    std::vector<std::string> chaines;
    std::size_t total = 0;
    while (total < longueur) {
        std::string c;
        for (int n = 1 + static_cast<int>(alea() % 4); n > 0; --n) c += (c.empty() ? "" : " ") + mots[alea() % mots.size()];
        total += c.size() + 1;
        chaines.push_back(c);
    }
    Octets_bruts texte, grandi;
    for (const std::string& c : chaines) {
        texte.insert(texte.end(), c.begin(), c.end());
        texte.push_back(0);
        std::string g = c;
        const std::size_t at = alea() % (g.size() + 1);
        for (int n = 1 + static_cast<int>(alea() % 3); n > 0; --n)
            g.insert(g.begin() + static_cast<long>(at), static_cast<char>('a' + alea() % 26));
        grandi.insert(grandi.end(), g.begin(), g.end());
        grandi.push_back(0);
    }
    std::copy(texte.begin(), texte.begin() + longueur, a.begin() + zone);
    d = a;
    std::copy(grandi.begin(), grandi.begin() + longueur, d.begin() + zone);
    std::printf("(%zu strings of %.1f bytes on average)\n", chaines.size(), double(longueur) / chaines.size());
}

struct Mesure {
    double secondes;
    long kio;  // peak resident size
};

// creer_patch in a child process of this program, which reports its own
// peak memory (that of its own image, not of the parent it was forked from).
Mesure creer_a_part(const char* soi, const std::string& s, const std::string& m, const std::string& p)
{
    int tube[2];
    if (pipe(tube) != 0) std::exit(1);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(tube[1], 1);
        close(tube[0]);
        execl(soi, soi, "--creer", s.c_str(), m.c_str(), p.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(tube[1]);
    char texte[64] = {0};
    const ssize_t n = read(tube[0], texte, sizeof texte - 1);
    close(tube[0]);
    int statut = 0;
    waitpid(pid, &statut, 0);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    if (n <= 0 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0) {
        std::fprintf(stderr, "creation failed\n");
        std::exit(1);
    }
    return {d.count(), std::atol(texte)};
}

// The peak resident size of this process, in KiB.
long pic_memoire()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char ligne[256];
    long kio = 0;
    while (f && std::fgets(ligne, sizeof ligne, f))
        if (std::strncmp(ligne, "VmHWM:", 6) == 0) kio = std::atol(ligne + 6);
    if (f) std::fclose(f);
    return kio;
}

void paire(const char* soi, const std::string& dir, const char* nom, void (*faire)(Octets_bruts&, Octets_bruts&))
{
    const std::string source = dir + "source.bin", modifie = dir + "modifie.bin", bps = dir + "patch.bps",
                      ips = dir + "patch.ips", cible = dir + "cible.bin", copie = dir + "copie.bin";
    std::printf("\n%s ", nom);
    Octets_bruts a, d;
    faire(a, d);
    ecrire(source, a);
    ecrire(modifie, d);
    a.clear();
    a.shrink_to_fit();

    // The child's baseline: the program started, nothing done.
    const Mesure vide = creer_a_part(soi, "", "", "");
    Mesure m{1e30, 0};
    for (int k = 0; k < 3; ++k) {
        const Mesure x = creer_a_part(soi, source, modifie, bps);
        m.secondes = std::min(m.secondes, x.secondes);
        m.kio = std::max(m.kio, x.kio);
    }
    creer_patch(source.c_str(), modifie.c_str(), ips.c_str());
    const std::size_t taille_bps = lire(bps).size(), taille_ips = lire(ips).size();

    // The file system's costs vary from one run to the next: the application
    // and the copies through the whole-file output alternate, each on a file
    // just put on the disk, and the best of each is kept.
    const Octets_bruts original = lire(source), patch = lire(bps);
    double application = 1e30, remplacee = 1e30, memoire = 1e30;
    for (int k = 0; k < 9; ++k) {
        ecrire(cible, original, true);
        application = std::min(application, meilleur([&] { patcher(cible.c_str(), bps.c_str()); }, 1));
        ecrire(copie, original, true);
        remplacee = std::min(remplacee, meilleur([&] {
                                 const Octets_bruts t = lire(cible);
                                 Remplacement r(copie.c_str());
                                 r.ecrire(t.data(), t.size());
                                 r.valider();
                             }, 1));
        memoire = std::min(memoire, meilleur([&] { appliquer_bps(patch, original.data(), original.size()); }, 1));
    }
    if (lire(cible) != d) {
        std::fprintf(stderr, "the patched file differs from the modified file\n");
        std::exit(1);
    }
    // A plain copy: the target read, and written whole to a file.
    const double simple = meilleur([&] { ecrire(copie, lire(cible)); }, 9);
    const double copie_memoire = meilleur([&] { Octets_bruts t(original); }, 9);

    std::printf("two files of %zu and %zu bytes\n", taille, d.size());
    std::printf("  BPS patch   %9zu bytes   (IPS patch %zu bytes, %.2fx)\n", taille_bps, taille_ips,
                double(taille_bps) / taille_ips);
    std::printf("  creation    %9.2f s       peak memory %.1f MB (program alone %.1f MB)\n", m.secondes,
                m.kio / 1024.0, vide.kio / 1024.0);
    std::printf("  application %9.2f ms      %.2fx a copy of the target through the whole-file output (%.2f ms)\n",
                application * 1e3, application / remplacee, remplacee * 1e3);
    std::printf("                            %.2fx a plain copy of the target, without fsync (%.2f ms)\n",
                application / simple, simple * 1e3);
    std::printf("    in memory %9.2f ms      (checks and actions; a copy of the bytes %.2f ms)\n", memoire * 1e3,
                copie_memoire * 1e3);
    if (!std::getenv("GARDER"))
        for (const std::string& f : {source, modifie, bps, ips, cible, copie}) std::remove(f.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--creer") == 0) {
        // Messages would only come with a failure.
        const bool ok = !*argv[2] || creer_patch(argv[2], argv[3], argv[4]);
        std::printf("%ld\n", pic_memoire());
        return ok ? 0 : 1;
    }
    const std::string dir = std::string(argc > 1 ? argv[1] : "/tmp") + "/tavrel_bench_bps_";
    paire("/proc/self/exe", dir, "Scattered changes (20,000 of 1 to 40 bytes):", disperses);
    paire("/proc/self/exe", dir, "Shifted strings (a 4 MiB text area, each string 1 to 3 bytes longer):", decales);
    return 0;
}
