#include "format/mte.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/format/mte_literal.hpp"
#include "tests/format/mte_script.hpp"
#include "data/output.hpp"
#include "tests/support.hpp"

namespace {

std::string compacte(std::string t)
{
    compacter(t);
    return t;
}

std::string montrer(const std::vector<Candidat>& v)
{
    std::string s;
    for (const Candidat& c : v)
        s += "\"" + c.texte + "\" " + std::to_string(c.apparitions) + " " + std::to_string(c.score) + "\n";
    return s;
}

std::string montrer(const Bilan_mte& b)
{
    return montrer(b.prises) + "total " + std::to_string(b.score_total) + " bibliotheque " +
           std::to_string(b.bibliotheque) + (b.vide ? " vide" : "");
}

TEST(Compacter, KeepsRunsOfThreePrintableBytesOrMore)
{
    struct Cas {
        std::string entree, attendu;
    } cas[] = {
        {"ab\ncde<PT0001>fghi\n", "cde\nfghi\n"},           // ab too short, the tag separates
        {"caf\xE9 cr\xE8me\n", "caf\xE9 cr\xE8me\n"},       // Latin-1 bytes are printable
        {"abc<def>ghi", "abc\nghi\n"},                      // the run's line feed never hides the '<'
        {"abc<def", "abc\n"},                               // an open tag hides the rest
        {"<abcdef", ""},
        {"a>b<>cd>e", "a>b\ncd>e\n"},                       // '>' alone is an ordinary byte
        {"abc", "abc\n"},                                   // the text may grow by its last line feed
        {"ab", ""},
        {"", ""},
        {std::string("abc\0def\x1Fgh\x7F", 12), "abc\ndef\ngh\x7F\n"},  // control bytes separate, 0x7F does not
        {"\n\n\nabc\n\n\nde\nfgh", "abc\nfgh\n"},
        {"xy<z>abcd", "abcd\n"},
        {"ab<", ""},
        {"abcd<", "abcd\n"},
    };
    for (const Cas& c : cas) EXPECT_EQ(compacte(c.entree), c.attendu) << c.entree;
}

TEST(Compacter, MatchesThePlainScanAndIsStable)
{
    std::mt19937 rng(11);
    const std::string octets = std::string("ab<>\n\x01 \xE9", 9);
    for (int essai = 0; essai < 3000; ++essai) {
        std::string t(rng() % 40, ' ');
        for (char& c : t) c = octets[rng() % octets.size()];
        std::string attendu = t;
        litteral::compacter(attendu);
        const std::string obtenu = compacte(t);
        ASSERT_EQ(obtenu, attendu) << t;
        ASSERT_EQ(compacte(obtenu), obtenu);
    }
}

TEST(Chevauchent, ContainmentAndTailHeadOverlaps)
{
    struct Cas {
        const char *a, *b;
        bool attendu;
    } cas[] = {
        {"abx", "xyz", true},  {"xyz", "abx", true},   {"bcd", "abcde", true}, {"abcde", "bcd", true},
        {"abx", "abx", true},  {"abx", "yzw", false},  {"abc", "cab", true},   {"abc", "bca", true},
        {"ab", "ba", true},    {"abcd", "dxyz", true}, {"abcd", "xyza", true}, {"abcd", "xbcy", false},
        {"abc", "xabd", false}, {"", "abc", false},
    };
    for (const Cas& c : cas) EXPECT_EQ(chevauchent(c.a, c.b), c.attendu) << c.a << " / " << c.b;

    std::mt19937 rng(12);
    for (int essai = 0; essai < 20000; ++essai) {
        std::string a(1 + rng() % 6, 'a'), b(1 + rng() % 6, 'a');
        for (char& c : a) c = static_cast<char>('a' + rng() % 3);
        for (char& c : b) c = static_cast<char>('a' + rng() % 3);
        ASSERT_EQ(chevauchent(a, b), litteral::chevauchent(a, b)) << a << " / " << b;
    }
}

TEST(ChercherMte, SmallCases)
{
    {
        // aa counts 3 (score 3), aaa 2 (score 4): aaa first, aa overlaps it,
        // and the single a left is compacted away.
        const Bilan_mte b = chercher_mte("aaaa\n", 5, 3, 100, 1);
        EXPECT_EQ(montrer(b), "\"aaa\" 2 4\ntotal 4 bibliotheque 4");
    }
    {
        // One phrase of ten distinct letters: the whole of it, then nothing left.
        const Bilan_mte b = chercher_mte("abcdefghij\n", 5, 10, 1000, 2);
        EXPECT_EQ(montrer(b), "\"abcdefghij\" 1 8\ntotal 8 bibliotheque 11");
    }
    {
        // M = 3 with R = 2: only strings of three bytes; equal scores in byte order.
        const std::vector<Candidat> c = liste_choisie("abcd\n", 10, 3, 2);
        EXPECT_EQ(montrer(c), "\"abc\" 1 1\n");  // bcd overlaps abc
        EXPECT_EQ(montrer(liste_choisie("abc\nxyz\n", 10, 3, 2)), "\"abc\" 1 1\n\"xyz\" 1 1\n");
    }
    {
        // Bytes above 0x7F sort after ASCII (unsigned), and a string before its extensions.
        EXPECT_EQ(montrer(liste_choisie("\xE9\xE9\xE9\nabc\n", 10, 3, 2)), "\"abc\" 1 1\n\"\xE9\xE9\xE9\" 1 1\n");
        EXPECT_EQ(montrer(liste_choisie("abcd\n", 10, 4, 1)), "\"abcd\" 1 3\n");
        EXPECT_EQ(montrer(liste_choisie("abcd\n", 10, 4, 2)), "\"abcd\" 1 2\n");
    }
    {
        // The library bound: abcdef (7 bytes with its end) does not fit in
        // 6, the next pass looks at strings of at most 5 bytes.
        const Bilan_mte b = chercher_mte("abcdef\nabcdef\n", 5, 6, 6, 1);
        EXPECT_EQ(montrer(b), "\"abcde\" 2 8\ntotal 8 bibliotheque 6");
        // Room of R or less left: the search ends with K still above 0.
        const Bilan_mte c = chercher_mte("abcdef\nabcdef\nxyz\n", 5, 6, 9, 2);
        EXPECT_EQ(montrer(c), "\"abcdef\" 2 8\ntotal 8 bibliotheque 7");
    }
    EXPECT_TRUE(chercher_mte("ab\n<abcdef>\x01\x02\x03", 5, 6, 100, 2).vide);
    EXPECT_TRUE(chercher_mte("", 5, 6, 100, 2).vide);
    EXPECT_EQ(montrer(chercher_mte("abcdef\n", 5, 6, 0, 2)), "total 0 bibliotheque 0");
}

// Random texts of a few letters (many ties and overlaps), with tags, control
// bytes and line feeds, and varied K, M, B and R: the same chosen lists and
// the same searches as the plain counting.
TEST(ChercherMte, SameAsPlainCountingOnRandomTexts)
{
    std::mt19937 rng(20);
    for (int essai = 0; essai < 1500; ++essai) {
        const int lettres = 2 + static_cast<int>(rng() % 4);
        std::string t(rng() % 120, 'a');
        for (char& c : t) {
            const unsigned x = rng() % 40;
            c = x == 0 ? '\n' : x == 1 ? '<' : x == 2 ? '>' : x == 3 ? '\x05' : x == 4 ? '\xE9'
                                                                       : static_cast<char>('a' + rng() % lettres);
        }
        const std::int32_t r = 1 + static_cast<std::int32_t>(rng() % 2);
        const std::int16_t k = static_cast<std::int16_t>(1 + rng() % 12);
        const std::int16_t m = static_cast<std::int16_t>(r + 1 + static_cast<std::int32_t>(rng() % (rng() % 5 ? 6 : 40)));
        const std::int32_t b = static_cast<std::int32_t>(rng() % 5 ? rng() % 60 : rng() % 400);

        std::string c = t;
        litteral::compacter(c);
        std::vector<Candidat> attendu = litteral::liste_choisie(c, k, m, r);
        if (attendu.size() > static_cast<std::size_t>(k)) attendu.resize(static_cast<std::size_t>(k));
        ASSERT_EQ(montrer(liste_choisie(c, k, m, r)), montrer(attendu))
            << "text \"" << c << "\" k " << k << " m " << m << " r " << r;

        ASSERT_EQ(montrer(chercher_mte(t, k, m, b, r)), montrer(litteral::chercher_mte(t, k, m, b, r)))
            << "text \"" << t << "\" k " << k << " m " << m << " b " << b << " r " << r;
    }
}

// Long phrases of two or three letters: long shared prefixes, cut at the
// phrase's end and at M.
TEST(ChercherMte, SameAsPlainCountingOnLongPhrases)
{
    std::mt19937 rng(21);
    for (int essai = 0; essai < 60; ++essai) {
        const int lettres = 2 + static_cast<int>(rng() % 2);
        std::string t(500 + rng() % 1500, 'a');
        for (char& c : t) c = rng() % 150 == 0 ? '\n' : static_cast<char>('a' + rng() % lettres);
        const std::int32_t r = 1 + static_cast<std::int32_t>(rng() % 2);
        const std::int16_t k = static_cast<std::int16_t>(1 + rng() % 40);
        const std::int16_t m = static_cast<std::int16_t>(r + 1 + static_cast<std::int32_t>(rng() % 30));
        const std::int32_t b = static_cast<std::int32_t>(50 + rng() % 500);
        ASSERT_EQ(montrer(chercher_mte(t, k, m, b, r)), montrer(litteral::chercher_mte(t, k, m, b, r)))
            << "text \"" << t << "\" k " << k << " m " << m << " b " << b << " r " << r;
    }
}

TEST(ChercherMte, SameAsPlainCountingOnScripts)
{
    struct Cas {
        std::size_t octets;
        std::int16_t k, m;
        std::int32_t b, r;
    } cas[] = {
        {3000, 40, 12, 400, 2}, {5000, 256, 16, 8192, 2}, {4000, 64, 8, 200, 1},
        {6000, 30, 40, 100, 2}, {2500, 500, 5, 3000, 1},
    };
    unsigned graine = 1;
    for (const Cas& c : cas) {
        const std::string t = script_genere(c.octets, graine++);
        const Bilan_mte b = chercher_mte(t, c.k, c.m, c.b, c.r);
        EXPECT_FALSE(b.prises.empty());
        EXPECT_EQ(montrer(b), montrer(litteral::chercher_mte(t, c.k, c.m, c.b, c.r))) << c.octets;
    }
}

// Scores beyond 32 bits wrap; the longest string then no longer scores the
// most, and every length is weighed on its own. One long phrase repeating a
// pattern: its strings of each length are the pattern's rotations, each
// counted once per start of that phase, and all of them overlap each other,
// so the pass tries only the best.
TEST(ChercherMte, WrappedScores)
{
    const std::int32_t m = 32767, r = 2;
    for (const std::string motif : {"a", "ab"}) {
        const std::int32_t p = static_cast<std::int32_t>(motif.size()), n = 200000 * p;
        std::string t;
        while (static_cast<std::int32_t>(t.size()) < n) t += motif;
        t += '\n';
        std::uint32_t meilleur = 0;
        std::uint64_t sans_limite = 0;
        std::int32_t longueur = 0, phase = 0, compte = 0;
        for (std::int32_t ph = 0; ph < p; ++ph)  // rotations in byte order: the phase that starts with a first
            for (std::int32_t l = r + 1; l <= m; ++l) {
                const std::int32_t c = (n - l - ph) / p + 1;
                const std::uint32_t s = static_cast<std::uint32_t>(l - r) * static_cast<std::uint32_t>(c);
                sans_limite = std::max(sans_limite, static_cast<std::uint64_t>(l - r) * static_cast<std::uint64_t>(c));
                if (s > meilleur) meilleur = s, longueur = l, phase = ph, compte = c;  // the shorter first
            }
        ASSERT_GT(sans_limite, 0xFFFFFFFFu);  // some scores wrap
        const std::vector<Candidat> c = liste_choisie(t, 10, m, r);
        ASSERT_EQ(c.size(), 1u) << motif;
        EXPECT_EQ(c[0].texte.size(), static_cast<std::size_t>(longueur)) << motif;
        EXPECT_TRUE(c[0].texte == t.substr(static_cast<std::size_t>(phase), static_cast<std::size_t>(longueur)))
            << motif << " phase " << phase;
        EXPECT_EQ(c[0].apparitions, compte) << motif;
        EXPECT_EQ(static_cast<std::uint32_t>(c[0].score), meilleur) << motif;
    }
}

// The run with its files: the strings taken, one per line; the console
// lines are checked by the script cases.
TEST(OptimiserMte, WritesTheStringsTaken)
{
    const std::string source = chemin_test("source.txt"), destination = chemin_test("mte.txt");
    const std::string t = script_genere(4000, 7);
    ecrire(source, t);
    bool ok = false;
    const std::string console =
        console_de([&] { ok = optimiser_mte(source.c_str(), destination.c_str(), 50, 10, 500, 2, nullptr, *sortie); });
    EXPECT_TRUE(ok);
    const Bilan_mte b = litteral::chercher_mte(t, 50, 10, 500, 2);
    std::string attendu, lignes = "Taille mte : 2\n";
    for (const Candidat& c : b.prises) {
        attendu += c.texte + "\n";
        char l[128];
        std::snprintf(l, sizeof l, "Taille : %8i  Apparitions : %8i  Score : %8i   \"",
                      static_cast<int>(c.texte.size()), c.apparitions, c.score);
        lignes += l + c.texte + "\"\n";
    }
    lignes += "Score total : " + std::to_string(b.score_total) + "\nTaille biblioth\xC3\xA8que : " +
              std::to_string(b.bibliotheque) + "\n";
    EXPECT_EQ(lire(destination), attendu);
    EXPECT_EQ(console, lignes);

    // Given as its own destination, the source is read before it is emptied.
    EXPECT_EQ(console_de([&] { EXPECT_TRUE(optimiser_mte(source.c_str(), source.c_str(), 50, 10, 500, 2, nullptr, *sortie)); }),
              lignes);
    EXPECT_EQ(lire(source), attendu);
}

TEST(OptimiserMte, RefusalsAndMissingFilesCreateNothing)
{
    const std::string source = chemin_test("refus.txt"), destination = chemin_test("refus_mte.txt");
    ecrire(source, "abcdef\n");
    struct Cas {
        const char* source;
        std::int16_t k, m;
        std::int32_t r;
        const char* console;
    } cas[] = {
        {source.c_str(), 0, 10, 2, "Taille mte : 2\nErreur, le nombre de MTE indiqu\xC3\xA9 est incorrect\n"},
        {source.c_str(), 5, 2, 2,
         "Taille mte : 2\nErreur, la taille maximale d'une MTE doit \xC3\xAAtre sup\xC3\xA9rieure \xC3\xA0 2\n"},
        {source.c_str(), 5, 1, 1,
         "Taille mte : 1\nErreur, la taille maximale d'une MTE doit \xC3\xAAtre sup\xC3\xA9rieure \xC3\xA0 1\n"},
        {source.c_str(), 5, 10, 3, "Erreur, la taille de la mte dans la rom doit \xC3\xAAtre 1 ou 2\n"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(console_de([&] { EXPECT_FALSE(optimiser_mte(c.source, destination.c_str(), c.k, c.m, 100, c.r, nullptr, *sortie)); }),
                  c.console);
        EXPECT_FALSE(existe(destination));
    }
    const std::string absent = chemin_test("absent.txt");
    EXPECT_EQ(console_de([&] { EXPECT_FALSE(optimiser_mte(absent.c_str(), destination.c_str(), 5, 10, 100, 2, nullptr, *sortie)); }),
              "Taille mte : 2\nfopen_error : Impossible d'ouvrir le fichier \"" + absent + "\"\n");
    EXPECT_FALSE(existe(destination));

    // An empty text: the destination is created and stays empty, no totals.
    ecrire(source, "<PT0001>\nab\n<FIN>\n");
    EXPECT_EQ(console_de([&] { EXPECT_TRUE(optimiser_mte(source.c_str(), destination.c_str(), 5, 10, 100, 2, nullptr, *sortie)); }),
              "Taille mte : 2\nLe texte est vide\n");
    EXPECT_TRUE(existe(destination));
    EXPECT_EQ(lire(destination), "");
}

}  // namespace
