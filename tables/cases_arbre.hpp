#pragma once
// The slots of a prefix tree over byte strings, which Arbre_prefixes
// (prefixes.hpp) and Arbre_cles (arbre_cles.hpp) both build on; each gives
// its own meaning to the numbers a slot holds, and walks them its own way
// (one walk for both, through a callback or a tail handed back, made the
// character table's encoding and extraction run about 8% more instructions:
// the compiler no longer inlined the extraction's step).
//
// Layout, measured on tables of one- and two-byte codes, where a walk makes
// one or two steps at every position: the root and the nodes of depth 1
// hold dense tables of 256 slots of eight bytes, each slot holding both the
// key that ends there and the node that goes on, so that a walk makes these
// two steps inline; deeper nodes (reached only by keys of three bytes or
// more) keep their slots in one open-addressed hash table keyed by node and
// byte. The hash table is kept at most Num / Den full.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

template <unsigned Num, unsigned Den>
class Cases_arbre {
public:
    // A node is a dense block (its index) or, with this bit, a node of the
    // hash table; 0 below a slot is no node (the root goes on nothing).
    static constexpr std::uint32_t hache = 0x80000000u;
    // Eight bytes, so that the dense tables stay small in the caches. What
    // the numbers mean is the tree's own; `suite` names a node when nonzero
    // (and, in a tree that says so, when none of its own bits are set).
    struct Case {
        std::uint32_t valeur = 0;
        std::uint32_t suite = 0;
    };
    using Bloc = std::array<Case, 256>;

    Cases_arbre() { vider(); }

    void vider()
    {
        blocs_.assign(1, Bloc{});
        liens_.assign(16, Lien{});
        nb_liens_ = 0;
        nb_noeuds_ = 1;
    }

    // A dense block: 0 is the root.
    const Bloc& bloc(std::uint32_t noeud) const { return blocs_[noeud]; }

    // The slot of the byte under a node of the hash table, or nullptr.
    const Case* chercher(std::uint32_t noeud, std::uint8_t octet) const
    {
        const std::uint64_t cle = std::uint64_t(noeud) << 8 | octet;
        for (std::size_t i = place(cle);; i = (i + 1) & (liens_.size() - 1)) {
            const Lien& l = liens_[i];
            if (l.cle == cle) return &l.c;
            if (l.cle == 0) return nullptr;
        }
    }

    // The slot of the byte under any node, or nullptr.
    const Case* trouver(std::uint32_t noeud, std::uint8_t octet) const
    {
        return (noeud & hache) ? chercher(noeud, octet) : &blocs_[noeud][octet];
    }

    // The slot of the byte under the node, made empty if it did not exist.
    // The reference holds until the next block or slot is made.
    Case& case_creee(std::uint32_t noeud, std::uint8_t octet)
    {
        if (!(noeud & hache)) return blocs_[noeud][octet];
        if (const Case* c = chercher(noeud, octet)) return const_cast<Case&>(*c);
        // Kept sparse, so that a search meets an empty slot soon.
        if (Den * (nb_liens_ + 1) > Num * liens_.size()) {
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

    // A new node below a slot of depth `profondeur` (0 for the root's): a
    // dense block at depth 1, a node of the hash table deeper.
    std::uint32_t nouveau_noeud(std::size_t profondeur)
    {
        if (profondeur != 0) return hache | nb_noeuds_++;
        blocs_.emplace_back();
        return static_cast<std::uint32_t>(blocs_.size() - 1);
    }

private:
    struct Lien {
        std::uint64_t cle = 0;  // node << 8 | byte; 0: an empty slot (hashed nodes count from 1)
        Case c;
    };

    std::size_t place(std::uint64_t cle) const
    {
        return static_cast<std::size_t>((cle * 0x9E3779B97F4A7C15ull) >> 32) & (liens_.size() - 1);
    }

    Lien* vide(std::uint64_t cle)
    {
        std::size_t i = place(cle);
        while (liens_[i].cle != 0) i = (i + 1) & (liens_.size() - 1);
        return &liens_[i];
    }

    std::vector<Bloc> blocs_;  // blocs_[0] is the root
    std::vector<Lien> liens_;  // a power of two in size
    std::size_t nb_liens_ = 0;
    std::uint32_t nb_noeuds_ = 1;
};
