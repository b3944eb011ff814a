/*
 * Checks evaluer and Formule in three ways: tables of formulas with their results written out,
 * very large inputs, and thousands of generated formulas compared with the independent model in
 * modele. reel turns a math_error into a modele::Resultat, so that both sides can be compared
 * field by field. Generateur supplies formulas and values of X from one seeded engine, so a run
 * can be repeated. For Formule the tests also walk the pieces returned by morceaux and check them
 * X by X against the model.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "modele_evaluateur.hpp"
#include "tables/evaluateur.hpp"
#include "tests/support.hpp"

namespace {

// Catches math_error alone, so another exception reaches the test framework and fails the test.
// The value is 0 on failure, as in the model, which lets the loops compare valeur without looking
// at ok first.
modele::Resultat reel(const std::string& f, std::int32_t x)
{
    try {
        return {true, evaluer(f, x), ""};
    } catch (const math_error& e) {
        return {false, 0, std::string(e.message())};
    }
}

struct Cas {
    const char* formule;
    std::int32_t x;
    bool ok;
    std::int32_t valeur;
    // Points to one of the model's messages, or is null for a formula that gives a value; it is
    // dereferenced only when ok is false.
    const std::string* message;
};

TEST(Evaluer, Cas)
{
    using namespace modele;
    // A number runs up to the next operator or parenthesis and counts as 0 if it holds a character
    // that is not a digit. So "5 + X" reads "5 " as 0 and gives 0 + 7 = 7, "2X" is a single
    // unreadable number, and "0x*5+1" is 0 * 5 + 1 = 1. Results wrap to 32 bits: 0x40000000 * 2 is
    // 0x80000000, hence INT32_MIN.
    const Cas cas[] = {
        {"X-$8000", 0x8000, true, 0, nullptr},
        {"X-$8001", 0x8000, false, 0, &negatif},
        {"(X-$8000)/2", 0x8000, true, 0, nullptr},
        {"X+(2", 0, false, 0, &parentheses},
        {"X+(2))", 0, false, 0, &parentheses},
        {"X/0", 5, false, 0, &division},
        {"X%0", 5, false, 0, &division},
        {"$10*2+X", 1, true, 33, nullptr},
        {"0x10", 0, true, 16, nullptr},
        {"010", 0, true, 10, nullptr},
        {"X + 5", 7, true, 12, nullptr},
        {"5 + X", 7, true, 7, nullptr},
        {"2*(X+(3-1))", 4, true, 12, nullptr},
        {"x+1", 4, false, 0, &operande},  // lower-case x is ignored: "+1" has a leading sign
        {"10-2-3", 0, true, 5, nullptr},
        {"8/2*2", 0, true, 8, nullptr},
        {"2+3*4", 0, true, 14, nullptr},
        {"1-2+3", 0, false, 0, &negatif},
        {"2X", 9, true, 0, nullptr},
        {"$+1", 0, true, 1, nullptr},
        {"0x*5+1", 0, true, 1, nullptr},
        {"$fF", 0, true, 255, nullptr},
        {"-7/2", 0, false, 0, &operande},
        {"X/2", -7, true, -3, nullptr},
        {"X%2", -7, true, -1, nullptr},
        {"X/-1", 0, false, 0, &operande},
        {"X*2", 0x40000000, true, INT32_MIN, nullptr},
        {"X+1", INT32_MAX, true, INT32_MIN, nullptr},
        {"X/(0-1+0)", 0, false, 0, &negatif},
        {"$FFFFFFFF+2", 0, true, 1, nullptr},
        {"4294967297", 0, true, 1, nullptr},
        {"X-$FFFFFFFF", 3, true, 4, nullptr},  // the right operand is -1
        // Groups are reduced before the operators around them.
        {"X/0+(1-2)", 0, false, 0, &negatif},
        {"1-2+3/0", 0, false, 0, &division},
        // Formulas that break the grammar.
        {"", 0, false, 0, &operande},
        {"  ", 0, false, 0, &operande},
        {"X+", 0, false, 0, &operande},
        {"X++1", 0, false, 0, &operande},
        {"()", 0, false, 0, &operande},
        {"X+()", 0, false, 0, &operande},
        {"X 5", 0, false, 0, &operateur},
        {"X(1)", 0, false, 0, &operateur},
        {"(1)(2)", 0, false, 0, &operateur},
        {")X(", 0, false, 0, &imbrication},
        {"X)+(1", 0, false, 0, &imbrication},
        {"(X))+(1", 0, false, 0, &imbrication},
        // The grammar is checked before anything is computed.
        {"X/0+()", 0, false, 0, &operande},
    };
    for (const Cas& c : cas) {
        const modele::Resultat r = reel(c.formule, c.x);
        EXPECT_EQ(r.ok, c.ok) << c.formule;
        if (c.ok)
            EXPECT_EQ(r.valeur, c.valeur) << c.formule;
        else
            EXPECT_EQ(r.message, *c.message) << c.formule;
        // The model agrees on every case.
        const modele::Resultat m = modele::evaluer(c.formule, c.x);
        EXPECT_EQ(m.ok, r.ok) << c.formule;
        EXPECT_EQ(m.valeur, r.valeur) << c.formule;
        EXPECT_EQ(m.message, r.message) << c.formule;
    }
}

// The model is left out here: it recurses once per group and copies the inner list each time, too
// much for 100000 levels.
TEST(Evaluer, TresGrandesFormules)
{
    // Deep nesting, many tokens and long numbers stay exact.
    std::string f(100000, '(');
    f += "X";
    f += std::string(100000, ')');
    EXPECT_EQ(evaluer(f, 42), 42);

    std::string somme = "X";
    for (int i = 0; i < 50000; ++i) somme += "+1";
    EXPECT_EQ(evaluer(somme, 1), 50001);

    // Two hundred leading zeros change nothing, in decimal or in hexadecimal, where 1F is 31.
    EXPECT_EQ(evaluer(std::string(200, '0') + "7", 0), 7);
    EXPECT_EQ(evaluer("$" + std::string(200, '0') + "1F", 0), 31);
}

// Random formulas: well formed ones from a small grammar, sometimes mutated
// by one character, and raw character soup.
class Generateur {
public:
    // Formulas, values of X and mutations draw from the same engine, so one more or one fewer draw
    // anywhere changes everything generated after it.
    explicit Generateur(unsigned graine) : alea_(graine) {}

    std::string formule()
    {
        std::string f;
        // One formula in four is soup, one in four is mutated, and the other half is left well
        // formed with groups nested at most three deep.
        switch (tirer(4)) {
        case 0: f = soupe(); break;
        case 1: f = muter(expression(3)); break;
        default: f = expression(3); break;
        }
        return f;
    }

    std::int32_t x()
    {
        static const std::int32_t valeurs[] = {0, 1, 2, 0x8000, 0x7FFFFFFF, INT32_MIN, -1, 100};
        // Half of the values are edge cases of the 32-bit range or of a bank; the others are
        // spread over all 32 bits, so about half of those are negative.
        if (tirer(2)) return valeurs[tirer(8)];
        return static_cast<std::int32_t>(alea_());
    }

private:
    // Gives 0 to n - 1. n must be at least 1, because n - 1 would wrap for 0.
    unsigned tirer(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(alea_); }

    std::string operande()
    {
        static const char* const petits[] = {"0", "1", "2", "3", "7", "10", "255", "010", "65536"};
        switch (tirer(8)) {
        case 0: return "$" + hexa();
        case 1: return "0x" + hexa();
        case 2: return petits[tirer(9)] + std::string(tirer(6) == 0 ? " " : "");
        // The trailing space, added one time in six, becomes part of the number and makes it read
        // as 0.
        case 3: return std::to_string(alea_());
        // Five draws in eight come here and two thirds of those give X, so X is the most frequent
        // operand and most formulas depend on it.
        default: return tirer(3) == 0 ? petits[tirer(9)] : "X";
        }
    }

    std::string hexa()
    {
        static const char chiffres[] = "0123456789abcdefABCDEFg";
        std::string h;
        // Zero digits are possible, which leaves a bare "$" or "0x" that reads as 0. Eight digits
        // at most still fit in 32 bits.
        const unsigned n = tirer(9);
        // The letter g is at index 22, so it is within reach only in the one draw in twenty that
        // covers 23 characters. It makes the whole number unreadable.
        for (unsigned i = 0; i < n; ++i) h += chiffres[tirer(tirer(20) == 0 ? 23 : 22)];
        return h;
    }

    std::string expression(int profondeur)
    {
        static const char ops[] = "+-*/%";
        std::string e = terme(profondeur);
        const unsigned n = tirer(4);
        for (unsigned i = 0; i < n; ++i) {
            // A space here is ignored after X or a parenthesis but spoils a number before it; the
            // one after the operator is skipped in both cases.
            if (tirer(5) == 0) e += ' ';
            e += ops[tirer(5)];
            if (tirer(5) == 0) e += ' ';
            e += terme(profondeur);
        }
        return e;
    }

    std::string terme(int profondeur)
    {
        // The depth goes down by one at each group, which ends the mutual recursion with
        // expression: at depth 0 only plain operands come out.
        if (profondeur > 0 && tirer(4) == 0) return "(" + expression(profondeur - 1) + ")";
        return operande();
    }

    std::string muter(std::string f)
    {
        static const char signes[] = "+-*/%()X5$ x";
        // The position is that of an existing character, so an insertion lands before one and not
        // at the end. The empty case is set apart because tirer cannot take 0.
        const std::size_t p = f.empty() ? 0 : tirer(static_cast<unsigned>(f.size()));
        switch (tirer(3)) {
        case 0:
            if (!f.empty()) f.erase(p, 1);
            break;
        case 1: f.insert(p, 1, signes[tirer(12)]); break;
        default:
            if (!f.empty()) f[p] = signes[tirer(12)];
            break;
        }
        return f;
    }

    std::string soupe()
    {
        // Both parentheses are listed twice, which doubles their odds and makes balanced but badly
        // nested soups more likely.
        static const char signes[] = "X$0x19aFg +-*/%()()";
        std::string f;
        const unsigned n = tirer(16);
        for (unsigned i = 0; i < n; ++i) f += signes[tirer(19)];
        return f;
    }

    std::mt19937 alea_;
};

TEST(Evaluer, ContreLeModele)
{
    Generateur g(20240611);
    std::map<std::string, int> vus;
    for (int i = 0; i < 50000; ++i) {
        const std::string f = g.formule();
        const std::int32_t x = g.x();
        const modele::Resultat m = modele::evaluer(f, x);
        const modele::Resultat r = reel(f, x);
        ASSERT_EQ(r.ok, m.ok) << "formule \"" << f << "\" x=" << x << " : " << r.message << " / " << m.message;
        ASSERT_EQ(r.valeur, m.valeur) << "formule \"" << f << "\" x=" << x;
        ASSERT_EQ(r.message, m.message) << "formule \"" << f << "\" x=" << x;
        // Counts by outcome, with one key for the values and one for each message, so the checks
        // after the loop can see which failures were really met.
        ++vus[m.ok ? "valeur" : m.message];
    }
    // Every outcome is met often enough for the comparison to mean something.
    for (const std::string* s : {&modele::parentheses, &modele::division, &modele::negatif,
                                 &modele::imbrication, &modele::operande, &modele::operateur})
        EXPECT_GT(vus[*s], 200) << *s;
    // These thresholds test the generator, not the evaluator: a change to the odds in Generateur
    // can make them fail while both sides still agree.
    EXPECT_GT(vus["valeur"], 10000);
}

// A formula read once gives what evaluer gives, for one X and, by pieces,
// over whole stretches of X.
TEST(Formule, ContreLeModele)
{
    Generateur g(20251221);
    // The stretches have an engine of their own, so their draws do not shift the formulas that g
    // produces.
    std::mt19937 alea(5);
    int lues = 0, morceaux_comptes = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string f = g.formule();
        std::unique_ptr<Formule> formule;
        try {
            formule = std::make_unique<Formule>(f);
        } catch (const math_error& e) {
            // A formula refused on reading must fail in the model too. X = 0 is enough, since bad
            // grammar does not depend on X.
            ASSERT_FALSE(modele::evaluer(f, 0).ok) << f;
            continue;
        }
        ++lues;
        const std::int32_t x = g.x();
        const modele::Resultat m = modele::evaluer(f, x);
        std::int32_t v = 0;
        // valeur reports a failed calculation by returning false instead of throwing, and v is
        // looked at only when it returns true.
        ASSERT_EQ(formule->valeur(x, v), m.ok) << f << " x=" << x;
        if (m.ok) {
            ASSERT_EQ(v, m.valeur) << f << " x=" << x;
        }

        // A stretch near 0, near a bank boundary or anywhere below 2^31.
        const std::uint32_t longueur = std::uniform_int_distribution<std::uint32_t>(0, 600)(alea);
        // With the start at most 0x7FFFFFFF - longueur, the excluded end stays within the positive
        // 32-bit range. From 0x7FF0, a stretch longer than 16 goes past 0x8000. The four starts
        // take turns through i % 4.
        const std::uint32_t debuts[] = {0, 0x7FF0, 0x7FFFFFFFu - longueur,
                                        std::uniform_int_distribution<std::uint32_t>(0, 0x7FFFFFFFu - longueur)(alea)};
        const std::uint32_t debut = debuts[i % 4];
        const std::vector<Morceau> pieces = formule->morceaux(debut, debut + longueur, 1u << 20);
        std::uint32_t attendu = debut;
        for (const Morceau& p : pieces) {
            // Pieces must follow one another without gap or overlap. An empty stretch must give
            // none, because a piece of length 0 is refused just below.
            ASSERT_EQ(p.debut, attendu) << f;
            ASSERT_GT(p.longueur, 0u) << f;
            for (std::uint32_t t = 0; t < p.longueur; ++t) {
                const std::int32_t y = static_cast<std::int32_t>(p.debut + t);
                const modele::Resultat r = modele::evaluer(f, y);
                // One flag covers the whole piece, so a piece may not mix values of X that succeed
                // with others that fail.
                ASSERT_EQ(p.valide, r.ok) << f << " x=" << y;
                if (r.ok) {
                    // Compared as unsigned 32-bit numbers, so a result that wraps to a negative
                    // value still fits the straight line base + pente * t.
                    ASSERT_EQ(p.base + p.pente * t, static_cast<std::uint32_t>(r.valeur)) << f << " x=" << y;
                }
            }
            attendu += p.longueur;
        }
        ASSERT_EQ(attendu, debut + longueur) << f;
        morceaux_comptes += static_cast<int>(pieces.size());
    }
    EXPECT_GT(lues, 1000);
    EXPECT_GT(morceaux_comptes, 1000);
}

// Formulas longer and deeper than a small fixed stack holds.
TEST(Formule, GrandesFormules)
{
    // With the numbers 0 to 299 doubled, somme is X + 89700, and groupes is X + 300. At X = 1000
    // they give 90700 and 1300, and their difference is 89400 for each X tried.
    std::string somme = "X", groupes = "X";
    for (int i = 0; i < 300; ++i) somme += "+" + std::to_string(i) + "*2";
    for (int i = 0; i < 300; ++i) groupes = "(" + groupes + "+1)";
    for (const std::string& f : {somme, groupes, "(" + somme + ")-(" + groupes + ")"}) {
        const Formule formule(f);
        std::int32_t v = 0;
        ASSERT_TRUE(formule.valeur(1000, v));
        EXPECT_EQ(v, evaluer(f, 1000));
        const std::vector<Morceau> pieces = formule.morceaux(0, 5000, 100);
        ASSERT_FALSE(pieces.empty());
        // Reading the first piece at offset 1000 is valid because the three formulas are straight
        // lines over the whole stretch, the third one with slope 0.
        EXPECT_EQ(pieces[0].base + pieces[0].pente * 1000, static_cast<std::uint32_t>(evaluer(f, 1000)));
    }
}

// The usual console formulas come out as a few pieces over a whole ROM.
TEST(Formule, MorceauxDesFormulesUsuelles)
{
    // The stretch of 0x200000 values holds 64 blocks of 0x8000, hence 64 pieces for X%$8000. For
    // (X-$10)%$4000, the first 16 values fail and form one piece, then 128 more follow, the last
    // one cut short: 129.
    struct Cas {
        const char* formule;
        std::size_t morceaux;
    } cas[] = {
        {"X+$7FF0", 1}, {"X", 1}, {"X+$8000000", 1}, {"X%$8000+$8000", 64}, {"X/$8000*$10000+X%$8000+$8000", 64},
        {"(X-$10)%$4000+$8000", 129}, {"X-$10+$8000", 2}, {"X*2", 1},
    };
    for (const Cas& c : cas) EXPECT_EQ(Formule(c.formule).morceaux(0, 0x200000, 1u << 20).size(), c.morceaux) << c.formule;
    // X/2 runs 0, 0, 1, 1, 2, 2, where no three values in a row lie on a line. A piece covers at
    // most two of them, so 1000 values need at least 500 pieces, over the 100 allowed.
    EXPECT_EQ(texte_exception<error>([] { Formule("X/2").morceaux(0, 1000, 100); }),
              "La formule ne se laisse pas calculer par morceaux sur cette zone : donnez une zone plus petite");
}

// verifier_formule refuses what evaluer quietly reads as 0 or skips: "5 + X", "X+$" and "x+1" each
// get a message that quotes the text at fault.
TEST(Formule, VerificationStricte)
{
    struct Cas {
        const char* formule;
        const char* message;
    } cas[] = {
        {"X+$7FF0", ""},
        {"X + 5", ""},
        {"(X-$10)*2+0x8000", ""},
        {"5 + X", "math_error : Erreur, le nombre \"5 \" ne peut pas être lu"},
        {"X+$", "math_error : Erreur, le nombre \"$\" ne peut pas être lu"},
        {"X+$7FG0", "math_error : Erreur, le nombre \"$7FG0\" ne peut pas être lu"},
        {"x+1", "math_error : Erreur, le caractère 'x' est inconnu dans une formule"},
        {"X+(2", "math_error : Erreur, il y a une erreur dans les paranthèses"},
        {"X++2", "math_error : Erreur, il manque un opérande dans la formule"},
        {"", "math_error : Erreur, il manque un opérande dans la formule"},
    };
    for (const Cas& c : cas) {
        const std::string r = texte_exception<math_error>([&] { verifier_formule(c.formule); });
        // An empty message in the table stands for a formula that must be accepted without an
        // exception.
        EXPECT_EQ(r, *c.message ? c.message : pas_d_exception) << c.formule;
    }
}

}  // namespace
