// A script that writes pointers of 3 bytes into a 1 MiB file, each after a
// seek to its slot, through Fichier and Pointeur:ecrire, against the same
// loop with Lua's own io library. Both run as whole processes of the
// program; the median of paired runs is printed with the ratio, once for
// slots in order (a pointer table) and once for slots in a shuffled order
// spread over the whole file. The files both loops leave are compared.
//   fichier_bench [pointers] [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
extern "C" char** environ;

std::string dossier;

std::string chemin(const std::string& nom) { return dossier + "/" + nom; }

void ecrire(const std::string& nom, const std::string& contenu)
{
    std::ofstream(chemin(nom), std::ios::binary) << contenu;
}

std::string lire(const std::string& nom)
{
    std::ifstream in(chemin(nom), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Wall time of one run of `tavrel -e script`, or a negative value when it fails.
double executer(const std::string& script)
{
    const std::string programme = TAVREL_PROGRAM;
    const std::string s = chemin(script);
    char* argv[] = {const_cast<char*>(programme.c_str()), const_cast<char*>("-e"), const_cast<char*>(s.c_str()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto debut = Clock::now();
    pid_t pid;
    int statut = 0;
    const bool lance = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!lance || waitpid(pid, &statut, 0) != pid || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - debut).count();
}

double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The slot of pointer i, and its value, as the scripts compute them.
const char* const entete =
    "local n, ordre = %d, '%s'\n"
    "local rom = '%s'\n"
    "local function slot(i)\n"
    "  if ordre == 'suite' then return 0x40000 + 3 * i end\n"
    // A permutation of the slots spread over the whole file.
    "  return 3 * ((i * 7919) %% n) * math.floor(349525 / n)\n"
    "end\n";

const char* const par_fichier =
    "local f = Fichier.new()\n"
    "f:open(rom, 'rb+')\n"
    "local p = Pointeur.new(0, 0, 3)\n"
    "for i = 0, n - 1 do\n"
    "  f:seek(slot(i), 0)\n"
    "  p:valeur(i * 40503)\n"
    "  p:ecrire(f)\n"
    "end\n"
    "f:close()\n";

const char* const par_io =
    "local h = io.open(rom, 'r+b')\n"
    "local char, floor = string.char, math.floor\n"
    "for i = 0, n - 1 do\n"
    "  h:seek('set', slot(i))\n"
    "  local v = (i * 40503) % 16777216\n"
    "  h:write(char(floor(v / 65536), floor(v / 256) % 256, v % 256))\n"
    "end\n"
    "h:close()\n";

std::string script(int n, const char* ordre, const std::string& rom, const char* corps)
{
    char tete[512];
    std::snprintf(tete, sizeof tete, entete, n, ordre, rom.c_str());
    return std::string(tete) + corps;
}

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    char modele[] = "/tmp/fichier_bench_XXXXXX";
    if (!mkdtemp(modele)) return 1;
    dossier = modele;

    std::string image(1 << 20, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 131 + (i >> 9));

    std::printf("%d pointers of 3 bytes into a file of %zu bytes, median of %d paired runs\n", n, image.size(),
                runs);
    int statut = 0;
    for (const char* ordre : {"suite", "melange"}) {
        ecrire("a.lua", script(n, ordre, chemin("a.bin"), par_fichier));
        ecrire("b.lua", script(n, ordre, chemin("b.bin"), par_io));
        std::vector<double> ta, tb;
        bool ok = true;
        for (int r = 0; r < runs && ok; ++r) {
            ecrire("a.bin", image);
            ecrire("b.bin", image);
            const double a = executer("a.lua");
            const double b = executer("b.lua");
            ok = a >= 0 && b >= 0 && lire("a.bin") == lire("b.bin");
            ta.push_back(a);
            tb.push_back(b);
        }
        if (!ok) {
            std::printf("%-8s  the two loops failed or left different files\n", ordre);
            statut = 1;
            continue;
        }
        const double a = mediane(ta), b = mediane(tb);
        std::printf("%-8s  Fichier %.4f s   io %.4f s   ratio %.2f\n",
                    std::string(ordre) == "suite" ? "in order" : "shuffled", a, b, a / b);
    }
    for (const char* f : {"a.lua", "b.lua", "a.bin", "b.bin"}) std::remove(chemin(f).c_str());
    rmdir(dossier.c_str());
    return statut;
}
