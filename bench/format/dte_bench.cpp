// The DTE choice of 256 pairs on a generated 1 MiB script (the one the MTE
// benchmark uses), against the literal passes (a full recount of the text on
// every pass); then the same on 4 MiB, to show that the cost grows with the
// length. Goal: under 0.5 s for 1 MiB.
#include <chrono>
#include <cstdio>
#include <string>

#include "format/dte.hpp"
#include "tables/texte.hpp"
#include "tests/format/dte_modele.hpp"
#include "tests/format/mte_script.hpp"

namespace {

using horloge = std::chrono::steady_clock;

double secondes(horloge::time_point debut)
{
    return std::chrono::duration<double>(horloge::now() - debut).count();
}

std::vector<Paire_dte> rapide(std::string& texte, std::int32_t n)
{
    std::vector<Paire_dte> p;
    masquer_balises(texte);
    choisir_paires_dte(texte, n, [&](const Paire_dte& c) { p.push_back(c); });
    return p;
}

}  // namespace

int main()
{
    const std::int32_t n = 256;
    for (std::size_t mio : {1, 4}) {
        const std::string script = script_genere(mio << 20, 2024);  // the MTE benchmark's script
        std::string a = script;
        auto debut = horloge::now();
        const std::vector<Paire_dte> p = rapide(a, n);
        const double t = secondes(debut);
        std::printf("DTE, %d pairs, script of %zu MiB: %.3f s (score", n, mio, t);
        unsigned long score = 0;
        for (const Paire_dte& c : p) score += c.apparitions;
        std::printf(" %lu)\n", score);
        if (mio != 1) continue;
        std::string b = script;
        debut = horloge::now();
        const std::vector<Paire_dte> q = dte_modele(b, n);
        const double l = secondes(debut);
        std::printf("  literal passes: %.3f s, ratio %.1fx, results %s\n", l, l / t,
                    p == q && a == b ? "identical" : "DIFFERENT");
    }
}
