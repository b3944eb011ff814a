#pragma once
// A prefix tree over byte strings, for longest-match walks: the longest key that begins a text is found in time
// proportional to the bytes the tree follows, whatever the length of the
// longest key (trying every length from the longest down and hashing each
// candidate costs its square at every position where a long key begins).
//
// It keeps its values apart, in the order they were first stored; its
// slots are those of Cases_arbre (cases_arbre.hpp), as Arbre_cles's are.
// The formatter's table walks its keys, and builds its shortcut tables, over
// this tree; the character table keeps its own keys, in Arbre_cles.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tables/cases_arbre.hpp"

template <class V>
class Arbre_prefixes {
public:
    Arbre_prefixes() { vider(); }

    void vider()
    {
        cases_.vider();
        valeurs_.assign(1, V{});
    }

    // Stores the value for the key, replacing the one stored; an empty key
    // is never stored (a walk always moves by one byte at least).
    void ajouter(const std::uint8_t* cle, std::size_t n, V valeur)
    {
        std::uint32_t noeud = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 == n) {
                Case& c = cases_.case_creee(noeud, cle[i]);
                if (c.valeur == 0) {
                    c.valeur = static_cast<std::uint32_t>(valeurs_.size());
                    valeurs_.push_back(valeur);
                } else {
                    valeurs_[c.valeur] = valeur;
                }
                return;
            }
            std::uint32_t suite = cases_.case_creee(noeud, cle[i]).suite;
            if (suite == 0) {
                suite = cases_.nouveau_noeud(i);
                // Fetched again: a new block may have moved the slots.
                cases_.case_creee(noeud, cle[i]).suite = suite;
            }
            noeud = suite;
        }
    }

    // The value of the longest key that begins s[0..n), its length in k;
    // a null value and k 0 when no key does.
    V plus_long(const std::uint8_t* s, std::size_t n, std::size_t& k) const
    {
        std::uint32_t trouve = 0;
        std::size_t longueur = 0;
        if (n != 0) {
            // The first two steps, on dense tables, made here; the rest apart.
            const Case& a = cases_.bloc(0)[s[0]];
            if (a.valeur) {
                trouve = a.valeur;
                longueur = 1;
            }
            if (a.suite != 0 && n > 1) {
                const Case& b = cases_.bloc(a.suite)[s[1]];
                if (b.valeur) {
                    trouve = b.valeur;
                    longueur = 2;
                }
                if (b.suite != 0 && n > 2) plus_loin(b.suite, s, n, trouve, longueur);
            }
        }
        k = longueur;
        return valeurs_[trouve];
    }

    // The value of exactly the key s[0..n), n >= 1, a null value when no key
    // ends there; suite tells whether longer keys go on from it. For the
    // shortcut tables that a user builds over the tree.
    V valeur(const std::uint8_t* s, std::size_t n, bool& suite) const
    {
        suite = false;
        std::uint32_t noeud = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Case* c = cases_.trouver(noeud, s[i]);
            if (c == nullptr) break;
            if (i + 1 == n) {
                suite = c->suite != 0;
                return valeurs_[c->valeur];
            }
            noeud = c->suite;
            if (noeud == 0) break;
        }
        return valeurs_[0];
    }

private:
    // A slot's valeur is the index in valeurs_ of the key that ends on it
    // (0: none); its suite, the node that goes on.
    using Cases = Cases_arbre<1, 2>;
    using Case = Cases::Case;

    // The steps from depth 2 on, through the hash table.
    __attribute__((noinline)) void plus_loin(std::uint32_t noeud, const std::uint8_t* s, std::size_t n,
                                             std::uint32_t& trouve, std::size_t& longueur) const
    {
        for (std::size_t i = 2; i < n && noeud != 0; ++i) {
            const Case* c = cases_.chercher(noeud, s[i]);
            if (c == nullptr) return;
            if (c->valeur) {
                trouve = c->valeur;
                longueur = i + 1;
            }
            noeud = c->suite;
        }
    }

    Cases cases_;
    std::vector<V> valeurs_;  // valeurs_[0] is the null value
};
