#pragma once
// The MTE search done the plain way, step by step as the optimiser is meant
// to work: on every pass every substring of every phrase is counted in an
// ordered map, the whole list is scored and sorted. Slow and memory-hungry;
// the reference the library's search is checked against, in the tests, the
// fuzz target and the benchmark. Only the result types come from the library.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "format/mte.hpp"

namespace litteral {

// Bytes that can belong to a phrase: above 0x1F (compared unsigned), not '<'.
inline bool de_phrase(char c)
{
    return static_cast<unsigned char>(c) > 0x1F && c != '<';
}

// The text as its phrases. Tags ('<' up to the next '>', or to the end) and
// control bytes are first blotted out; what remains is cut at the blots, and
// each piece of three bytes or more is kept with a line feed after it.
inline void compacter(std::string& texte)
{
    std::vector<bool> blot(texte.size(), false);
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (texte[i] == '<') {
            std::size_t j = i;
            while (j < texte.size() && texte[j] != '>') blot[j++] = true;
            if (j < texte.size()) blot[j] = true;
            i = j;
        } else if (!de_phrase(texte[i])) {
            blot[i] = true;
        }
    }
    std::string phrases, morceau;
    for (std::size_t i = 0; i <= texte.size(); ++i) {
        if (i < texte.size() && !blot[i]) {
            morceau += texte[i];
            continue;
        }
        if (morceau.size() >= 3) phrases += morceau + '\n';
        morceau.clear();
    }
    texte = phrases;
}

// Two strings overlap when one can be laid on the other, shifted, so that
// they share at least one byte and agree on every byte they share.
inline bool chevauchent(const std::string& a, const std::string& b)
{
    const long na = static_cast<long>(a.size()), nb = static_cast<long>(b.size());
    for (long decalage = 1 - na; decalage < nb; ++decalage) {  // a[i] over b[i + decalage]
        bool accord = true;
        for (long i = std::max(0L, -decalage); i < na && i + decalage < nb && accord; ++i)
            accord = a[static_cast<std::size_t>(i)] == b[static_cast<std::size_t>(i + decalage)];
        if (accord) return true;
    }
    return false;
}

// Every substring of r + 1 to m bytes that stays inside one phrase, with the
// number of places it starts at (overlapping places count).
inline std::map<std::string, std::int32_t> compter(const std::string& texte, std::int32_t m, std::int32_t r)
{
    std::map<std::string, std::int32_t> comptes;
    std::vector<std::string> phrases(1);
    for (const char c : texte) {
        if (c == '\n')
            phrases.emplace_back();
        else
            phrases.back() += c;
    }
    for (const std::string& p : phrases)
        for (std::int32_t l = r + 1; l <= m; ++l)
            for (std::size_t debut = 0; debut + static_cast<std::size_t>(l) <= p.size(); ++debut)
                comptes[p.substr(debut, static_cast<std::size_t>(l))] += 1;
    return comptes;
}

// Bytes saved by a string of l bytes found n times: 32-bit, wrapping.
inline std::int32_t gain(std::size_t l, std::int32_t n, std::int32_t r)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(l) - r) *
                                     static_cast<std::uint32_t>(n));
}

// The chosen list of one pass: the candidates in byte order, sorted by score
// (unsigned, highest first, ties kept in byte order), then read from the
// first up to and including position k, stopping at the first one that
// overlaps one read before it.
inline std::vector<Candidat> liste_choisie(const std::string& texte, std::int16_t k, std::int16_t m, std::int32_t r)
{
    std::vector<Candidat> candidats;
    for (const auto& [mot, n] : compter(texte, m, r)) candidats.push_back({mot, n, gain(mot.size(), n, r)});
    std::stable_sort(candidats.begin(), candidats.end(), [](const Candidat& x, const Candidat& y) {
        return static_cast<std::uint32_t>(x.score) > static_cast<std::uint32_t>(y.score);
    });
    const std::size_t dernier = k < 0 ? 0 : static_cast<std::size_t>(k);
    std::vector<Candidat> choisis;
    for (std::size_t i = 0; i < candidats.size() && i <= dernier; ++i) {
        const bool libre = std::none_of(choisis.begin(), choisis.end(),
                                        [&](const Candidat& c) { return chevauchent(c.texte, candidats[i].texte); });
        if (!libre) break;
        choisis.push_back(candidats[i]);
    }
    return choisis;
}

// Every occurrence of mot, searched from the start and going on after each
// one replaced, made as many line feeds.
inline void effacer(std::string& texte, const std::string& mot)
{
    for (std::size_t i = 0; i + mot.size() <= texte.size();) {
        if (texte.compare(i, mot.size(), mot) != 0) {
            ++i;
            continue;
        }
        texte.replace(i, mot.size(), mot.size(), '\n');
        i += mot.size();
    }
}

// The state of a search: what is still wanted (k strings, of at most m
// bytes), the library limit and what has been taken.
struct Recherche {
    std::string texte;
    std::int16_t k, m;
    std::int32_t b, r;
    std::int32_t u = 0;
    std::uint32_t s = 0;
    std::vector<Candidat> prises;

    // One pass; false when the search ends after it.
    bool passe()
    {
        const std::vector<Candidat> choisis = liste_choisie(texte, k, m, r);
        if (choisis.empty()) return false;
        std::size_t i = 0;
        while (i < choisis.size() && k > 0) {
            const std::string& mot = choisis[i].texte;
            const std::int64_t place = static_cast<std::int64_t>(mot.size()) + 1;
            if (u + place > b) {
                // The rest of this pass is dropped; later ones look at what fits.
                m = static_cast<std::int16_t>(static_cast<std::int64_t>(b) - u - 1);
                break;
            }
            effacer(texte, mot);
            compacter(texte);
            const Candidat prise{mot, choisis[i].apparitions, gain(mot.size(), choisis[i].apparitions, r)};
            prises.push_back(prise);
            s += static_cast<std::uint32_t>(prise.score);
            k = static_cast<std::int16_t>(k - 1);
            u += static_cast<std::int32_t>(place);
            ++i;
        }
        // The room left must hold a string of r + 1 bytes and its end.
        return static_cast<std::int64_t>(b) - u - 1 > r;
    }
};

inline Bilan_mte chercher_mte(std::string texte, std::int16_t k, std::int16_t m, std::int32_t b, std::int32_t r)
{
    compacter(texte);
    Bilan_mte bilan;
    bilan.vide = texte.empty();
    if (bilan.vide) return bilan;
    Recherche rech{std::move(texte), k, m, b, r, 0, 0, {}};
    bool encore = true;
    while (encore && rech.k > 0 && rech.u < rech.b) encore = rech.passe();
    bilan.prises = rech.prises;
    bilan.score_total = static_cast<std::int32_t>(rech.s);
    bilan.bibliotheque = rech.u;
    return bilan;
}

}  // namespace litteral
