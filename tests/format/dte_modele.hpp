#pragma once
// The DTE choice done literally, for comparison with the library's: every
// pass counts every pair of the whole text again into a cleared table, picks
// the best by scanning the table, and replaces the pair by a scan of the
// whole text. Zero bytes are ordinary bytes; an unclosed '<' masks to the end.
#include <cstdint>
#include <string>
#include <vector>

#include "format/dte.hpp"

inline std::vector<Paire_dte> dte_modele(std::string& texte, std::int32_t n)
{
    const std::size_t N = texte.size();
    for (std::size_t i = 0; i < N; ++i) {
        if (texte[i] != '<') continue;
        std::size_t j = i;
        while (j < N && texte[j] != '>') texte[j++] = '\n';
        if (j < N) texte[j] = '\n';
        i = j;
    }
    std::vector<Paire_dte> choisies;
    std::vector<std::uint32_t> compte(256 * 256);
    for (std::int32_t passe = 0; passe < n; ++passe) {
        compte.assign(compte.size(), 0);
        for (std::size_t i = 0; i + 1 < N; ++i) {
            const unsigned char a = texte[i], b = texte[i + 1];
            if (a != '\n' && b != '\n') ++compte[a * 256 + b];
        }
        unsigned pa = 0, pb = 0;
        std::uint32_t max = compte[0];
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned b = 1; b < 256; ++b)
                if (compte[a * 256 + b] > max) {
                    max = compte[a * 256 + b];
                    pa = a;
                    pb = b;
                }
        choisies.push_back(Paire_dte{static_cast<unsigned char>(pa), static_cast<unsigned char>(pb), max});
        std::size_t i = 0;
        while (i + 1 < N) {
            if (static_cast<unsigned char>(texte[i]) == pa && static_cast<unsigned char>(texte[i + 1]) == pb) {
                texte[i] = texte[i + 1] = '\n';
                i += 2;
            } else {
                ++i;
            }
        }
    }
    return choisies;
}
