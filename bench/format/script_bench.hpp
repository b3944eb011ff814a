#pragma once
// A generated script as extraction writes it, for the benchmarks of the
// formatter and the optimisers: pointer markers, sentences of a small
// natural-language-like vocabulary (frequent short words, rarer long ones),
// control tags, raw-byte tags, line feeds and end tags, up to a given size.
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

inline std::string script_genere(std::size_t taille, unsigned graine = 1)
{
    std::mt19937 rng(graine);
    // Syllables make the words; Zipf-like draws make some far more frequent.
    const char* syllabes[] = {"la", "le", "de", "ra", "on", "en", "vi", "ta", "re", "ou", "ch", "an", "es",
                              "qu", "mo", "ri", "si", "pa", "tr", "au", "ei", "no", "st", "ur", "\xC3\xA9"};
    std::vector<std::string> mots;
    for (int i = 0; i < 2000; ++i) {
        std::string m;
        for (int s = 1 + (i < 60 ? i % 2 : 1 + rng() % 3); s > 0; --s) m += syllabes[rng() % 25];
        if (rng() % 12 == 0) m[0] = static_cast<char>(m[0] - 'a' + 'A');
        mots.push_back(m);
    }
    const char* balises[] = {"<NOM>", "<OR>", "<PAUSE>", "<E0>", "<7F>"};
    auto mot = [&] {
        // Rank r with a weight near 1/r.
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        std::size_t r = static_cast<std::size_t>(std::exp(u * std::log(2000.0))) - 1;
        return mots[r < mots.size() ? r : mots.size() - 1];
    };
    std::string s;
    for (int p = 1; s.size() < taille; ++p) {
        char marque[24];
        std::snprintf(marque, sizeof marque, "<PT%04d>\n", p);
        s += marque;
        for (int ligne = 1 + rng() % 4; ligne > 0; --ligne) {
            for (int m = 3 + rng() % 7; m > 0; --m) {
                if (rng() % 15 == 0) s += balises[rng() % 5];
                s += mot();
                s += rng() % 9 == 0 ? ", " : " ";
            }
            s += mot();
            s += ".!?"[rng() % 3];
            if (ligne > 1) s += '\n';
        }
        s += "<FIN>\n";
    }
    s.resize(taille);
    return s;
}
