#pragma once
// The MTE search done the plain way: on every pass every substring of every
// phrase is counted in an ordered map, the whole list is scored and sorted.
// Slow and memory-hungry; the reference the library's search is checked
// against, in the tests and in the benchmark.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "format/mte.hpp"

namespace litteral {

inline bool au_dessus(char c)
{
    return static_cast<unsigned char>(c) > 0x1F;
}

inline void compacter(std::string& t)
{
    std::string o;
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i + 3 <= n) {
        if (t[i] == '<') {
            while (i < n && t[i] != '>') ++i;
            ++i;  // past the '>' (past the end when there is none)
            continue;
        }
        if (au_dessus(t[i]) && au_dessus(t[i + 1]) && t[i + 1] != '<' && au_dessus(t[i + 2]) && t[i + 2] != '<') {
            while (i < n && au_dessus(t[i]) && t[i] != '<') o += t[i++];
            o += '\n';
            continue;
        }
        ++i;
    }
    t = o;
}

inline bool chevauchent(const std::string& a, const std::string& b)
{
    const std::string& s = a.size() <= b.size() ? a : b;
    const std::string& l = a.size() <= b.size() ? b : a;
    const std::size_t ns = s.size(), nl = l.size();
    for (std::size_t n = 1; n <= ns; ++n)
        if (s.compare(ns - n, n, l, 0, n) == 0) return true;
    for (std::size_t d = 1; d + ns <= nl; ++d)
        if (l.compare(d, ns, s) == 0) return true;
    for (std::size_t n = 1; n < ns; ++n)
        if (s.compare(0, n, l, nl - n, n) == 0) return true;
    return false;
}

inline std::map<std::string, std::int32_t> compter(const std::string& texte, std::int32_t m, std::int32_t r)
{
    std::map<std::string, std::int32_t> comptes;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        std::size_t fin = texte.find('\n', debut);
        if (fin == std::string::npos) fin = texte.size();
        for (std::size_t i = debut; i < fin; ++i)
            for (std::int32_t l = r + 1; l <= m && i + static_cast<std::size_t>(l) <= fin; ++l)
                ++comptes[texte.substr(i, static_cast<std::size_t>(l))];
        debut = fin + 1;
    }
    return comptes;
}

// The chosen list of one pass: up to and including position k of the sorted list.
inline std::vector<Candidat> liste_choisie(const std::string& texte, std::int16_t k, std::int16_t m, std::int32_t r)
{
    const std::map<std::string, std::int32_t> comptes = compter(texte, m, r);
    std::vector<Candidat> liste;
    for (const auto& c : comptes) {
        const std::uint32_t score = static_cast<std::uint32_t>(c.first.size() - r) * static_cast<std::uint32_t>(c.second);
        liste.push_back({c.first, c.second, static_cast<std::int32_t>(score)});
    }
    std::stable_sort(liste.begin(), liste.end(), [](const Candidat& a, const Candidat& b) {
        return static_cast<std::uint32_t>(a.score) > static_cast<std::uint32_t>(b.score);
    });
    std::vector<Candidat> choisis;
    for (std::size_t i = 0; i < liste.size() && i <= static_cast<std::size_t>(std::max<std::int16_t>(k, 0)); ++i) {
        bool libre = true;
        for (const Candidat& c : choisis)
            if (chevauchent(liste[i].texte, c.texte)) libre = false;
        if (!libre) break;
        choisis.push_back(liste[i]);
    }
    return choisis;
}

inline Bilan_mte chercher_mte(std::string texte, std::int16_t k, std::int16_t m, std::int32_t b, std::int32_t r)
{
    Bilan_mte bilan;
    compacter(texte);
    if (texte.empty()) {
        bilan.vide = true;
        return bilan;
    }
    std::int32_t u = 0;
    std::uint32_t s = 0;
    while (k > 0 && u < b) {
        const std::vector<Candidat> choisis = liste_choisie(texte, k, m, r);
        if (choisis.empty()) break;
        for (const Candidat& c : choisis) {
            if (k <= 0) break;
            const std::int32_t l = static_cast<std::int32_t>(c.texte.size());
            if (static_cast<std::int64_t>(u) + l + 1 > b) {
                m = static_cast<std::int16_t>(b - u - 1);
                break;
            }
            std::size_t i = 0;
            while ((i = texte.find(c.texte, i)) != std::string::npos)
                for (std::int32_t j = 0; j < l; ++j) texte[i++] = '\n';
            compacter(texte);
            const std::uint32_t score = static_cast<std::uint32_t>(l - r) * static_cast<std::uint32_t>(c.apparitions);
            bilan.prises.push_back({c.texte, c.apparitions, static_cast<std::int32_t>(score)});
            s += score;
            --k;
            u += l + 1;
        }
        if (static_cast<std::int64_t>(b) - u - 1 <= r) break;
    }
    bilan.score_total = static_cast<std::int32_t>(s);
    bilan.bibliotheque = u;
    return bilan;
}

}  // namespace litteral
