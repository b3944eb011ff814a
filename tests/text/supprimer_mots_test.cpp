/*
 * Checks how words from a list are put in angle brackets inside a text whose own <...> tags must
 * stay untouched. The small tests take the steps one at a time: masking tags, finding positions,
 * inserting brackets. A random test then chains finding and inserting for several words and
 * compares the result with a slow, literal model. The last tests run the whole operation on files
 * and compare the output file, the console report or both.
 */
#include "text/supprimer_mots.hpp"

#include <gtest/gtest.h>

#include "tests/support.hpp"
#include "tests/text/console.hpp"

#include <random>
#include <string>
#include <vector>

namespace {

using Positions = std::vector<std::size_t>;

TEST(Ombre, TagsBecomeLineFeeds)
{
    // Masking keeps the length, so a position in the mask is also a position in the text: the 8
    // characters of <PT0001> and the real line feed give 9 line feeds, <41> gives 4.
    EXPECT_EQ(ombre("a<PT0001>\nb<41>c"), std::string("a\n\n\n\n\n\n\n\n\nb\n\n\n\nc"));
    // A '<' that no '>' closes hides everything up to the end.
    EXPECT_EQ(ombre("ab<cd"), "ab\n\n\n");
    EXPECT_EQ(ombre("a>b"), "a>b");
    EXPECT_EQ(ombre(""), "");
}

TEST(Occurrences, LeftToRightWithoutOverlapAndOutsideTags)
{
    struct Cas {
        std::string texte, mot;
        Positions attendu;
    } cas[] = {
        {"la tour", "tour", {3}},
        {"aaaa", "aa", {0, 2}},
        {"aaa", "aa", {0}},
        {"<PT0012>\n12 12", "12", {9, 12}},
        {"ab<ab>ab", "ab", {0, 6}},
        {"a<b", "b", {}},
        {"tourtour", "tour", {0, 4}},
        {"rien", "mot", {}},
        {std::string("a\0b a\0b", 7), std::string("a\0b", 3), {0, 4}},  // zero bytes are characters
        {"x", "", {}},
    };
    // A word inside a tag is not found, but the tag's length still counts: in "<PT0012>\n12 12"
    // the first hit is at 8 + 1 = 9.
    for (const Cas& c : cas) EXPECT_EQ(occurrences(c.texte, c.mot), c.attendu) << c.texte << " / " << c.mot;
}

TEST(Encadrer, InsertsBracketsAroundEachOccurrence)
{
    EXPECT_EQ(encadrer("la tour", {3}, 4), "la <tour>");
    EXPECT_EQ(encadrer("aaaa", {0, 2}, 2), "<aa><aa>");
    EXPECT_EQ(encadrer("abc", {}, 2), "abc");
}

// A literal model: a character-by-character scan of the tag-free positions.
std::string modele(std::string texte, const std::vector<std::string>& mots)
{
    // Each word is searched in the result of the previous one, so brackets already added hide
    // their content: "aab" with "ab" then "a" becomes "a<ab>", then "<a><ab>".
    for (const std::string& mot : mots) {
        std::vector<bool> cache(texte.size(), false);
        for (std::size_t i = 0; i < texte.size(); ++i) {
            if (texte[i] != '<') continue;
            std::size_t j = i;
            while (j < texte.size() && texte[j] != '>') cache[j++] = true;
            if (j < texte.size()) cache[j] = true;
            // Resuming at the closing '>' makes a '<' inside a tag plain hidden text; with no '>'
            // found, j is the text size and the scan ends.
            i = j;
        }
        std::string r;
        std::size_t i = 0;
        while (i < texte.size()) {
            // The length test comes first because it keeps i + k in range below. Words must not be
            // empty: one would match without moving i, and the loop would not end.
            bool ok = i + mot.size() <= texte.size();
            for (std::size_t k = 0; ok && k < mot.size(); ++k) ok = !cache[i + k] && texte[i + k] == mot[k];
            if (ok) {
                r += '<' + mot + '>';
                i += mot.size();
            } else {
                r += texte[i++];
            }
        }
        texte = r;
    }
    return texte;
}

TEST(Occurrences, MatchesLiteralModelOnRandomTexts)
{
    // The fixed seed gives the same texts on every run, so a failure can be reproduced.
    std::mt19937 rng(20240611);
    const char alphabet[] = "ab<>\n";
    for (int essai = 0; essai < 2000; ++essai) {
        std::string texte;
        const int n = rng() % 40;
        // The modulo 5 leaves out the literal's terminating zero.
        for (int i = 0; i < n; ++i) texte += alphabet[rng() % 5];
        std::vector<std::string> mots;
        for (int m = rng() % 4; m >= 0; --m) {
            std::string mot;
            for (int i = 1 + rng() % 3; i > 0; --i) mot += "ab"[rng() % 2];
            mots.push_back(mot);
        }
        std::string t = texte;
        // Positions are computed again for each word, since the brackets just inserted shift the
        // text.
        for (const std::string& mot : mots) t = encadrer(t, occurrences(t, mot), mot.size());
        ASSERT_EQ(t, modele(texte, mots)) << texte;
    }
}

TEST(SupprimerMots, WholeRunOnFiles)
{
    const std::string in = chemin_test("in.txt"), out = chemin_test("out.txt"), liste = chemin_test("liste.txt");
    ecrire(in, "<PT0001>\nabc b la tour\n");
    // CRLF words, an empty line in the middle, a last line without its line feed.
    ecrire(liste, "abc\r\n\r\n\nb\r\ntour");
    const std::string console = console_de([&] { supprimer_mots(in.c_str(), out.c_str(), liste.c_str()); });
    // The b inside abc is already bracketed when b is searched, hence one occurrence reported for
    // b and not two.
    EXPECT_EQ(lire(out), "<PT0001>\n<abc> <b> la <tour>\n");
    EXPECT_EQ(console, "Suppression des mots de la liste '" + liste + "' dans le fichier '" + in + "'...\n"
                       "Mot :        abc   Taille :  3   Apparitions : 1\n"
                       "Mot :          b   Taille :  1   Apparitions : 1\n"
                       "Mot :       tour   Taille :  4   Apparitions : 1\n"
                       "Suppression terminée !\n\n");
}

TEST(SupprimerMots, LongWordsAreReadWholeAndPrintedWhole)
{
    const std::string in = chemin_test("in.txt"), out = chemin_test("out.txt"), liste = chemin_test("liste.txt");
    const std::string mot(150, 'x');
    ecrire(in, mot + "y" + mot);
    ecrire(liste, mot + "\n");
    const std::string console = console_de([&] { supprimer_mots(in.c_str(), out.c_str(), liste.c_str()); });
    // A word cut short while being read would put the closing bracket too early.
    EXPECT_EQ(lire(out), "<" + mot + ">y<" + mot + ">");
    EXPECT_NE(console.find("Mot : " + mot + "   Taille : 150   Apparitions : 2\n"), std::string::npos);
}

TEST(SupprimerMots, OutputThatIsTheInput)
{
    const std::string in = chemin_test("texte.txt"), liste = chemin_test("liste.txt");
    ecrire(in, "la tour\n");
    ecrire(liste, "tour\n");
    // With one path for both, the text has to be read before the output is opened for writing, or
    // it would be lost.
    console_de([&] { supprimer_mots(in.c_str(), in.c_str(), liste.c_str()); });
    EXPECT_EQ(lire(in), "la <tour>\n");
}

// A word list and a text saved with a UTF-8 byte-order mark: the mark is no
// part of the first word, nor of the text.
TEST(SupprimerMots, ByteOrderMarks)
{
    const std::string in = chemin_test("in.txt"), out = chemin_test("out.txt"), liste = chemin_test("liste.txt");
    ecrire(in, "\xEF\xBB\xBF" "tour la\r\n");
    ecrire(liste, "\xEF\xBB\xBF" "tour\r\nla\r\n");
    const std::string console = console_de([&] { supprimer_mots(in.c_str(), out.c_str(), liste.c_str()); });
    EXPECT_EQ(lire(out), "<tour> <la>\n");
    // A size of 4 shows that the three bytes of the mark were not counted in the word.
    EXPECT_NE(console.find("Mot :       tour   Taille :  4   Apparitions : 1\n"), std::string::npos) << console;
}

}  // namespace
