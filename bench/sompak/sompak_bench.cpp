// Prints, for 1 MiB of each kind of data and of a mix of them, and for
// 16 MiB of zeros, how much faster the indexed match search compresses than
// the literal one (same bytes checked) and how fast the stream decodes; then
// the program's decompression of 1 and 16 MiB as a whole process against a
// copy of its output by cp followed by sync of the copy, with the peak
// memory of both. The decompression should stay within 1.5x the copy for
// every kind at 16 MiB: it writes each block of its output on a thread of
// its own, the disk taking it at once, while it decodes the next; data
// whose copies are short (text, the mix), slower to decode than to write,
// is decoded on several threads, a thread walking the stream's groups to
// cut it into blocks and another reading it ahead, so that what is left at
// the end is little more than the last block and the final sync.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/sompak/literal.hpp"
#include "tests/sompak/echantillons.hpp"
#include "tools/sompak/codec.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs `work` until at least `floor` seconds have passed; time per run.
template <class Work>
double timed(Work work, double floor = 0.2)
{
    int runs = 0;
    const auto start = Clock::now();
    do {
        work();
        ++runs;
    } while (seconds(start) < floor);
    return seconds(start) / runs;
}

extern "C" char** environ;

struct Run {
    double seconds = 0;
    long pic_kio = 0;
    bool ok = false;
};

// Runs a program to its end, its standard output thrown away, and measures
// it. A process started from this one inherits its peak memory, so the
// program is started by a small copy of this one (see measure below), whose
// fork holds next to nothing.
std::string fichier_resultat;

Run spawn(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"/proc/self/exe", "--measure", fichier_resultat};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Run run;
    pid_t pid;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    if (std::FILE* f = std::fopen(fichier_resultat.c_str(), "r")) {
        int code = -1;
        run.ok = std::fscanf(f, "%lf %ld %d", &run.seconds, &run.pic_kio, &code) == 3 && code == 0;
        std::fclose(f);
    }
    return run;
}

// sompak_bench --measure FILE PROGRAM ARGS...: runs PROGRAM and writes its
// time, peak memory (KiB) and exit status to FILE.
int measure(char** argv)
{
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 1;
    const double time = seconds(start);
    std::FILE* f = std::fopen(argv[0], "w");
    if (!f) return 1;
    std::fprintf(f, "%.6f %ld %d\n", time, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return std::fclose(f) == 0 ? 0 : 1;
}

bool ecrire_fichier(const std::string& path, const echantillons::Suite_octets& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

echantillons::Suite_octets lire_fichier(const std::string& path)
{
    echantillons::Suite_octets bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char block[65536];
        std::size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
        std::fclose(f);
    }
    return bytes;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// sompak -d of `size` bytes of one kind, the block at an offset of a ROM,
// against cp of the data it writes: the best of paired runs for each side,
// so that a run slowed by the rest of the machine does not decide, and the
// ratio of the medians beside it.
bool processus_entier(const std::string& folder, const char* name, echantillons::Genre kind, std::size_t size)
{
    const echantillons::Suite_octets data = echantillons::fabriquer(kind, size, 777);
    echantillons::Suite_octets rom(64, 0xFF), stream;
    sompak::compressData(data.data(), stream, data.size());
    rom.insert(rom.end(), stream.begin(), stream.end());
    const std::string fichier_rom = folder + "/rom.bin", out = folder + "/out.bin", copy = folder + "/copy.bin";
    if (!ecrire_fichier(fichier_rom, rom)) return false;
    const std::vector<std::string> decompress = {SOMPAK_PROGRAM, "-d", "-o", "64", "-s",
                                                 std::to_string(size), fichier_rom, out};
    // What a copy that must be on the disk costs: cp, then sync of the copy
    // (the program syncs its output before it takes the old file's place).
    const std::vector<std::string> cp = {"cp", out, copy}, sync = {"sync", copy};
    std::vector<double> ours, theirs;
    long notre_pic = 0, leur_pic = 0;
    bool ok = spawn(decompress).ok && lire_fichier(out) == data;
    for (int round = 0; round < 11 && ok; ++round) {
        const Run a = spawn(decompress), b = spawn(cp), c = spawn(sync);
        ok = a.ok && b.ok && c.ok;
        ours.push_back(a.seconds);
        theirs.push_back(b.seconds + c.seconds);
        notre_pic = std::max(notre_pic, a.pic_kio);
        leur_pic = std::max(leur_pic, b.pic_kio);
    }
    if (!ok || lire_fichier(out) != data) {
        std::printf("%-8s %5zu MiB: the run failed or gave other bytes\n", name, size >> 20);
        return false;
    }
    const double mib = double(size) / (1 << 20);
    const double best = *std::min_element(ours.begin(), ours.end());
    const double leur_meilleur = *std::min_element(theirs.begin(), theirs.end());
    std::printf("%-8s %5.0f MiB %10.4f %10.4f %8.2fx %8.2fx %9.0f %8.2fx %8ld\n", name, mib, best,
                leur_meilleur, best / leur_meilleur, median(ours) / median(theirs), mib / best,
                double(notre_pic) * 1024 / double(size), leur_pic);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--measure") == 0) return measure(argv + 2);
    const std::size_t size = 1 << 20;
    const struct {
        const char* name;
        echantillons::Genre kind;
    } kinds[] = {{"mixed", echantillons::Genre::melange}, {"text", echantillons::Genre::texte},
                 {"random", echantillons::Genre::hasard}, {"runs", echantillons::Genre::suites},
                 {"tiles", echantillons::Genre::tuiles},
                 {"zeros", echantillons::Genre::zeros}, {"longruns", echantillons::Genre::longues_suites}};
    std::printf("sompak, %zu bytes of each kind\n", size);
    std::printf("%-8s %12s %12s %10s %12s\n", "data", "literal s", "fast s", "ratio", "stream");
    bool same = true;
    echantillons::Suite_octets flux_melange;
    for (const auto& k : kinds) {
        const echantillons::Suite_octets in = echantillons::fabriquer(k.kind, size, 12345);
        echantillons::Suite_octets slow, fast;
        const double temps_lent = timed([&] { slow = literal::compress(in.data(), in.size()); }, 0.0);
        const double temps_rapide = timed([&] { sompak::compressData(in.data(), fast, in.size()); });
        if (slow != fast) {
            std::printf("%s: the streams differ\n", k.name);
            same = false;
        }
        std::printf("%-8s %12.4f %12.4f %9.1fx %12zu\n", k.name, temps_lent, temps_rapide,
                    temps_lent / temps_rapide, fast.size());
        if (k.kind == echantillons::Genre::melange) flux_melange = fast;
    }
    {
        // A large block of zeros, the case where the literal search is at its
        // fastest (its first candidate always matches whole).
        const echantillons::Suite_octets in(16 << 20, 0);
        echantillons::Suite_octets slow, fast;
        const double temps_lent = timed([&] { slow = literal::compress(in.data(), in.size()); }, 0.0);
        const double temps_rapide = timed([&] { sompak::compressData(in.data(), fast, in.size()); });
        if (slow != fast) {
            std::printf("zeros 16 MiB: the streams differ\n");
            same = false;
        }
        std::printf("%-8s %12.4f %12.4f %9.1fx %12zu   (16 MiB)\n", "zeros", temps_lent, temps_rapide, temps_lent / temps_rapide,
                    fast.size());
    }

    // Decoding the mixed stream, against copying its decoded bytes.
    echantillons::Suite_octets out(size), copy(size);
    std::size_t used = 0;
    const double temps_decodage = timed([&] {
        used = sompak::decompressData(flux_melange.data(), flux_melange.size(), out.data(), size);
    });
    const echantillons::Suite_octets original = echantillons::fabriquer(echantillons::Genre::melange, size, 12345);
    if (used != flux_melange.size() || out != original) {
        std::printf("mixed: decoding does not give the input back\n");
        same = false;
    }
    const double temps_copie = timed([&] { std::memcpy(copy.data(), out.data(), size); });
    const double mib = double(size) / (1 << 20);
    std::printf("decompression: %.0f MiB/s of output (%.1fx the time of copying it)\n",
                mib / temps_decodage, temps_decodage / temps_copie);

    char folder[] = "/tmp/sompak_bench.XXXXXX";
    if (!mkdtemp(folder)) {
        std::printf("no temporary folder\n");
        return 1;
    }
    fichier_resultat = std::string(folder) + "/run.txt";
    std::printf("\nsompak -d as a whole process against cp of its output followed by sync of\n"
                "the copy (best of 11 pairs for each side, and the ratio of the medians); peak\n"
                "memory of sompak as a multiple of the output, and of cp in KiB\n");
    std::printf("%-8s %9s %10s %10s %9s %9s %9s %9s %8s\n", "data", "size", "sompak s", "cp+sync s", "ratio",
                "median", "MiB/s", "memory", "cp KiB");
    const struct {
        const char* name;
        echantillons::Genre kind;
    } decoded[] = {{"mixed", echantillons::Genre::melange}, {"text", echantillons::Genre::texte},
                   {"random", echantillons::Genre::hasard}, {"zeros", echantillons::Genre::zeros}};
    for (std::size_t size : {std::size_t(1) << 20, std::size_t(16) << 20})
        for (const auto& k : decoded) same = processus_entier(folder, k.name, k.kind, size) && same;
    for (const char* f : {"/rom.bin", "/out.bin", "/copy.bin", "/run.txt"}) std::remove((std::string(folder) + f).c_str());
    rmdir(folder);
    return same ? 0 : 1;
}
