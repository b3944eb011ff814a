#include "format/dte.hpp"
#include "tables/texte.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data/output.hpp"
#include "tests/format/dte_modele.hpp"
#include "tests/format/outils.hpp"

namespace {

using namespace std::string_literals;
using Paires = std::vector<Paire_dte>;

// The pairs the library chooses; texte is left as the passes leave it.
Paires choisir(std::string& texte, std::int32_t n)
{
    Paires p;
    masquer_balises(texte);
    choisir_paires_dte(texte, n, [&](const Paire_dte& c) { p.push_back(c); });
    return p;
}

std::string montrer(const Paires& p)
{
    std::string s;
    for (const Paire_dte& c : p)
        s += "(" + std::to_string(c.premier) + "," + std::to_string(c.second) + ":" + std::to_string(c.apparitions) + ")";
    return s;
}

Paire_dte paire(const char* deux, std::uint32_t n)
{
    return Paire_dte{static_cast<unsigned char>(deux[0]), static_cast<unsigned char>(deux[1]), n};
}

const Paire_dte rien{0, 0, 0};

TEST(ChoisirPairesDte, Cases)
{
    struct Cas {
        std::string texte;
        std::int32_t n;
        Paires attendu;
        std::string reste;
    } cas[] = {
        {"abab", 1, {paire("ab", 2)}, "\n\n\n\n"},
        {"abab", 2, {paire("ab", 2), rien}, "\n\n\n\n"},
        {"abab", 0, {}, "abab"},
        {"abab", -3, {}, "abab"},
        // Overlaps count, replacement does not overlap.
        {"aaa", 2, {paire("aa", 2), rien}, "\n\na"},
        // Ties: the lowest first byte, then the lowest second byte.
        {"xyab", 1, {paire("ab", 1)}, "xy\n\n"},
        {"acab", 1, {paire("ab", 1)}, "ac\n\n"},
        // Tags and line feeds break pairs; the characters around a marker do not pair.
        {"x<PT0001>\ny", 1, {rien}, "x\n\n\n\n\n\n\n\n\ny"},
        {"a\nb", 1, {rien}, "a\nb"},
        {"ab<cd", 1, {paire("ab", 1)}, "\n\n\n\n\n"},       // unclosed: masked to the end
        {"<cd>cd<ef", 1, {paire("cd", 1)}, "\n\n\n\n\n\n\n\n\n"},
        // Bytes above 127 are bytes.
        {"\xC3\xA9\xC3\xA9", 2, {paire("\xC3\xA9", 2), rien}, "\n\n\n\n"},
        {"\xE9\xE9\xE9", 1, {paire("\xE9\xE9", 2)}, "\n\n\xE9"},
        // Zero bytes: ordinary in counting and replacement; a pair ending in
        // zero is never chosen, but (0, 0) is when it is the best.
        {std::string("a\0b", 3), 2, {paire(std::string("\0b", 2).c_str(), 1), rien}, "a\n\n"},
        {std::string("x\0", 2), 1, {rien}, std::string("x\0", 2)},
        {std::string("\0\0\0ab", 5), 1, {Paire_dte{0, 0, 2}}, std::string("\n\n\0ab", 5)},
        {std::string("ab\0ab\0<\0>ab", 11), 1, {paire("ab", 3)}, std::string("\n\n\0\n\n\0\n\n\n\n\n", 11)},
        {"", 2, {rien, rien}, ""},
        {"a", 1, {rien}, "a"},
    };
    for (Cas& c : cas) {
        std::string t = c.texte;
        EXPECT_EQ(montrer(choisir(t, c.n)), montrer(c.attendu)) << c.texte;
        EXPECT_EQ(t, c.reste) << c.texte;
    }
}

// Random texts over a few letters (many ties), tags closed and unclosed, line
// feeds, zero bytes and a high byte; the library against the literal passes.
TEST(ChoisirPairesDte, MatchesLiteralPassesOnRandomTexts)
{
    std::mt19937 rng(5309);
    const std::string alphabets[] = {
        std::string("ab"), std::string("abc<>\n", 6), std::string("ab\0\0c<\n\xE9", 8), std::string("abcdefgh  \n<>", 13),
    };
    for (int essai = 0; essai < 1200; ++essai) {
        const std::string& alphabet = alphabets[essai % 4];
        std::string texte;
        const int longueur = essai < 800 ? rng() % 40 : rng() % 600;
        for (int i = 0; i < longueur; ++i) texte += alphabet[rng() % alphabet.size()];
        const std::int32_t n = rng() % 24;
        std::string a = texte, b = texte;
        const Paires attendu = dte_modele(a, n);
        ASSERT_EQ(montrer(choisir(b, n)), montrer(attendu)) << essai;
        ASSERT_EQ(b, a) << essai;
    }
}

// A script as extraction writes it: markers, words, tags, line ends.
TEST(ChoisirPairesDte, MatchesLiteralPassesOnAScript)
{
    std::mt19937 rng(77);
    const char* mots[] = {"le", "la", "roi", "vous", "attend", "dans", "son", "ch\xC3\xA2teau", "<NOM>", "<E0>", "!", "des"};
    std::string texte;
    for (int p = 1; p <= 300; ++p) {
        char marque[16];
        std::snprintf(marque, sizeof marque, "<PT%04d>\n", p);
        texte += marque;
        for (int m = 3 + rng() % 12; m > 0; --m) texte += std::string(mots[rng() % 12]) + (rng() % 6 ? " " : "\n");
        texte += "<FIN>\n";
    }
    std::string a = texte, b = texte;
    const Paires attendu = dte_modele(a, 300);
    EXPECT_EQ(montrer(choisir(b, 300)), montrer(attendu));
    EXPECT_EQ(b, a);
}

struct Passage {
    bool ok;
    std::string console;
};

Passage lancer(const std::string& source, const std::string& destination, std::int32_t n)
{
    bool ok = false;
    const std::string console = console_de([&] { ok = optimiser_dte(source.c_str(), destination.c_str(), n, nullptr, *sortie); });
    return {ok, console};
}

// Runs that succeed: the console's table and the file of pairs.
TEST(OptimiserDte, Runs)
{
    struct Cas {
        const char* nom;
        std::string source;
        const char* ancienne;  // the destination's text before the run; nullptr: no destination yet
        bool sur_la_source;    // the destination named like the source
        std::int32_t n;
        std::string console, paires;
    } cas[] = {
        // CR LF line ends are line feeds; markers and the line ends pair with nothing.
        {"console and file", "<PT0001>\r\nabab cd\r\n<PT0002>\r\nab<FIN>\r\n", nullptr, false, 3,
         "DTE\tApparitions\n\"ab\"\t3\n\" c\"\t1\n\"\0\0\"\t0\nScore : 4\n"s, "ab\n c\n\0\0\n"s},
        {"no pass empties the destination", "abab", "old", false, 0, "DTE\tApparitions\nScore : 0\n", ""},
        {"destination that is the source", "abab", nullptr, true, 1, "DTE\tApparitions\n\"ab\"\t2\nScore : 2\n", "ab\n"},
    };
    int i = 0;
    for (const Cas& c : cas) {
        const std::string src = chemin_test("src" + std::to_string(i));
        const std::string dst = c.sur_la_source ? src : chemin_test("dst" + std::to_string(i));
        ++i;
        ecrire(src, c.source);
        if (c.ancienne) ecrire(dst, c.ancienne);
        const Passage r = lancer(src, dst, c.n);
        EXPECT_TRUE(r.ok) << c.nom;
        EXPECT_EQ(r.console, c.console) << c.nom;
        EXPECT_EQ(lire(dst), c.paires) << c.nom;
    }
}

TEST(OptimiserDte, FilesThatCannotBeOpened)
{
    const std::string absent = chemin_test("absent.txt"), dst = chemin_test("dst.txt");
    Passage r = lancer(absent, dst, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.console.find(absent), std::string::npos);
    EXPECT_EQ(r.console.find("DTE\t"), std::string::npos);
    EXPECT_EQ(r.console.back(), '\n');
    EXPECT_EQ(lire(dst), "");  // the destination was not created
    EXPECT_NE(::access(dst.c_str(), F_OK), 0);

    const std::string src = chemin_test("src.txt");
    ecrire(src, "abab");
    const std::string impossible = chemin_test("no_such_dir/x.txt");
    r = lancer(src, impossible, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.console.find(impossible), std::string::npos);
    EXPECT_EQ(r.console.find("DTE\t"), std::string::npos);
}

}  // namespace
