/*
 * Compares the longest-match lookups of Table_ext_ins, from bytes to text and from text to bytes,
 * with slower references. One reference walks the table's own exact lookups from the longest
 * length down; the other is a pair of ordered maps kept in step with loads and removals. The
 * prefix tree Arbre_prefixes is held against a map in the same way. Inputs come from a seeded
 * std::mt19937 reduced by remainders, not by library distributions, so each run draws the same
 * tables. A small hand-written table covers short windows, emptying and reloading.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tables/prefixes.hpp"
#include "tables/table_ext_ins.hpp"

namespace {

// The walks as the algorithm reads: every length from the window down, with
// the exact lookups, the first found wins.
const std::string* texte_litteral(const Table_ext_ins& t, const std::uint8_t* p, std::size_t n, std::size_t& k)
{
    // k is the caller's own variable, so an early return leaves the matched length in it. With n
    // at 0 the loop does not run, and the result is null with length 0.
    for (k = n; k >= 1; --k)
        if (const std::string* texte = t.chercher_texte(p, k)) return texte;
    k = 0;
    return nullptr;
}

// The same walk from text to bytes: k counts characters of p, not bytes of the code found.
const Octets* code_litteral(const Table_ext_ins& t, const char* p, std::size_t n, std::size_t& k)
{
    for (k = n; k >= 1; --k)
        if (const Octets* code = t.chercher_code(p, k)) return code;
    k = 0;
    return nullptr;
}

// Keys drawn from a three-letter alphabet, often long and often prefixes of
// one another: runs of one letter, copies of a stored key lengthened or cut.
std::string cle_aleatoire(std::mt19937& rng, const std::vector<std::string>& deja, const char* lettres)
{
    std::string cle;
    // Form 0 falls through to the last branch while nothing is stored yet, so the remainder by
    // deja.size() never divides by 0.
    const int forme = rng() % 4;
    if (forme == 0 && !deja.empty()) {
        cle = deja[rng() % deja.size()];
        // A cut leaves 1 to size - 1 letters, a strict prefix of the stored key: 5 letters become
        // 1 to 4. A one-letter key cannot be cut and is lengthened instead, so no key is ever
        // empty.
        if (rng() % 2 && cle.size() > 1) cle.resize(1 + rng() % (cle.size() - 1));
        else for (int i = 1 + rng() % 4; i > 0; --i) cle += lettres[rng() % 3];
    } else if (forme == 1) {
        cle.assign(1 + rng() % 160, lettres[rng() % 3]);
    } else {
        for (int i = 1 + (rng() % 3 == 0 ? rng() % 120 : rng() % 4); i > 0; --i) cle += lettres[rng() % 3];
    }
    return cle;
}

// A new entry: its code drawn over `octets` and its text over `lettres`,
// each kept with the ones drawn before.
void entree_aleatoire(std::mt19937& rng, std::vector<std::string>& codes, std::vector<std::string>& textes,
                      const char* octets, const char* lettres)
{
    // Codes grow out of codes and texts out of texts. Both lists gain one element per call, which
    // lets the callers read the new pair with back().
    codes.push_back(cle_aleatoire(rng, codes, octets));
    textes.push_back(cle_aleatoire(rng, textes, lettres));
}

std::string en_hexa(const std::string& octets)
{
    static const char chiffres[] = "0123456789ABCDEF";
    std::string r;
    // The bytes must be unsigned: with a signed char, FF would be -1 and c >> 4 would index before
    // the array. 41 gives chiffres[4] then chiffres[1].
    for (unsigned char c : octets) {
        r += chiffres[c >> 4];
        r += chiffres[c & 15];
    }
    return r;
}

TEST(PlusLongueCorrespondance, MatchesTheLiteralWalkOnRandomTables)
{
    std::mt19937 rng(1311);
    // These arrays have no terminating zero and are indexed from 0 to 2; 00 is a byte like the
    // others here.
    const char octets[] = {'\0', '\x41', '\xFF'};
    const char lettres[] = {'a', '<', '\n'};
    std::size_t longs = 0;  // matches of more than 40 bytes: the inputs do reach long keys
    for (int essai = 0; essai < 80; ++essai) {
        Table_ext_ins t;
        if (rng() % 4 == 0) t.fermer();
        Output_buffer messages;
        std::vector<std::string> codes, textes;
        // Several loads under several modes: replacements and refusals alike.
        for (int charge = 1 + rng() % 3; charge > 0; --charge) {
            std::string lignes;
            for (int e = rng() % 30; e > 0; --e) {
                entree_aleatoire(rng, codes, textes, octets, lettres);
                const std::string &code = codes.back(), &texte = textes.back();
                std::string valeur;
                // A bare line end would cut the entry in two, so it is written as a backslash and
                // n.
                for (char c : texte) valeur += c == '\n' ? std::string("\\n") : std::string(1, c);
                lignes += en_hexa(code) + "=" + valeur + "\n";
            }
            t.charger(lignes, static_cast<int>(rng() % 4), messages);
        }

        std::string flux;
        for (int i = rng() % 300; i > 0; --i) {
            // Random bytes alone would hardly ever spell a long key, so about one step in eight
            // copies a stored code whole.
            if (rng() % 8 == 0 && !codes.empty()) flux += codes[rng() % codes.size()];
            else flux += octets[rng() % 3];
        }
        const auto* d = reinterpret_cast<const std::uint8_t*>(flux.data());
        for (std::size_t p = 0; p < flux.size(); ++p) {
            // The window stops at the end of flux, so neither walk reads past it.
            const std::size_t n = std::min<std::size_t>(t.taille_max_code(), flux.size() - p);
            // The reference always writes k_ref, so a lookup that left k untouched would show up
            // as 99.
            std::size_t k = 99, k_ref = 99;
            // Two pointers are compared by address: both walks must lead to the same stored
            // string, not merely to equal text.
            ASSERT_EQ(t.texte_du_plus_long_code(d + p, n, k), texte_litteral(t, d + p, n, k_ref)) << essai << " " << p;
            ASSERT_EQ(k, k_ref);
            longs += k > 40;
            // A window shorter than the longest key stops the walk.
            const std::size_t court = n / 2;
            ASSERT_EQ(t.texte_du_plus_long_code(d + p, court, k), texte_litteral(t, d + p, court, k_ref));
            ASSERT_EQ(k, k_ref);
        }

        std::string texte;
        for (int i = rng() % 300; i > 0; --i) {
            if (rng() % 8 == 0 && !textes.empty()) texte += textes[rng() % textes.size()];
            else if (rng() % 16 == 0) texte += "<41>";
            else texte += lettres[rng() % 3];
        }
        for (std::size_t p = 0; p < texte.size(); ++p) {
            // The window is at least 10 characters whatever taille_max_texte returns, except near
            // the end: with 3 characters left, n is 3.
            const std::size_t n = std::min<std::size_t>(std::max<std::uint32_t>(t.taille_max_texte(), 10), texte.size() - p);
            std::size_t k = 99, k_ref = 99;
            ASSERT_EQ(t.code_du_plus_long_texte(texte.data() + p, n, k), code_litteral(t, texte.data() + p, n, k_ref))
                << essai << " " << p;
            ASSERT_EQ(k, k_ref);
            longs += k > 40;
        }
    }
    // Two null results also compare equal, so without this floor the test could pass while hardly
    // touching long keys.
    EXPECT_GT(longs, 1000u);
}

TEST(PlusLongueCorrespondance, EmptiedAndReloadedTables)
{
    Table_ext_ins t;
    Output_buffer messages;
    t.charger("41=A\n414243=ABC\n", 0, messages);
    const std::uint8_t rom[] = {0x41, 0x42, 0x43, 0x44};
    std::size_t k = 0;
    // 41424344 is not a key, so the match ends at 3 bytes. In the two-byte window below, 4142 is
    // not a key either, and the walk must fall back to 41.
    EXPECT_EQ(*t.texte_du_plus_long_code(rom, 4, k), "ABC");
    EXPECT_EQ(k, 3u);
    EXPECT_EQ(*t.texte_du_plus_long_code(rom, 2, k), "A");  // the window holds only 41 42
    EXPECT_EQ(k, 1u);
    EXPECT_EQ(t.texte_du_plus_long_code(rom, 0, k), nullptr);
    EXPECT_EQ(k, 0u);
    // This match comes from the raw-byte entries, since no loaded line has the text "<41>";
    // closing the table below removes it too.
    EXPECT_EQ(t.code_du_plus_long_texte("<41>x", 5, k)->en_hexa(), "41");
    EXPECT_EQ(k, 4u);

    t.fermer();
    EXPECT_EQ(t.texte_du_plus_long_code(rom, 4, k), nullptr);
    EXPECT_EQ(t.code_du_plus_long_texte("<41>x", 5, k), nullptr);
    EXPECT_EQ(k, 0u);
    // Lenient replacement: the walks see the new text and code.
    t.charger("4142=x\n4142=y\n", 3, messages);
    EXPECT_EQ(*t.texte_du_plus_long_code(rom, 4, k), "y");
    EXPECT_EQ(k, 2u);
    EXPECT_EQ(t.code_du_plus_long_texte("yz", 2, k)->en_hexa(), "4142");
    // Replacing the text of 4142 changes extraction only: the earlier text x still inserts as
    // 4142.
    EXPECT_EQ(t.code_du_plus_long_texte("xz", 2, k)->en_hexa(), "4142");
}

// The exact lookup against a plain map: the value of the key itself, and
// whether a longer key begins with it, on keys deep enough to reach the
// hashed nodes.
TEST(ArbrePrefixes, ExactKeyAndWhatGoesOn)
{
    std::mt19937 rng(2718);
    const char lettres[] = {'\0', 'a', '\xFF'};
    for (int essai = 0; essai < 200; ++essai) {
        Arbre_prefixes<int> arbre;
        std::map<std::string, int> cles;
        for (int e = rng() % 40; e > 0; --e) {
            std::string cle;
            for (int i = 1 + rng() % 6; i > 0; --i) cle += lettres[rng() % 3];
            // Values start at 1 because 0 is what the tree returns for a key it does not hold.
            const int v = 1 + static_cast<int>(rng() % 1000);
            cles[cle] = v;  // a key given twice keeps its last value, as in the tree
            arbre.ajouter(reinterpret_cast<const std::uint8_t*>(cle.data()), cle.size(), v);
        }
        if (rng() % 10 == 0) {
            arbre.vider();
            cles.clear();
        }
        for (int q = 0; q < 100; ++q) {
            std::string cle;
            // Up to 7 letters, one more than the longest stored key, and now and then a 'b', which
            // no stored key contains.
            for (int i = 1 + rng() % 7; i > 0; --i) cle += rng() % 16 ? lettres[rng() % 3] : 'b';
            const auto c = cles.find(cle);
            const int attendue = c != cles.end() ? c->second : 0;
            // Keys that begin with cle sort directly after it, so the first greater key settles
            // the question. With a, aa and \xFF stored, the one after a is aa, which begins with
            // a: something goes on.
            const auto apres = cles.upper_bound(cle);
            const bool suite_attendue = apres != cles.end() && apres->first.compare(0, cle.size(), cle) == 0;
            // Starts at the wrong answer, so valeur has to write suite for the check below to
            // pass.
            bool suite = !suite_attendue;
            ASSERT_EQ(arbre.valeur(reinterpret_cast<const std::uint8_t*>(cle.data()), cle.size(), suite), attendue)
                << essai << " " << en_hexa(cle);
            ASSERT_EQ(suite, suite_attendue) << essai << " " << en_hexa(cle);
        }
    }
}

}  // namespace

namespace {

// Both sides as plain ordered maps, filled and emptied as a lenient load
// (mode 3: a later entry replaces) and removals make them.
struct Modele_cotes {
    std::map<std::string, std::string> extraction;  // code bytes -> text
    std::map<std::string, std::string> insertion;   // text -> code bytes

    // n must not pass the end of s: substr would shorten the key while k still counted the length
    // asked for. On "ab" from p = 1 with n = 3, a key "b" would be reported with length 3. The
    // callers cap n for this reason.
    static std::size_t plus_long(const std::map<std::string, std::string>& m, const std::string& s, std::size_t p,
                                 std::size_t n, const std::string*& valeur)
    {
        for (std::size_t k = n; k >= 1; --k) {
            const auto i = m.find(s.substr(p, k));
            if (i != m.end()) {
                valeur = &i->second;
                return k;
            }
        }
        valeur = nullptr;
        return 0;
    }
};

}  // namespace

// Tails of single keys split and removed: the trees against the maps, on
// random loads and removals.
TEST(PlusLongueCorrespondance, MatchesPlainMapsThroughLoadsAndRemovals)
{
    std::mt19937 rng(2020);
    const char octets[] = {'\0', '\x41', '\xFF'};
    const char lettres[] = {'a', 'b', 'c'};
    for (int essai = 0; essai < 60; ++essai) {
        Table_ext_ins t;
        // Closing drops the raw-byte entries, which the empty maps do not have.
        t.fermer();
        Modele_cotes m;
        Output_buffer messages;
        std::vector<std::string> codes, textes;
        for (int tour = 0; tour < 8; ++tour) {
            std::string lignes;
            for (int e = rng() % 20; e > 0; --e) {
                entree_aleatoire(rng, codes, textes, octets, lettres);
                const std::string &code = codes.back(), &texte = textes.back();
                lignes += en_hexa(code) + "=" + texte + "\n";
                // Assignments follow the order of the lines, so the last one wins on each side. A
                // replaced text keeps its insertion entry, as in the table.
                m.extraction[code] = texte;
                m.insertion[texte] = code;
            }
            t.charger(lignes, 3, messages);
            for (int r = rng() % 6; r > 0 && !codes.empty(); --r) {
                // Drawn from every code generated so far, including ones already removed, so
                // retirer must also report absences.
                const std::string code = codes[rng() % codes.size()];
                const auto e = m.extraction.find(code);
                const bool present = e != m.extraction.end();
                if (present) {
                    const auto i = m.insertion.find(e->second);
                    // The text goes only if it still inserts as this code: after 41=a then 42=a,
                    // removing 41 leaves a giving 42. This is done before the extraction entry is
                    // erased, because e->second is the text to look up.
                    if (i != m.insertion.end() && i->second == code) m.insertion.erase(i);
                    m.extraction.erase(e);
                }
                ASSERT_EQ(t.retirer(Octets(reinterpret_cast<const std::uint8_t*>(code.data()), code.size())), present);
            }
        }
        // Equal sizes catch leftover entries that the random streams below might never reach.
        ASSERT_EQ(t.extraction().size(), m.extraction.size());
        ASSERT_EQ(t.insertion().size(), m.insertion.size());

        std::string flux;
        for (int i = rng() % 400; i > 0; --i)
            flux += rng() % 6 == 0 && !codes.empty() ? codes[rng() % codes.size()] : std::string(1, octets[rng() % 3]);
        const auto* d = reinterpret_cast<const std::uint8_t*>(flux.data());
        for (std::size_t p = 0; p < flux.size(); ++p) {
            // The same window for both, short enough for the maps to try every length.
            const std::size_t n = std::min<std::size_t>(flux.size() - p, 170);
            std::size_t k = 99;
            const std::string* attendu = nullptr;
            const std::size_t k_ref = Modele_cotes::plus_long(m.extraction, flux, p, n, attendu);
            const std::string* trouve = t.texte_du_plus_long_code(d + p, n, k);
            ASSERT_EQ(k, k_ref) << essai << " " << p;
            // The two pointers lead into different containers, so presence is compared first and
            // then content.
            ASSERT_EQ(trouve == nullptr, attendu == nullptr);
            if (trouve) {
                ASSERT_EQ(*trouve, *attendu);
            }
        }
        std::string texte;
        for (int i = rng() % 400; i > 0; --i)
            texte += rng() % 6 == 0 && !textes.empty() ? textes[rng() % textes.size()] : std::string(1, lettres[rng() % 3]);
        for (std::size_t p = 0; p < texte.size(); ++p) {
            const std::size_t n = std::min<std::size_t>(texte.size() - p, 170);
            std::size_t k = 99;
            const std::string* attendu = nullptr;
            const std::size_t k_ref = Modele_cotes::plus_long(m.insertion, texte, p, n, attendu);
            const Octets* trouve = t.code_du_plus_long_texte(texte.data() + p, n, k);
            ASSERT_EQ(k, k_ref) << essai << " " << p;
            ASSERT_EQ(trouve == nullptr, attendu == nullptr);
            if (trouve) {
                ASSERT_EQ(std::string(trouve->vue()), *attendu);
            }
        }
    }
}
