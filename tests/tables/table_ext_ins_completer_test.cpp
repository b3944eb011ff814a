/*
 * Checks how a Table_ext_ins is filled from found codes and how it is written to a file and read
 * back. The completer cases build a Codes_trouves, pass it to an empty table and compare the whole
 * extraction side as one string; others cover conflicts with existing entries and refusals that
 * must add nothing. The writing tests require that a saved table reloads with the same texts and
 * parameters, and that a text the format cannot express leaves the old file as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "data/error.hpp"
#include "tables/table_ext_ins.hpp"
#include "tests/support.hpp"
#include "tests/tables/support_tables.hpp"

namespace {

// taille is the number of bytes per code and petit puts the low byte first: 0x1000 on two bytes
// becomes 0010 with it and 1000 without.
Codes_trouves trouves(bool relatif, std::vector<std::pair<std::string, std::uint32_t>> codes, int taille = 1,
                      bool petit = false)
{
    Codes_trouves t;
    t.relatif = relatif;
    t.taille = taille;
    t.petit_boutiste = petit;
    t.codes = std::move(codes);
    return t;
}

// Entries come out in the table's own order, not the order they were given, so n=22 then a=10
// lists as "10=a;22=n;".
std::string extraction_de(const Table_ext_ins& t)
{
    std::string s;
    for (const auto& e : t.extraction()) s += e.first.en_hexa() + "=" + e.second + ";";
    return s;
}

TEST(TableExtIns, Completer)
{
    std::string majuscules, minuscules;
    // The full series run from 10=A to 29=Z and from 40=a to 59=z.
    for (int i = 0; i < 26; ++i) {
        char l[16];
        std::snprintf(l, sizeof l, "%02X=%c;", 0x10 + i, 'A' + i);
        majuscules += l;
        std::snprintf(l, sizeof l, "%02X=%c;", 0x40 + i, 'a' + i);
        minuscules += l;
    }
    // In relative mode A, a or 0 brings its whole series, and H at 17 or e at 44 merely agrees
    // with it. B without A adds its single entry.
    struct Cas {
        const char* nom;
        Codes_trouves trouves;
        std::string attendu;
    } cas[] = {
        {"relatif: les deux series entieres", trouves(true, {{"H", 0x17}, {"A", 0x10}, {"a", 0x40}, {"e", 0x44}}),
         majuscules + minuscules},
        {"relatif: une lettre hors des series donnees", trouves(true, {{"a", 0x40}, {"B", 0x99}}), minuscules + "99=B;"},
        {"relatif: chiffres", trouves(true, {{"0", 0xF0}}),
         "F0=0;F1=1;F2=2;F3=3;F4=4;F5=5;F6=6;F7=7;F8=8;F9=9;"},
        {"motif: les lettres seules", trouves(false, {{"n", 0x22}, {"a", 0x10}}), "10=a;22=n;"},
        {"motif: deux octets, petit-boutiste", trouves(false, {{"a", 0x1000}, {"n", 0x2001}}, 2, true),
         "0010=a;0120=n;"},
        {"motif: deux octets, gros-boutiste", trouves(false, {{"a", 0x1000}}, 2), "1000=a;"},
    };
    for (const Cas& c : cas) {
        Table_ext_ins t;
        Output_buffer m;
        t.completer(c.trouves, m);
        EXPECT_EQ(extraction_de(t), c.attendu) << c.nom;
        EXPECT_EQ(texte_de(m), "") << c.nom;
    }

    // Under mode 0: a code or a text already there stays, with the usual messages.
    Table_ext_ins t;
    charger(t, "11=!\n");
    Output_buffer m;
    t.completer(trouves(false, {{"a", 0x11}, {"b", 0x12}}), m);
    EXPECT_EQ(texte_de(m),
              "Attention, il existe déjà une entrée : \"11=!\"\nL'entrée \"11=a\" sera ignorée en cas d'extraction\n");
    // The conflict on 11 touches extraction only: 11 still reads as "!", yet a is accepted for
    // insertion.
    EXPECT_EQ(code(t, "a"), "11");
    EXPECT_EQ(*texte(t, "12"), "b");

    // One byte ends at FF: 100 is too large, and a series of 26 letters from F0 would run to 109.
    // In the first case a is valid and comes before b, so the check must precede any addition.
    const struct {
        Codes_trouves trouves;
        const char* message;
    } refus[] = {
        {trouves(false, {{"a", 0x10}, {"b", 0x100}}), "Le code de b ne tient pas sur 1 octet(s)"},
        {trouves(true, {{"a", 0xF0}}), "La série a ne tient pas sur 1 octet(s) à partir du code 240"},
        {trouves(false, {{"a", 1}}, 5), "La taille des codes doit être comprise entre 1 et 4 (5)"},
    };
    for (const auto& r : refus) {
        Table_ext_ins u;
        Output_buffer n;
        EXPECT_EQ(texte_exception<error>([&] { u.completer(r.trouves, n); }), r.message);
        EXPECT_TRUE(u.extraction().empty()) << "nothing added: " << r.message;
    }
}

TEST(TableExtIns, EcrireSeRelitALIdentique)
{
    const std::string contenu = "41=A\n8140= \n00=\\n\n3D==\nFF=<FIN>\\n\n*FE=>\n/FD=fin\n42=B\\nC\n4142=AB\n"
                                "$F0=<col>,1\n$F1=a,b,2\n$F2=<br>\\n,0\nF3=x,3\n";
    Table_ext_ins t;
    charger(t, contenu);
    const std::string chemin = chemin_test("table.tbl");
    Output_buffer m;
    ASSERT_TRUE(t.ecrire(chemin.c_str(), m));
    EXPECT_EQ(texte_de(m), "");
    // Shorter codes come first, then ascending bytes, hence FF before 4142. The * and / marks are
    // not written back: *FE=> has become a plain entry whose text ends with a line end.
    EXPECT_EQ(lire(chemin), "00=\\n\n3D==\n41=A\n42=B\\nC\n$F0=<col>,1\n$F1=a,b,2\n$F2=<br>\\n,0\nF3=x,3\nFD=fin\n"
                            "FE=>\\n\nFF=<FIN>\\n\n4142=AB\n8140= \n");
    Table_ext_ins relue;
    Output_buffer n;
    relue.ouvrir(chemin.c_str(), 0, n);
    EXPECT_EQ(texte_de(n), "");
    EXPECT_EQ(relue.extraction(), t.extraction());
    // Extraction holds texts only, so parameter counts are compared apart, including codes loaded
    // without $.
    for (const char* code : {"F0", "F1", "F2", "F3", "41"})
        EXPECT_EQ(relue.parametres(Octets(code)), t.parametres(Octets(code))) << code;
    // The last comma separates the count: $F1=a,b,2 has 2 parameters, and its text keeps the first
    // comma.
    EXPECT_EQ(relue.parametres(Octets("F1")), 2);
}

TEST(TableExtIns, EcrireRefuseUnTexteQuIlNePeutPasEcrire)
{
    const std::string chemin = chemin_test("table.tbl");
    // The first text holds a real backslash followed by n, which a reload would turn into a line
    // end.
    const struct {
        const char *texte, *message;
    } cas[] = {
        {"a\\nb", "Le texte du code 05 contient une barre oblique inverse suivie de n : la table ne peut pas l'écrire\n"},
        {"a\rb", "Le texte du code 05 contient un retour chariot : la table ne peut pas l'écrire\n"},
    };
    for (const auto& c : cas) {
        ecrire(chemin, "ancienne table\n");
        Table_ext_ins t;
        Output_buffer m;
        // Code 04 is writable and sorts before 05, so a writer that checked entries as it went
        // would already have overwritten the old file.
        t.completer(trouves(false, {{"x", 4}, {c.texte, 5}}), m);
        EXPECT_FALSE(t.ecrire(chemin.c_str(), m));
        EXPECT_EQ(texte_de(m), c.message);
        EXPECT_EQ(lire(chemin), "ancienne table\n") << "nothing written";
    }
}

}  // namespace
