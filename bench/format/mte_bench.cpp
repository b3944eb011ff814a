// The MTE search on a generated script (K=256, M=16, B=8192, R=2), against
// the plain counting of every substring in an ordered map that the tests
// use as their reference: the time of one pass (counting, sorting, the
// chosen list) and of the whole search, and the peak memory of each. Every
// measurement runs in a child process of its own, so that its peak resident
// size (getrusage) is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/mte.hpp"
#include "tests/format/mte_literal.hpp"
#include "tests/format/mte_script.hpp"

namespace {

using horloge = std::chrono::steady_clock;

const std::int16_t K = 256, M = 16;
const std::int32_t B = 8192, R = 2;

struct Mesure {
    double secondes = 0;
    double mio = 0;  // peak resident size of the child
    std::string resultat;
};

std::string montrer(const std::vector<Candidat>& v)
{
    std::string s;
    for (const Candidat& c : v)
        s += c.texte + "\t" + std::to_string(c.apparitions) + "\t" + std::to_string(c.score) + "\n";
    return s;
}

std::string montrer(const Bilan_mte& b)
{
    return montrer(b.prises) + std::to_string(b.score_total) + " " + std::to_string(b.bibliotheque);
}

// Runs f (which returns its result as text) `fois` times in a child process;
// the best time, the child's peak memory and the result come back.
template <class F>
Mesure dans_un_fils(int fois, F&& f)
{
    int tube[2];
    if (pipe(tube) != 0) std::exit(1);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(tube[0]);
        double meilleur = 1e30;
        std::string r;
        for (int i = 0; i < fois; ++i) {
            const auto debut = horloge::now();
            r = f();
            meilleur = std::min(meilleur, std::chrono::duration<double>(horloge::now() - debut).count());
        }
        std::string message(reinterpret_cast<const char*>(&meilleur), sizeof meilleur);
        message += r;
        for (std::size_t fait = 0; fait < message.size();) {
            const ssize_t n = write(tube[1], message.data() + fait, message.size() - fait);
            if (n <= 0) _exit(1);
            fait += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(tube[1]);
    std::string message;
    char bloc[65536];
    ssize_t n;
    while ((n = read(tube[0], bloc, sizeof bloc)) > 0) message.append(bloc, static_cast<std::size_t>(n));
    close(tube[0]);
    int statut = 0;
    struct rusage ru {};
    wait4(pid, &statut, 0, &ru);
    Mesure m;
    if (message.size() < sizeof m.secondes || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0) {
        std::printf("the measurement failed\n");
        std::exit(1);
    }
    std::copy(message.data(), message.data() + sizeof m.secondes, reinterpret_cast<char*>(&m.secondes));
    m.resultat = message.substr(sizeof m.secondes);
    m.mio = static_cast<double>(ru.ru_maxrss) / 1024.0;
    return m;
}

void verifier(const Mesure& rapide, const Mesure& reference, const char* quoi)
{
    if (rapide.resultat != reference.resultat) {
        std::printf("MISMATCH: %s differs from the reference\n", quoi);
        std::exit(1);
    }
}

void mesurer(std::size_t octets, bool recherche_litterale)
{
    const std::string script = script_genere(octets, 2024);
    std::string phrases = script;
    compacter(phrases);
    std::printf("Script of %zu bytes (%zu bytes of phrases), K=%d, M=%d, B=%d, R=%d\n", script.size(),
                phrases.size(), K, M, B, R);

    const Mesure rien = dans_un_fils(1, [] { return std::string(); });
    const Mesure passe = dans_un_fils(3, [&] { return montrer(liste_choisie(phrases, K, M, R)); });
    const Mesure passe_ref = dans_un_fils(1, [&] {
        std::vector<Candidat> c = litteral::liste_choisie(phrases, K, M, R);
        if (c.size() > static_cast<std::size_t>(K)) c.resize(static_cast<std::size_t>(K));
        return montrer(c);
    });
    verifier(passe, passe_ref, "the first pass");
    const Mesure tout = dans_un_fils(3, [&] { return montrer(chercher_mte(script, K, M, B, R)); });
    const std::size_t prises = static_cast<std::size_t>(std::count(tout.resultat.begin(), tout.resultat.end(), '\n'));

    std::printf("  baseline of a child process: %.1f MiB\n", rien.mio);
    std::printf("  one pass:   fast %.3f s, %.1f MiB   plain map %.3f s, %.1f MiB   ratio %.1fx time, %.1fx memory\n",
                passe.secondes, passe.mio, passe_ref.secondes, passe_ref.mio, passe_ref.secondes / passe.secondes,
                passe_ref.mio / passe.mio);
    std::printf("  whole run:  fast %.3f s, %.1f MiB (%zu strings)\n", tout.secondes, tout.mio, prises);
    if (recherche_litterale) {
        const Mesure tout_ref = dans_un_fils(1, [&] { return montrer(litteral::chercher_mte(script, K, M, B, R)); });
        verifier(tout, tout_ref, "the whole run");
        std::printf("              plain map %.3f s, %.1f MiB   ratio %.1fx time (goal 20x), memory 1/%.1f "
                    "(goal 1/4)\n",
                    tout_ref.secondes, tout_ref.mio, tout_ref.secondes / tout.secondes, tout_ref.mio / tout.mio);
    }
}

}  // namespace

int main()
{
    mesurer(1 << 20, true);
    mesurer(4 << 20, false);
    return 0;
}
