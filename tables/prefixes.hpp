#pragma once
// A prefix tree over byte strings, for longest-match walks: the longest key that begins a text is found in time
// proportional to the bytes the tree follows, whatever the length of the
// longest key (trying every length from the longest down and hashing each
// candidate costs its square at every position where a long key begins).
//
// Layout, measured on tables of one- and two-byte codes, where a walk makes
// one or two steps at every position: the root and the nodes of depth 1
// hold dense tables of 256 slots of eight bytes, each slot holding both the
// key that ends there and the node that goes on, and these two steps are
// made inline; deeper nodes (reached only by keys of three bytes or more)
// keep their slots in one open-addressed hash table keyed by node and byte,
// walked out of line.
// The formatter's table walks its keys, and builds its shortcut tables, over
// this tree; the character table keeps its own keys, in Arbre_cles
// (arbre_cles.hpp), which the same layout serves.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class V>
class Arbre_prefixes {
public:
    Arbre_prefixes() { vider(); }

    void vider()
    {
        blocs_.assign(1, Bloc{});
        valeurs_.assign(1, V{});
        liens_.assign(16, Lien{});
        nb_liens_ = 0;
        nb_noeuds_ = 1;
    }

    // Stores the value for the key, replacing the one stored; an empty key
    // is never stored (a walk always moves by one byte at least).
    void ajouter(const std::uint8_t* cle, std::size_t n, V valeur)
    {
        std::uint32_t noeud = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 == n) {
                Case& c = case_creee(noeud, cle[i]);
                if (c.valeur == 0) {
                    c.valeur = static_cast<std::uint32_t>(valeurs_.size());
                    valeurs_.push_back(valeur);
                } else {
                    valeurs_[c.valeur] = valeur;
                }
                return;
            }
            std::uint32_t suite = case_creee(noeud, cle[i]).suite;
            if (suite == 0) {
                suite = i == 0 ? nouveau_bloc() : (hache | nb_noeuds_++);
                // Fetched again: a new block may have moved the slots.
                case_creee(noeud, cle[i]).suite = suite;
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
            const Case& a = blocs_[0][s[0]];
            if (a.valeur) {
                trouve = a.valeur;
                longueur = 1;
            }
            if (a.suite != 0 && n > 1) {
                const Case& b = blocs_[a.suite][s[1]];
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
            const Case* c = noeud & hache ? chercher(noeud, s[i]) : &blocs_[noeud][s[i]];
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
    // A node is a dense block (its index) or, with this bit, a node of the hash table.
    static constexpr std::uint32_t hache = 0x80000000u;
    // Eight bytes, so that the dense tables stay small in the caches.
    struct Case {
        std::uint32_t valeur = 0;  // of the key that ends on this slot, in valeurs_; 0: none
        std::uint32_t suite = 0;   // the node that goes on; 0: none (the root goes on nothing)
    };
    using Bloc = std::array<Case, 256>;
    struct Lien {
        std::uint64_t cle = 0;  // node << 8 | byte; 0: an empty slot (hashed nodes count from 1)
        Case c;
    };

    std::uint32_t nouveau_bloc()
    {
        blocs_.emplace_back();
        return static_cast<std::uint32_t>(blocs_.size() - 1);
    }

    std::size_t place(std::uint64_t cle) const
    {
        return static_cast<std::size_t>((cle * 0x9E3779B97F4A7C15ull) >> 32) & (liens_.size() - 1);
    }

    // The steps from depth 2 on, through the hash table.
    __attribute__((noinline)) void plus_loin(std::uint32_t noeud, const std::uint8_t* s, std::size_t n,
                                             std::uint32_t& trouve, std::size_t& longueur) const
    {
        for (std::size_t i = 2; i < n && noeud != 0; ++i) {
            const Case* c = chercher(noeud, s[i]);
            if (c == nullptr) return;
            if (c->valeur) {
                trouve = c->valeur;
                longueur = i + 1;
            }
            noeud = c->suite;
        }
    }

    const Case* chercher(std::uint32_t noeud, std::uint8_t octet) const
    {
        const std::uint64_t cle = std::uint64_t(noeud) << 8 | octet;
        for (std::size_t i = place(cle);; i = (i + 1) & (liens_.size() - 1)) {
            const Lien& l = liens_[i];
            if (l.cle == cle) return &l.c;
            if (l.cle == 0) return nullptr;
        }
    }

    // The slot of the byte under the node, made empty if it did not exist.
    // The reference holds until the next block or slot is made.
    Case& case_creee(std::uint32_t noeud, std::uint8_t octet)
    {
        if (!(noeud & hache)) return blocs_[noeud][octet];
        if (const Case* c = chercher(noeud, octet)) return const_cast<Case&>(*c);
        // At most half full, so that a search meets an empty slot soon.
        if (2 * (nb_liens_ + 1) > liens_.size()) {
            std::vector<Lien> anciens(2 * liens_.size());
            anciens.swap(liens_);
            for (const Lien& l : anciens)
                if (l.cle != 0) *vide(l.cle) = l;
        }
        ++nb_liens_;
        Lien* l = vide(std::uint64_t(noeud) << 8 | octet);
        l->cle = std::uint64_t(noeud) << 8 | octet;
        return l->c;
    }

    Lien* vide(std::uint64_t cle)
    {
        std::size_t i = place(cle);
        while (liens_[i].cle != 0) i = (i + 1) & (liens_.size() - 1);
        return &liens_[i];
    }

    std::vector<Bloc> blocs_;  // blocs_[0] is the root
    std::vector<V> valeurs_;   // valeurs_[0] is the null value
    std::vector<Lien> liens_;  // a power of two in size
    std::size_t nb_liens_ = 0;
    std::uint32_t nb_noeuds_ = 1;
};
