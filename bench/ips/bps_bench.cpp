// BPS patches on seeded pairs of images of 16, 64 and 256 MiB: the patch's
// size beside the IPS patch's; the creation's time against a plain read of
// both files, its peak memory per byte of the modified file, and its growth
// from 16 to 64 MiB on pairs of one kind; the application's time against cp
// followed by sync of the target, against a plain copy, and against the same
// copy through the whole-file output that the application writes with.
// Every creation, application, read and copy runs in a process of its own.
//   bps_bench [directory for the temporary files, default /tmp] [- to leave out 256 MiB]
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

#include "commun.hpp"
#include "data/bps.hpp"
#include "data/fichier.hpp"
#include "data/patchs.hpp"
#include "data/output.hpp"
#include "data/remplacement.hpp"

namespace {

using bench::Octets_bruts;
using bench::ecrire;
using bench::lire;
using bench::meilleur;

// Random bytes.
Octets_bruts aleatoire(std::mt19937_64& alea, std::size_t n)
{
    Octets_bruts o(n);
    for (auto& x : o) x = static_cast<std::uint8_t>(alea());
    return o;
}

// `nombre` changes of 1 to 40 random bytes anywhere in d.
void changer(std::mt19937_64& alea, Octets_bruts& d, int nombre)
{
    for (int k = 0; k < nombre; ++k) {
        const std::size_t n = 1 + alea() % 40, at = alea() % (d.size() - n);
        for (std::size_t i = at; i < at + n; ++i) d[i] = static_cast<std::uint8_t>(alea());
    }
}

// A text area of zero-terminated strings made of words at `debut` in a and
// d; in d each string grew by 1 to 3 letters at a place of its own,
// everything after it shifted, and the area keeps its size (the strings
// that no longer fit are cut off).
void texte_decale(std::mt19937_64& alea, Octets_bruts& a, Octets_bruts& d, std::size_t debut, std::size_t longueur)
{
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
    std::copy(texte.begin(), texte.begin() + static_cast<long>(longueur), a.begin() + static_cast<long>(debut));
    std::copy(grandi.begin(), grandi.begin() + static_cast<long>(longueur), d.begin() + static_cast<long>(debut));
    std::printf("(%zu strings of %.1f bytes on average) ", chaines.size(), double(longueur) / chaines.size());
}

constexpr std::size_t mio = std::size_t(1) << 20;

// 20,000 changes of 1 to 40 random bytes anywhere in 16 MiB of random data.
void disperses(Octets_bruts& a, Octets_bruts& d)
{
    std::mt19937_64 alea(1601);
    a = aleatoire(alea, 16 * mio);
    d = a;
    changer(alea, d, 20000);
}

// A 4 MiB text area in 16 MiB of random data, each string 1 to 3 bytes longer.
void decales(Octets_bruts& a, Octets_bruts& d)
{
    std::mt19937_64 alea(1602);
    a = aleatoire(alea, 16 * mio);
    d = a;
    texte_decale(alea, a, d, 8 * mio, 4 * mio);
}

// 64 MiB: a 4 MiB text area past 40 MiB with its strings grown, and 80,000
// changes scattered over the whole image, most of them past 16 MiB.
void grand(Octets_bruts& a, Octets_bruts& d)
{
    std::mt19937_64 alea(1603);
    a = aleatoire(alea, 64 * mio);
    d = a;
    texte_decale(alea, a, d, 41 * mio + 12345, 4 * mio);
    changer(alea, d, 80000);
}

// The 64 MiB pair's kind at other sizes, for the growth of the creation's
// time: a text area of a sixteenth of the image past its middle, and 1,250
// changes per MiB.
void mixte(std::size_t n, std::uint64_t graine, Octets_bruts& a, Octets_bruts& d)
{
    std::mt19937_64 alea(graine);
    a = aleatoire(alea, n);
    d = a;
    texte_decale(alea, a, d, n / 2 + n / 8 + 12345, n / 16);
    changer(alea, d, static_cast<int>(n / mio * 1250));
}
void mixte16(Octets_bruts& a, Octets_bruts& d) { mixte(16 * mio, 1604, a, d); }
void mixte256(Octets_bruts& a, Octets_bruts& d) { mixte(256 * mio, 1605, a, d); }

// What a child process reports: the time of its work and its peak memory.
struct Mesure {
    double secondes;
    long kio;  // peak resident size
};

// Runs this program again with the arguments given, as a process of its own:
// its time and memory are those of a run of the tool, not of a process that
// already holds (or has freed) the memory of the earlier steps.
Mesure a_part(const char* soi, std::vector<std::string> args)
{
    int tube[2];
    if (pipe(tube) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(tube[1], 1);
        close(tube[0]);
        std::vector<char*> argv{const_cast<char*>(soi)};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(soi, argv.data());
        _exit(127);
    }
    close(tube[1]);
    char texte[64] = {0};
    const ssize_t n = read(tube[0], texte, sizeof texte - 1);
    close(tube[0]);
    int statut = 0;
    waitpid(pid, &statut, 0);
    Mesure m{0, 0};
    if (n <= 0 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0 || std::sscanf(texte, "%lf %ld", &m.secondes, &m.kio) != 2) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        std::exit(1);
    }
    return m;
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

// The work of a child process: "--creer source modifie patch" (an empty
// source only starts and stops), "--lire source modifie" (both read whole,
// the least a creation must do), "--patcher fichier patch", "--copier de
// vers" (read whole, written whole with stdio, as a simple copy program
// does), "--copier-sync de vers" (the same, then fsync: cp followed by sync)
// and "--remplacer de vers" (the same copy through the whole-file
// output, which puts the file on the disk before it takes the old one's
// place). Prints the seconds of the work and the peak memory.
int enfant(int argc, char** argv)
{
    const std::string quoi = argv[1];
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = true;
    if (quoi == "--creer" && argc == 5) {
        ok = !*argv[2] || creer_patch(argv[2], argv[3], argv[4], *sortie);
    } else if (quoi == "--patcher" && argc == 4) {
        ok = patcher(argv[2], argv[3], *sortie);
    } else if (quoi == "--lire" && argc == 4) {
        ok = !lire(argv[2]).empty() && !lire(argv[3]).empty();
    } else if ((quoi == "--copier" || quoi == "--copier-sync") && argc == 4) {
        const Octets_bruts t = lire(argv[2]);
        std::FILE* f = std::fopen(argv[3], "wb");
        ok = f && std::fwrite(t.data(), 1, t.size(), f) == t.size();
        if (quoi == "--copier-sync") ok = f && std::fflush(f) == 0 && fsync(fileno(f)) == 0 && ok;
        ok = f && std::fclose(f) == 0 && ok;
    } else if (quoi == "--remplacer" && argc == 4) {
        const Octets_bruts t = lire(argv[2]);
        Remplacement r(argv[3]);
        r.ecrire(t.data(), t.size());
        r.valider();
    } else {
        return 2;
    }
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    std::printf("%.6f %ld\n", d.count(), pic_memoire());
    return ok ? 0 : 1;
}

// Returns the creation's time.
double paire(const char* soi, const std::string& dir, const char* nom, void (*faire)(Octets_bruts&, Octets_bruts&),
             int creations, int applications = 7)
{
    const std::string source = dir + "source.bin", modifie = dir + "modifie.bin", bps = dir + "patch.bps",
                      ips = dir + "patch.ips", cible = dir + "cible.bin", copie = dir + "copie.bin";
    std::printf("\n%s ", nom);
    std::fflush(stdout);
    Octets_bruts a, d;
    faire(a, d);
    ecrire(source, a);
    ecrire(modifie, d);
    const std::size_t taille_source = a.size();
    a.clear();
    a.shrink_to_fit();

    // The child's baseline: the program started, nothing done.
    const Mesure vide = a_part(soi, {"--creer", "", "", ""});
    Mesure m{1e30, 0}, lecture{1e30, 0};
    for (int k = 0; k < creations; ++k) {
        const Mesure x = a_part(soi, {"--creer", source, modifie, bps});
        m.secondes = std::min(m.secondes, x.secondes);
        m.kio = std::max(m.kio, x.kio);
        lecture.secondes = std::min(lecture.secondes, a_part(soi, {"--lire", source, modifie}).secondes);
    }
    const std::size_t taille_bps = lire(bps).size();
    std::size_t taille_ips = 0;
    if (taille_source <= (std::size_t(16) << 20)) {
        creer_patch(source.c_str(), modifie.c_str(), ips.c_str(), *sortie);
        taille_ips = lire(ips).size();
    }

    // The application replaces the file through the whole-file output, which
    // waits for the new bytes to reach the disk before the rename (a crash
    // must leave the old file or the new one, never an empty one): its time
    // is shown beside a plain copy that does not wait, and beside the same
    // copy through that output. The file system's costs vary from one run to
    // the next: the application and the copies alternate, each on a file
    // just put on the disk, and the best of each is kept.
    const Octets_bruts original = lire(source), patch = lire(bps);
    Mesure application{1e30, 0}, simple{1e30, 0}, synchronisee{1e30, 0}, remplacee{1e30, 0};
    auto garder = [](Mesure& best, const Mesure& x) {
        best.secondes = std::min(best.secondes, x.secondes);
        best.kio = std::max(best.kio, x.kio);
    };
    for (int k = 0; k < applications; ++k) {
        ecrire(cible, original, true);
        garder(application, a_part(soi, {"--patcher", cible, bps}));
        ecrire(copie, original, true);
        garder(simple, a_part(soi, {"--copier", cible, copie}));
        ecrire(copie, original, true);
        garder(synchronisee, a_part(soi, {"--copier-sync", cible, copie}));
        ecrire(copie, original, true);
        garder(remplacee, a_part(soi, {"--remplacer", cible, copie}));
    }
    // Once more to compare the result byte for byte.
    ecrire(cible, original, true);
    a_part(soi, {"--patcher", cible, bps});
    if (lire(cible) != d) {
        std::fprintf(stderr, "the patched file differs from the modified file\n");
        std::exit(1);
    }
    const double memoire = meilleur([&] { appliquer_bps(patch, original.data(), original.size()); }, 5);
    const double copie_memoire = meilleur([&] { Octets_bruts t(original); }, 5);

    std::printf("two files of %zu and %zu bytes\n", taille_source, d.size());
    if (taille_ips)
        std::printf("  BPS patch   %9zu bytes   (IPS patch %zu bytes, %.2fx)\n", taille_bps, taille_ips,
                    double(taille_bps) / taille_ips);
    else
        std::printf("  BPS patch   %9zu bytes   (no IPS patch past 16 MiB)\n", taille_bps);
    std::printf("  creation    %9.2f s       %.2fx a plain read of both files (%.2f ms)\n", m.secondes,
                m.secondes / lecture.secondes, lecture.secondes * 1e3);
    std::printf("                            peak memory %.1f MB, %.2f bytes per byte of the modified file (program alone %.1f MB)\n",
                m.kio / 1024.0, m.kio * 1024.0 / double(d.size()), vide.kio / 1024.0);
    std::printf("  application %9.2f ms      peak memory %.1f MB, the result identical to the modified file\n",
                application.secondes * 1e3, application.kio / 1024.0);
    std::printf("                            %.2fx cp + sync of the target (read whole, written, fsync: %.2f ms)\n",
                application.secondes / synchronisee.secondes, synchronisee.secondes * 1e3);
    std::printf("                            %.2fx a plain copy of the target (read whole, written, no fsync: %.2f ms)\n",
                application.secondes / simple.secondes, simple.secondes * 1e3);
    std::printf("                            %.2fx the same copy through the whole-file output (fsync, rename: %.2f ms)\n",
                application.secondes / remplacee.secondes, remplacee.secondes * 1e3);
    std::printf("    in memory %9.2f ms      (checks and actions, in this process; a copy of the bytes %.2f ms)\n",
                memoire * 1e3, copie_memoire * 1e3);
    if (!std::getenv("GARDER"))
        for (const std::string& f : {source, modifie, bps, ips, cible, copie}) std::remove(f.c_str());
    return m.secondes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strncmp(argv[1], "--", 2) == 0) return enfant(argc, argv);
    const std::string dir = bench::prefixe(argc, argv, "bps");
    const char* soi = "/proc/self/exe";
    paire(soi, dir, "Scattered changes (20,000 of 1 to 40 bytes):", disperses, 3);
    paire(soi, dir, "Shifted strings (a 4 MiB text area, each string 1 to 3 bytes longer):", decales, 3);
    const double t64 = paire(soi, dir, "64 MiB (80,000 scattered changes, and a 4 MiB text area of grown strings past 40 MiB):", grand, 2);
    const double t16 = paire(soi, dir, "16 MiB of the same kind (20,000 changes, a 1 MiB text area):", mixte16, 3);
    std::printf("\nCreation from 16 MiB to 64 MiB: x%.2f the time for x4 the bytes\n", t64 / t16);
    // Pass "-" after the folder to leave out the pair of 256 MiB (a minute
    // or two and 1.3 GB of memory: past 128 MiB, the source's suffixes are
    // sorted a sixteenth at a time, each part packed as soon as sorted).
    if (!(argc > 2 && std::strcmp(argv[2], "-") == 0))
        paire(soi, dir, "256 MiB of the same kind (320,000 changes, a 16 MiB text area):", mixte256, 1, 2);
    return 0;
}
