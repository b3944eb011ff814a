// The DTE choice of 256 pairs on a generated 1 MiB script, against the
// literal passes (a full recount of the text on every pass); then the same
// on 4 MiB, to show that the cost grows with the length.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/format/script_bench.hpp"
#include "format/dte.hpp"
#include "tests/format/dte_modele.hpp"

namespace {

using horloge = std::chrono::steady_clock;

double secondes(horloge::time_point debut)
{
    return std::chrono::duration<double>(horloge::now() - debut).count();
}

std::vector<Paire_dte> rapide(std::string& texte, std::int32_t n)
{
    std::vector<Paire_dte> p;
    masquer_balises_dte(texte);
    choisir_paires_dte(texte, n, [&](const Paire_dte& c) { p.push_back(c); });
    return p;
}

}  // namespace

int main()
{
    const std::int32_t n = 256;
    for (std::size_t mio : {1, 4}) {
        const std::string script = script_genere(mio << 20);
        std::string a = script;
        auto debut = horloge::now();
        const std::vector<Paire_dte> p = rapide(a, n);
        const double t = secondes(debut);
        std::printf("DTE, %d paires, script de %zu Mio : %.3f s (score", n, mio, t);
        unsigned long score = 0;
        for (const Paire_dte& c : p) score += c.apparitions;
        std::printf(" %lu)\n", score);
        if (mio != 1) continue;
        std::string b = script;
        debut = horloge::now();
        const std::vector<Paire_dte> q = dte_modele(b, n);
        const double l = secondes(debut);
        std::printf("  passes littérales : %.3f s, rapport %.1fx, résultats %s\n", l, l / t,
                    p == q && a == b ? "identiques" : "DIFFÉRENTS");
    }
}
