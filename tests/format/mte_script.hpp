#pragma once
// A generated extracted script for the MTE tests and benchmark: blocks that
// start with a pointer marker, lines of sentences over a vocabulary of
// made-up words used with natural-language frequencies (a few words very
// often, most rarely), tags and raw-byte tags, line feeds.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

inline std::string script_genere(std::size_t octets, unsigned graine)
{
    std::mt19937 rng(graine);
    static const char* const syllabes[] = {"la", "le",  "de", "ma", "ri", "on",  "en", "tre", "pas", "vou",
                                           "ch", "ai",  "mon", "ne", "que", "par", "so", "lu",  "qu",  "es",
                                           "ti", "ra",  "in", "t\xE9", "\xE0", "ou", "gar", "bl", "eur", "st"};
    const std::size_t nb_syllabes = sizeof syllabes / sizeof syllabes[0];
    std::vector<std::string> mots;
    for (int i = 0; i < 600; ++i) {
        // Frequent words are short, as in real languages.
        const int n = 1 + static_cast<int>(rng() % (i < 40 ? 2 : 4));
        std::string mot;
        for (int s = 0; s < n; ++s) mot += syllabes[rng() % nb_syllabes];
        mots.push_back(mot);
    }
    std::vector<double> poids;
    for (std::size_t i = 0; i < mots.size(); ++i) poids.push_back(1.0 / static_cast<double>(i + 1));
    std::discrete_distribution<std::size_t> mot_au_hasard(poids.begin(), poids.end());
    static const char* const fins[] = {".", ".", "!", "?", ",", "..."};
    static const char* const balises[] = {"<NOM>", "<48>", "<OBJET>", "<ATTENTE>", "<0A>"};

    std::string texte;
    for (int bloc = 0; texte.size() < octets; ++bloc) {
        char marqueur[32];
        std::snprintf(marqueur, sizeof marqueur, "<PT%04d>\n", bloc);
        texte += marqueur;
        const int lignes = 1 + static_cast<int>(rng() % 4);
        for (int l = 0; l < lignes; ++l) {
            const int n = 3 + static_cast<int>(rng() % 9);
            for (int w = 0; w < n; ++w) {
                if (w) texte += ' ';
                if (rng() % 25 == 0) {
                    texte += balises[rng() % (sizeof balises / sizeof balises[0])];
                    continue;
                }
                std::string mot = mots[mot_au_hasard(rng)];
                if (w == 0 && mot[0] >= 'a' && mot[0] <= 'z') mot[0] = static_cast<char>(mot[0] - 'a' + 'A');
                texte += mot;
            }
            texte += fins[rng() % (sizeof fins / sizeof fins[0])];
            texte += l + 1 < lignes ? (rng() % 3 ? "\n" : "<BOITE>\n") : "<FIN>\n";
        }
        texte += '\n';
    }
    texte.resize(octets);
    return texte;
}
