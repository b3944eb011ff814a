#pragma once
// The prefix tree of the character table's sides, over the slots of
// Cases_arbre (cases_arbre.hpp) as Arbre_prefixes is, for keys that the
// table keeps itself. The tree holds values (nonzero 32-bit numbers, the
// table's entries), not keys: a key is read back from its value through
// `Cles`. Below a slot that only one key goes on through, the tree keeps no
// nodes but that key's value (a tail), so that a table of long words costs a
// few slots a word, not one a byte; keys can be removed. It serves both the
// exact lookups and the longest-match walks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tables/cases_arbre.hpp"

// Cles: a function object, std::string_view(std::uint32_t valeur), giving the
// key stored with a value; the key of a value must not change while the
// tree holds it.
template <class Cles>
class Arbre_cles {
public:
    explicit Arbre_cles(Cles cles) : cles_(cles) {}

    void vider() { cases_.vider(); }

    // Stores the value (nonzero) for the key, replacing the one stored; an
    // empty key is never stored (a walk always moves by one byte at least).
    void ajouter(const std::uint8_t* cle, std::size_t n, std::uint32_t valeur)
    {
        std::uint32_t noeud = 0;
        for (std::size_t i = 0; i < n; ++i) {
            Case* c = &cases_.case_creee(noeud, cle[i]);
            if (i + 1 == n) {
                c->valeur = valeur;
                return;
            }
            if (c->suite == 0) {
                c->suite = queue | valeur;
                return;
            }
            if (c->suite & queue) {
                const std::uint32_t t = c->suite & ~queue;
                const std::string_view cle_t = cles_(t);
                if (cle_t == std::string_view(reinterpret_cast<const char*>(cle), n)) {
                    c->suite = queue | valeur;
                    return;
                }
                // Another key goes on here: its tail moves one node down.
                const std::uint32_t m = cases_.nouveau_noeud(i);
                cases_.case_creee(noeud, cle[i]).suite = m;
                Case& d = cases_.case_creee(m, static_cast<std::uint8_t>(cle_t[i + 1]));
                if (cle_t.size() == i + 2)
                    d.valeur = t;
                else
                    d.suite = queue | t;
                noeud = m;
                continue;
            }
            noeud = c->suite;
        }
    }

    // Forgets the key: walks no longer find it.
    void retirer(const std::uint8_t* cle, std::size_t n)
    {
        std::uint32_t noeud = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Case* c = cases_.trouver(noeud, cle[i]);
            if (c == nullptr) return;
            Case& m = const_cast<Case&>(*c);
            if (i + 1 == n) {
                m.valeur = 0;
                return;
            }
            if (m.suite == 0) return;
            if (m.suite & queue) {
                if (cles_(m.suite & ~queue) == std::string_view(reinterpret_cast<const char*>(cle), n)) m.suite = 0;
                return;
            }
            noeud = m.suite;
        }
    }

    // The value of the longest key that begins s[0..n), its length in k;
    // 0 and k 0 when no key does.
    std::uint32_t plus_long(const std::uint8_t* s, std::size_t n, std::size_t& k) const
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
                if (a.suite & queue) {
                    suivre_queue(a.suite, 1, s, n, trouve, longueur);
                } else {
                    const Case& b = cases_.bloc(a.suite)[s[1]];
                    if (b.valeur) {
                        trouve = b.valeur;
                        longueur = 2;
                    }
                    if (b.suite != 0 && n > 2) {
                        if (b.suite & queue)
                            suivre_queue(b.suite, 2, s, n, trouve, longueur);
                        else
                            plus_loin(b.suite, s, n, trouve, longueur);
                    }
                }
            }
        }
        k = longueur;
        return trouve;
    }

    // The value stored for exactly that key, or 0.
    std::uint32_t exact(const std::uint8_t* s, std::size_t n) const
    {
        std::size_t k = 0;
        const std::uint32_t v = plus_long(s, n, k);
        return k == n ? v : 0;
    }

private:
    // A slot's valeur is the value of the key that ends on it (0: none). Its
    // suite, what goes on below it: 0 nothing; a node of Cases_arbre; with
    // `queue`, the one key (its value) that goes on, whose further bytes are
    // read from the key itself.
    using Cases = Cases_arbre<2, 3>;
    using Case = Cases::Case;
    static constexpr std::uint32_t queue = 0x40000000u;

    // The tail key of value t at depth i (its bytes before i are those of s):
    // found when s holds the rest of it.
    void suivre_queue(std::uint32_t suite, std::size_t i, const std::uint8_t* s, std::size_t n,
                      std::uint32_t& trouve, std::size_t& longueur) const
    {
        const std::uint32_t t = suite & ~queue;
        const std::string_view cle = cles_(t);
        if (cle.size() <= n && std::memcmp(cle.data() + i, s + i, cle.size() - i) == 0) {
            trouve = t;
            longueur = cle.size();
        }
    }

    // The steps from depth 2 on, through the hash table.
    __attribute__((noinline)) void plus_loin(std::uint32_t noeud, const std::uint8_t* s, std::size_t n,
                                             std::uint32_t& trouve, std::size_t& longueur) const
    {
        for (std::size_t i = 2; i < n; ++i) {
            const Case* c = cases_.chercher(noeud, s[i]);
            if (c == nullptr) return;
            if (c->valeur) {
                trouve = c->valeur;
                longueur = i + 1;
            }
            if (c->suite == 0 || i + 1 == n) return;
            if (c->suite & queue) {
                suivre_queue(c->suite, i + 1, s, n, trouve, longueur);
                return;
            }
            noeud = c->suite;
        }
    }

    Cles cles_;
    Cases cases_;
};
