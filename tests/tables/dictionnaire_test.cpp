/*
 * Runs Table_ext_ins through dictionary reads and writes, comparing exact messages, bytes and
 * lookups in both directions, code to text and text to code. Each case starts from a new table
 * filled by ascii, so no codes carry over from one case to the next. Successful writes are also
 * read back into a second table, which ties ecrire_dictionnaire to lire_dictionnaire.
 */
#include <gtest/gtest.h>

#include <string>

#include "tables/table_ext_ins.hpp"
#include "tests/support.hpp"

namespace {

// A table of the printable ASCII characters, each its own byte, plus lignes.
Table_ext_ins& ascii(Table_ext_ins& t, const std::string& lignes = "")
{
    // Builds one line per character, such as "41=A"; the range stops at 0x7E, so accented letters
    // and bytes from 0x80 up have no code unless lignes adds one.
    std::string l;
    for (int c = 0x20; c < 0x7F; ++c) {
        char s[8];
        std::snprintf(s, sizeof s, "%02X=%c\n", c, c);
        l += s;
    }
    // What charger reports is dropped here, so a bad line in lignes shows up only through later
    // lookups.
    Output_buffer messages;
    t.charger(l + lignes, 0, messages);
    return t;
}

struct Lecture {
    bool ok;
    std::string messages;
};

Lecture lire(Table_ext_ins& t, const std::string& octets, const char* premier, std::uint32_t nombre,
             std::uint32_t taille, int fin = -1, bool recursif = true)
{
    // The size is passed explicitly because the dictionaries may hold zero bytes; premier is a
    // code written in hexadecimal, such as "80FF".
    Output_buffer messages;
    const bool ok = t.lire_dictionnaire(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size(),
                                        Octets(premier), nombre, taille, fin, recursif, messages);
    return {ok, texte_de(messages)};
}

std::string texte(const Table_ext_ins& t, const char* code)
{
    // A missing code becomes a word that a failed comparison can print, instead of a null pointer.
    const std::string* s = t.chercher_texte(Octets(code));
    return s ? *s : "absent";
}

}  // namespace

TEST(LireDictionnaire, Formes)
{
    // With taille 0 an entry ends at the byte fin; with a fixed taille, fin is the padding to
    // strip, or -1 for none. In the recursive case 82 is 81 81, hence "lele", and 80 is 82
    // followed by "a", hence "lelea", although 82 comes after 80. Literals are split after an
    // escape like \x82 because a following "a" would be read as another hex digit.
    struct Cas {
        const char* nom;
        std::string octets;
        const char* premier;
        std::uint32_t nombre, taille;
        int fin;
        bool recursif;
        std::vector<std::string> textes;  // of premier, premier + 1, ...
    } cas[] = {
        {"pairs", "e le", "80", 2, 2, -1, true, {"e ", "le"}},
        {"recursive, any order", "\x82" "a" "le" "\x81\x81", "80", 3, 2, -1, true, {"lelea", "le", "lele"}},
        {"not recursive", "\x81" "a" "le", "80", 2, 2, -1, false, {"<81>a", "le"}},
        {"terminated", std::string("roi\0chevalier\0", 14), "C0", 2, 0, 0, true, {"roi", "chevalier"}},
        {"padded", "ab\xFF\xFF" "xyz\xFF", "A0", 2, 4, 0xFF, true, {"ab", "xyz"}},
        {"two-byte codes", std::string("abc" "\xF0\x00" "d", 6), "F000", 2, 3, -1, true, {"abc", "abcd"}},
        {"carry into the first byte", "abcd", "80FF", 2, 2, -1, true, {"ab", "cd"}},
        {"table's control code inside", "\xFE\x05" "a", "80", 1, 3, -1, true, {"<n><05>a"}},
    };
    for (const Cas& c : cas) {
        Table_ext_ins t;
        ascii(t, "$FE=<n>,1\n");
        const Lecture r = lire(t, c.octets, c.premier, c.nombre, c.taille, c.fin, c.recursif);
        EXPECT_TRUE(r.ok) << c.nom << r.messages;
        EXPECT_EQ(r.messages, "") << c.nom;
        Octets code(c.premier);
        for (std::size_t i = 0; i < c.textes.size(); ++i) {
            EXPECT_EQ(texte(t, code.en_hexa().c_str()), c.textes[i]) << c.nom << " " << i;
            EXPECT_EQ(t.chercher_code(c.textes[i])->en_hexa(), code.en_hexa()) << c.nom;
            // The next code, big-endian.
            std::vector<std::uint8_t> b(code.data(), code.data() + code.taille());
            // The condition does all the work: it increments from the last byte and moves left
            // only while a byte wraps to 0. From 80FF, FF becomes 00 and 80 becomes 81, giving
            // 8100.
            for (std::size_t k = b.size(); k-- > 0 && ++b[k] == 0;) {
            }
            code = Octets(b.data(), b.size());
        }
    }
}

TEST(LireDictionnaire, Refus)
{
    // In the loop case 80 leads to 81, 81 to 82 and 82 back to 81, so the code reported is 81, not
    // the entry where reading began. The last case supplies all 258 bytes, so only the codes run
    // short: 80 to FF is 128 codes for 129 entries.
    struct Cas {
        const char* nom;
        std::string octets;
        std::uint32_t nombre, taille;
        int fin;
        std::string messages;
    } cas[] = {
        {"loop", "\x81" "a" "\x82" "b" "\x81" "c", 3, 2, -1, "Le dictionnaire se référence lui-même (code 81)\n"},
        {"itself", "ab" "\x81" "x", 2, 2, -1, "Le dictionnaire se référence lui-même (code 81)\n"},
        {"short", "abc", 2, 2, -1, "Le dictionnaire est plus court que ses 2 entrées\n"},
        {"unterminated", std::string("ab\0cd", 5), 2, 0, 0, "Le dictionnaire est plus court que ses 2 entrées\n"},
        {"past the last code", std::string(2 * 129, 'a'), 129, 2, -1,
         "Les 129 codes du dictionnaire ne tiennent pas en 1 octets à partir de 80\n"},
    };
    for (const Cas& c : cas) {
        Table_ext_ins t;
        ascii(t);
        // A refused dictionary must leave the number of extraction entries as it was.
        const std::size_t avant = t.extraction().size();
        const Lecture r = lire(t, c.octets, "80", c.nombre, c.taille, c.fin);
        EXPECT_FALSE(r.ok) << c.nom;
        EXPECT_EQ(r.messages, c.messages) << c.nom;
        EXPECT_EQ(t.extraction().size(), avant) << c.nom;
    }
}

// A text the table already has keeps its older code on the insertion side.
TEST(LireDictionnaire, TexteDejaConnu)
{
    Table_ext_ins t;
    ascii(t, "90=le\n");
    const Lecture r = lire(t, "lees", "80", 2, 2);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.messages, "Attention, il existe déjà une entrée : \"90=le\"\n"
                          "L'entrée \"80=le\" sera ignorée en cas d'insertion\n");
    EXPECT_EQ(texte(t, "80"), "le");
    EXPECT_EQ(t.chercher_code("le")->en_hexa(), "90");
}

TEST(EcrireDictionnaire, EcritEtRelit)
{
    // In the first case the line made only of filler bytes yields no entry, hence two entries from
    // three lines. A last line without a line end still counts.
    struct Cas {
        const char* nom;
        std::string chaines;
        std::uint32_t taille;
        std::uint8_t remplissage;
        std::string octets, messages;
        bool ok;
        std::uint32_t entrees;
    } cas[] = {
        {"pairs and filler", std::string("es\nle\n\0\0\n", 9), 2, 0, "esle", "", true, 2},
        {"padded", "roi\nchevalier\n", 9, 0xFF, "roi\xFF\xFF\xFF\xFF\xFF\xFF" "chevalier", "", true, 2},
        {"terminated", "roi\nchevalier", 0, 0xFF, "roi\xFF" "chevalier\xFF", "", true, 2},
        {"uses a control code", "<n><01>a\n", 3, 0, "\xFE\x01" "a", "", true, 1},
        {"too long", "es\nchevalier\n", 4, 0, "",
         "La chaîne de la ligne 2 ne peut pas entrer dans le dictionnaire (9 octets pour 4)\n", false, 0},
        {"cannot be encoded", "es\n\xC3\xA9 \n", 2, 0, "",
         "La chaîne de la ligne 2 ne peut pas entrer dans le dictionnaire (0 octets pour 2)\n", false, 0},
    };
    for (const Cas& c : cas) {
        Table_ext_ins t;
        ascii(t, "$FE=<n>,1\n");
        // The game's old dictionary sits on the new codes.
        Output_buffer messages;
        t.charger("80=old\n81=xy\n", 0, messages);
        std::string octets;
        // Clears what loading the old codes reported, leaving only the messages of
        // ecrire_dictionnaire to compare.
        messages.clear();
        const bool ok = t.ecrire_dictionnaire(c.chaines, Octets("80"), c.taille, c.remplissage, octets, messages);
        EXPECT_EQ(ok, c.ok) << c.nom;
        EXPECT_EQ(texte_de(messages), c.messages) << c.nom;
        EXPECT_EQ(octets, c.octets) << c.nom;
        // Both refused cases have a valid first line, "es", so this also catches a write that
        // changes the table before checking every line.
        if (!ok) {
            // Nothing removed or added.
            EXPECT_EQ(texte(t, "80"), "old") << c.nom;
            EXPECT_EQ(t.chercher_code("xy")->en_hexa(), "81") << c.nom;
            continue;
        }
        EXPECT_EQ(t.chercher_code("old"), nullptr) << c.nom;
        // Read back with lire_dictionnaire: the same texts.
        Table_ext_ins u;
        ascii(u, "$FE=<n>,1\n");
        // The filler serves as fin when it ends entries (taille 0) or is nonzero padding; a zero
        // filler with a fixed size is read as no padding.
        const Lecture r = lire(u, octets, "80", c.entrees, c.taille, c.taille == 0 || c.remplissage ? c.remplissage : -1);
        EXPECT_TRUE(r.ok) << c.nom << r.messages;
        const char* const codes[] = {"80", "81"};
        for (std::uint32_t i = 0; i < c.entrees; ++i)
            EXPECT_EQ(texte(u, codes[i]), texte(t, codes[i])) << c.nom << i;
    }
    // The new code replaces an older one for its text, so that insertion uses it.
    Table_ext_ins t;
    // The opposite of reading, where the older code keeps the text: here 80 takes over insertion,
    // while 90 still extracts as "es".
    ascii(t, "90=es\n");
    std::string octets;
    Output_buffer messages;
    ASSERT_TRUE(t.ecrire_dictionnaire("es\n", Octets("80"), 2, 0, octets, messages));
    EXPECT_EQ(t.chercher_code("es")->en_hexa(), "80");
    EXPECT_EQ(texte(t, "90"), "es");
}
