// The optimisers given a character table: with a table of one character a
// byte they choose what they choose without one; with longer units, only
// strings the table can write.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "format/dte.hpp"
#include "format/mte.hpp"
#include "tables/table_ext_ins.hpp"
#include "tables/texte.hpp"
#include "tests/support.hpp"
#include "tests/tables/lignes_par_octet.hpp"

namespace {

// Every byte of lettres its own code, then the lines given.
void charger(Table_ext_ins& t, const std::string& lettres, const std::string& lignes = "")
{
    Output_buffer messages;
    t.charger(lignes_par_octet(lettres) + lignes, 0, messages);
}

std::string aleatoire(std::mt19937& rng, const std::string& lettres, std::size_t n)
{
    std::string t;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned x = rng() % 40;
        t += x == 0 ? std::string("\n") : x == 1 ? std::string("<PT0001>\n") : std::string(1, lettres[rng() % lettres.size()]);
    }
    return t;
}

std::vector<std::string> paires_unites(const std::string& texte, const Table_ext_ins& t, int n)
{
    std::vector<std::string> r;
    std::string masque = texte;
    masquer_balises(masque);
    choisir_paires_unites(masque, t, n, [&](const Paire_unites& p) { r.push_back(p.texte + ":" + std::to_string(p.apparitions)); });
    return r;
}

}  // namespace

TEST(Unites, OneCharacterABytePairsAsWithoutTable)
{
    std::mt19937 rng(21);
    const std::string lettres = "abcde fgh\x01\xE9";
    Table_ext_ins t;
    charger(t, lettres);
    for (int essai = 0; essai < 40; ++essai) {
        const std::string texte = aleatoire(rng, lettres, 50 + rng() % 400);
        std::string masque = texte;
        masquer_balises(masque);
        std::vector<std::string> octets;
        choisir_paires_dte(masque, 30, [&](const Paire_dte& p) {
            octets.push_back((p.apparitions ? std::string{static_cast<char>(p.premier), static_cast<char>(p.second)}
                                            : std::string()) + ":" + std::to_string(p.apparitions));
        });
        EXPECT_EQ(paires_unites(texte, t, 30), octets) << essai;
    }
}

TEST(Unites, OneCharacterAByteStringsAsWithoutTable)
{
    std::mt19937 rng(22);
    const std::string lettres = "abc de";
    Table_ext_ins t;
    charger(t, lettres);
    for (int essai = 0; essai < 40; ++essai) {
        const std::string texte = aleatoire(rng, lettres, 50 + rng() % 600);
        const std::int32_t r = 1 + essai % 2;
        const Bilan_mte a = chercher_mte(texte, 12, 8, 200, r);
        const Bilan_mte b = chercher_mte_unites(texte, t, 12, 8, 200, r);
        EXPECT_EQ(a.prises, b.prises) << essai;
        EXPECT_EQ(a.score_total, b.score_total);
        EXPECT_EQ(a.bibliotheque, b.bibliotheque);
    }
}

TEST(Unites, PairsAndStringsOfWholeUnits)
{
    // UTF-8 letters are one unit each, "qu" and "<b>" too; bytes the table
    // lacks and units that end a line take part in nothing.
    Table_ext_ins t;
    charger(t, "abeiloqrstu ", "C3A9=\xC3\xA9\nC3A8=\xC3\xA8\n7175=qu\nFE=<b>\nFF=.\\n\n");
    const std::string texte = "qu\xC3\xA9 qu\xC3\xA9 qui est l\xC3\xA0.\nquo\xC3\xA8";
    // Ties go by the units' codes: the space (20) before qu (7175) and é (C3A9).
    EXPECT_EQ(paires_unites(texte, t, 3), (std::vector<std::string>{" qu:2", " e:1", " l:1"}));
    // No string splits "qu" or a letter, nor holds the à the table lacks.
    const Bilan_mte b = chercher_mte_unites(texte + " qui est", t, 5, 12, 200, 1);
    for (const Candidat& c : b.prises) {
        EXPECT_EQ(c.texte.find("\xC3\xA0"), std::string::npos) << c.texte;
        EXPECT_NE(c.texte.front(), 'u') << c.texte;
        EXPECT_NE(c.texte.back(), 'q') << c.texte;
        EXPECT_NE(static_cast<unsigned char>(c.texte.back()), 0xC3) << c.texte;
    }
    ASSERT_FALSE(b.prises.empty());
    EXPECT_EQ(b.prises[0].texte, " qui est");
}
