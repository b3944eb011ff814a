/*
 * Turns an integer formula in X into tokens, checks them against the grammar, then computes it in
 * one of two ways. evaluer reduces the tokens directly for a single X, with one stack entry per
 * open group. Formule compiles them once to a postfix program, which valeur runs on numbers and
 * morceaux runs on straight lines to cover a whole range of X. The order of steps is fixed:
 * parentheses are counted, then decouper, then verifier, because the computing steps index their
 * stacks without checks of their own.
 */
#include "tables/evaluateur.hpp"

#include <limits>
#include <vector>

#include "tables/texte.hpp"

namespace {

const char* const msg_parentheses = "math_error : Erreur, il y a une erreur dans les paranthèses";
const char* const msg_division = "math_error : Tentative de division par zéro, calcul arrêté.";
const char* const msg_negatif = "math_error : Le résultat va être négatif, calcul arrêté.";
const char* const msg_imbrication = "math_error : Erreur, les parenthèses sont mal imbriquées";
const char* const msg_operande = "math_error : Erreur, il manque un opérande dans la formule";
const char* const msg_operateur = "math_error : Erreur, il manque un opérateur dans la formule";

enum class Nature { operande, operateur, ouvrante, fermante };

struct Jeton {
    Nature nature;
    char op;             // the operator for Nature::operateur
    bool est_x;          // the operand x rather than a number
    std::int32_t valeur; // the number's value
};

// A space is not in the set, so it does not end a number: in "12 +3" the text of the first number
// is "12 " with the space.
bool coupe_nombre(char c)
{
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '(' || c == ')';
}

// The number that begins at i (a digit or '$'): its base, and where its
// digits begin and end (the next operator or parenthesis).
struct Bornes_nombre {
    int base;
    std::size_t debut, fin;
};

Bornes_nombre borner_nombre(std::string_view f, std::size_t i)
{
    // A hexadecimal prefix is skipped, so debut can differ from i: "0x1F+2" read from 0 gives base
    // 16, debut 2, fin 4. A lone "$" leaves debut equal to fin, an empty run of digits.
    Bornes_nombre n{10, i, i};
    if (f[i] == '$') {
        n = {16, i + 1, i + 1};
    } else if (f[i] == '0' && i + 1 < f.size() && f[i + 1] == 'x') {
        n = {16, i + 2, i + 2};
    }
    while (n.fin < f.size() && !coupe_nombre(f[n.fin])) ++n.fin;
    return n;
}

std::vector<Jeton> decouper(std::string_view f)
{
    std::vector<Jeton> jetons;
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == 'X') {
            jetons.push_back({Nature::operande, 0, true, 0});
            ++i;
        } else if (c == '$' || (c >= '0' && c <= '9')) {
            // The number runs up to the next operator or parenthesis, whatever
            // lies between: a stray character makes it 0.
            const auto [base, debut, fin] = borner_nombre(f, i);
            bool ok;
            const std::uint32_t v = lire_entier(f.substr(debut, fin - debut), base, ok);
            jetons.push_back({Nature::operande, 0, false, static_cast<std::int32_t>(v)});
            i = fin;
        } else if (c == '(') {
            jetons.push_back({Nature::ouvrante, 0, false, 0});
            ++i;
        } else if (c == ')') {
            jetons.push_back({Nature::fermante, 0, false, 0});
            ++i;
        } else if (coupe_nombre(c)) {
            // Parentheses were taken by the branches above, so only + - * / % arrive here. A sign
            // is not part of a number: "-5" gives an operator then an operand, which verifier
            // refuses.
            jetons.push_back({Nature::operateur, c, false, 0});
            ++i;
        } else {
            ++i;  // spaces, letters other than X, punctuation
        }
    }
    return jetons;
}

// operand (operator operand)*, an operand being a number, X or a group;
// the first token that breaks it decides the message.
void verifier(const std::vector<Jeton>& jetons)
{
    // True at the start, after an operator and after '('. A closed group leaves it false, since
    // the group counts as one operand: "(2)3" lacks an operator, "()" lacks an operand.
    bool attend_operande = true;
    // Tested when a parenthesis closes, which catches ")(". The final depth is not looked at:
    // callers first make sure '(' and ')' are equal in number, so a depth that never dips below
    // zero ends at zero.
    std::size_t profondeur = 0;
    for (const Jeton& j : jetons) {
        switch (j.nature) {
        case Nature::operande:
            if (!attend_operande) throw math_error(msg_operateur);
            attend_operande = false;
            break;
        case Nature::operateur:
            if (attend_operande) throw math_error(msg_operande);
            attend_operande = true;
            break;
        case Nature::ouvrante:
            if (!attend_operande) throw math_error(msg_operateur);
            ++profondeur;
            break;
        case Nature::fermante:
            if (profondeur == 0) throw math_error(msg_imbrication);
            if (attend_operande) throw math_error(msg_operande);
            --profondeur;
            break;
        }
    }
    // Covers the empty formula as well as one that ends on an operator.
    if (attend_operande) throw math_error(msg_operande);
}

std::int32_t appliquer(char op, std::int32_t a, std::int32_t b)
{
    // Unsigned arithmetic wraps modulo 2^32 where signed overflow would be undefined: 2147483647 +
    // 1 gives -2147483648.
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    switch (op) {
    case '+': return static_cast<std::int32_t>(ua + ub);
    case '*': return static_cast<std::int32_t>(ua * ub);
    case '-':
        // The operands are compared as signed values, so 5 - (-3) passes and gives 8.
        if (a < b) throw math_error(msg_negatif);
        return static_cast<std::int32_t>(ua - ub);
    default:
        if (b == 0) throw math_error(msg_division);
        // The one quotient that does not fit wraps like the other operations.
        if (a == std::numeric_limits<std::int32_t>::min() && b == -1) return op == '/' ? a : 0;
        return op == '/' ? a / b : a % b;
    }
}

// One level of the formula: its operands and the operators between them.
struct Niveau {
    // Once verifier has passed, there is one operand more than there are operators: operateurs[k]
    // stands between operandes[k] and operandes[k + 1].
    std::vector<std::int32_t> operandes;
    std::vector<char> operateurs;
};

// All * / % from the left, then all + - from the left.
std::int32_t reduire(Niveau& n)
{
    // For 2+3*4-5, termes grows to 2, 3, the 3 becomes 12 in place, then 5 is added; the second
    // pass computes 2+12=14, then 14-5=9. A failing product or quotient therefore throws before
    // any sum of the same level is tried.
    std::vector<std::int32_t> termes{n.operandes[0]};
    std::vector<char> additifs;
    for (std::size_t k = 0; k < n.operateurs.size(); ++k) {
        const char op = n.operateurs[k];
        if (op == '*' || op == '/' || op == '%') {
            termes.back() = appliquer(op, termes.back(), n.operandes[k + 1]);
        } else {
            additifs.push_back(op);
            termes.push_back(n.operandes[k + 1]);
        }
    }
    std::int32_t r = termes[0];
    for (std::size_t k = 0; k < additifs.size(); ++k) r = appliquer(additifs[k], r, termes[k + 1]);
    return r;
}

}  // namespace

std::int32_t evaluer(std::string_view formule, std::int32_t x)
{
    std::size_t ouvrantes = 0, fermantes = 0;
    for (char c : formule) {
        if (c == '(') ++ouvrantes;
        if (c == ')') ++fermantes;
    }
    if (ouvrantes != fermantes) throw math_error(msg_parentheses);

    const std::vector<Jeton> jetons = decouper(formule);
    verifier(jetons);

    // Groups are reduced as they close, from left to right, each before the
    // operators of the level around it; an explicit stack keeps deep nesting
    // off the call stack.
    std::vector<Niveau> pile(1);
    // In 2*(3+4), '(' opens a second level, ')' reduces it to 7 and hands that to the first level
    // as an operand, and the last reduction gives 14. The bottom level is never popped, since
    // verifier refuses a ')' without its '('.
    for (const Jeton& j : jetons) {
        switch (j.nature) {
        case Nature::operande: pile.back().operandes.push_back(j.est_x ? x : j.valeur); break;
        case Nature::operateur: pile.back().operateurs.push_back(j.op); break;
        case Nature::ouvrante: pile.emplace_back(); break;
        case Nature::fermante: {
            const std::int32_t v = reduire(pile.back());
            pile.pop_back();
            pile.back().operandes.push_back(v);
            break;
        }
        }
    }
    return reduire(pile.back());
}

namespace {

bool chiffre(char c, int base)
{
    if (c >= '0' && c <= '9') return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

void verifier_parentheses(std::string_view formule)
{
    std::size_t ouvrantes = 0, fermantes = 0;
    for (char c : formule) {
        if (c == '(') ++ouvrantes;
        if (c == ')') ++fermantes;
    }
    if (ouvrantes != fermantes) throw math_error(msg_parentheses);
}

}  // namespace

void verifier_formule(std::string_view f)
{
    // Comes first so that unequal counts give the same message as evaluer, whatever else is wrong,
    // and because verifier relies on it.
    verifier_parentheses(f);
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '$' || (c >= '0' && c <= '9')) {
            const auto [base, debut, fin] = borner_nombre(f, i);
            // A prefix with nothing after it, "$" or "0x", has no digits and is refused here.
            bool lisible = fin > debut;
            for (std::size_t k = debut; k < fin; ++k) lisible = lisible && chiffre(f[k], base);
            if (!lisible)
                throw math_error("math_error : Erreur, le nombre \"" + std::string(f.substr(i, fin - i)) +
                                 "\" ne peut pas être lu");
            i = fin;
        } else if (c == 'X' || c == ' ' || c == '\t' || coupe_nombre(c)) {
            ++i;
        } else {
            throw math_error("math_error : Erreur, le caractère '" + std::string(1, c) +
                             "' est inconnu dans une formule");
        }
    }
    // Only the grammar is left to check: by now each number is made of digits of its base and
    // decouper has nothing but blanks to skip.
    verifier(decouper(f));
}

Formule::Formule(std::string_view texte)
{
    // An exception from these checks leaves no object behind, so an existing Formule built here
    // has a program of at least one operand.
    verifier_parentheses(texte);
    const std::vector<Jeton> jetons = decouper(texte);
    verifier(jetons);
    // Operators to postfix order: * / % before + -, each level from the left.
    auto rang = [](char op) { return (op == '+' || op == '-') ? 1 : 2; };
    auto instruction = [](char op) {
        switch (op) {
        case '+': return Op::plus;
        case '-': return Op::moins;
        case '*': return Op::fois;
        case '/': return Op::divise;
        default: return Op::reste;
        }
    };
    std::vector<char> pile;  // operators and '('
    for (const Jeton& j : jetons) {
        switch (j.nature) {
        case Nature::operande:
            programme_.push_back({j.est_x ? Op::x : Op::constante, j.valeur});
            break;
        case Nature::operateur:
            // The '(' test must come before rang, which would rank '(' as 2 and pop it. Popping on
            // equal rank keeps the left-to-right order: 8-3-2 becomes 8 3 - 2 -, which is 3 and
            // not 7. Likewise 2+3*4-5 becomes 2 3 4 * + 5 -.
            while (!pile.empty() && pile.back() != '(' && rang(pile.back()) >= rang(j.op)) {
                programme_.push_back({instruction(pile.back()), 0});
                pile.pop_back();
            }
            pile.push_back(j.op);
            break;
        case Nature::ouvrante: pile.push_back('('); break;
        case Nature::fermante:
            // Needs no test for an empty stack, since verifier has matched each ')' with an
            // earlier '('. The '(' itself is dropped and never reaches the program.
            while (pile.back() != '(') {
                programme_.push_back({instruction(pile.back()), 0});
                pile.pop_back();
            }
            pile.pop_back();
            break;
        }
    }
    while (!pile.empty()) {
        programme_.push_back({instruction(pile.back()), 0});
        pile.pop_back();
    }
}

bool Formule::valeur(std::int32_t x, std::int32_t& resultat) const
{
    // An instruction adds at most one value, so the program's size bounds the depth. Programs of
    // up to 128 instructions run without a heap allocation.
    std::int32_t pile[128];
    std::vector<std::int32_t> grande;
    std::int32_t* p = pile;
    if (programme_.size() > 128) {
        grande.resize(programme_.size());
        p = grande.data();
    }
    std::size_t n = 0;
    for (const Instruction& i : programme_) {
        switch (i.op) {
        case Op::x: p[n++] = x; break;
        case Op::constante: p[n++] = i.valeur; break;
        default: {
            // Must follow the order of Op from plus to reste, as it is indexed by the distance
            // from Op::plus.
            static const char symboles[] = {'+', '-', '*', '/', '%'};
            const char op = symboles[static_cast<int>(i.op) - static_cast<int>(Op::plus)];
            // The right operand is on top; the left one stays in its slot, which then takes the
            // result.
            const std::int32_t b = p[--n], a = p[n - 1];
            // The same conditions under which appliquer throws, tested first so that a failure
            // costs no exception. resultat is then left untouched.
            if ((op == '-' && a < b) || ((op == '/' || op == '%') && b == 0)) return false;
            p[n - 1] = appliquer(op, a, b);
        }
        }
    }
    resultat = p[0];
    return true;
}

namespace {

// A value over a stretch of length L: b + a * t for t in [0, L), modulo
// 2^32, both held as signed 32-bit values; exact when every b + a * t, as an
// integer, is a signed 32-bit value (the signed comparisons and quotients
// then follow a line too).
struct Ligne {
    std::int64_t b;
    std::int64_t a;
    bool exacte;
};

std::int64_t reduire32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

Ligne normaliser(std::int64_t b, std::int64_t a, std::int64_t L)
{
    Ligne l{reduire32(b), reduire32(a), false};
    // A line lies between its two ends, so checking the last value is enough once b is in range.
    // With b = 2147483646, a = 1 and L = 3 the end is 2147483648, hence not exact.
    const std::int64_t fin = l.b + l.a * (L - 1);
    l.exacte = fin >= std::numeric_limits<std::int32_t>::min() && fin <= std::numeric_limits<std::int32_t>::max();
    return l;
}

enum class Issue { ligne, echec, indecis };

}  // namespace

std::vector<Morceau> Formule::morceaux(std::uint32_t debut, std::uint32_t fin, std::size_t maximum) const
{
    std::vector<Morceau> resultat;
    // Shared by all the attempts of essayer, each of which starts again from an empty stack.
    std::vector<Ligne> pile(programme_.size());

    // The formula over [s, s + L) as one line, a failure everywhere, or
    // neither (the stretch is then halved).
    auto essayer = [&](std::uint32_t s, std::int64_t L, Ligne& r) {
        std::size_t n = 0;
        for (const Instruction& i : programme_) {
            if (i.op == Op::x) {
                // With a single X the slope is 0, so every value is an exact constant and no case
                // below can answer indecis. This is what makes the halving end.
                pile[n++] = normaliser(s, L > 1 ? 1 : 0, L);
                continue;
            }
            if (i.op == Op::constante) {
                pile[n++] = {i.valeur, 0, true};
                continue;
            }
            const Ligne y = pile[--n], x = pile[n - 1];
            Ligne& z = pile[n - 1];
            switch (i.op) {
            // Sums and products stay right modulo 2^32 even when their operands have wrapped, so
            // exacte is not required of them.
            case Op::plus: z = normaliser(x.b + y.b, x.a + y.a, L); break;
            case Op::fois:
                // Two slopes would give a term in t * t, which is no line. With one slope at zero,
                // one of the two cross products below vanishes.
                if (x.a != 0 && y.a != 0) return Issue::indecis;
                z = normaliser(x.b * y.b, x.a * y.b + y.a * x.b, L);
                break;
            case Op::moins: {
                if (!x.exacte || !y.exacte) return Issue::indecis;
                const std::int64_t d0 = x.b - y.b, d1 = d0 + (x.a - y.a) * (L - 1);
                if (d0 < 0 && d1 < 0) return Issue::echec;
                if (d0 < 0 || d1 < 0) return Issue::indecis;
                z = normaliser(d0, x.a - y.a, L);
                break;
            }
            default: {
                if (y.a != 0) return Issue::indecis;
                if (y.b == 0) return Issue::echec;
                // Negation also holds modulo 2^32, so a wrapped dividend is accepted, and the
                // smallest value gives itself as in appliquer.
                if (y.b == -1) {
                    z = i.op == Op::divise ? normaliser(-x.b, -x.a, L) : Ligne{0, 0, true};
                    break;
                }
                if (!x.exacte) return Issue::indecis;
                // Quotients truncate toward zero and only grow (or only fall) along a line.
                const std::int64_t q0 = x.b / y.b, q1 = (x.b + x.a * (L - 1)) / y.b;
                if (q0 != q1) return Issue::indecis;
                z = i.op == Op::divise ? Ligne{q0, 0, true} : normaliser(x.b - q0 * y.b, x.a, L);
                break;
            }
            }
        }
        r = pile[0];
        return Issue::ligne;
    };

    auto ajouter = [&](Morceau m) {
        if (!resultat.empty()) {
            Morceau& p = resultat.back();
            if (!p.valide && !m.valide) {
                p.longueur += m.longueur;
                return;
            }
            if (p.valide && m.valide) {
                // A piece of one value has no slope of its own yet and takes the step to its
                // neighbour: bases 5 then 8 merge into base 5, slope 3, length 2. Unsigned
                // arithmetic lets a line continue across the 2^32 wrap.
                const std::uint32_t pente = p.longueur == 1 ? m.base - p.base : p.pente;
                if (p.base + pente * p.longueur == m.base && (m.longueur == 1 || m.pente == pente)) {
                    p.pente = pente;
                    p.longueur += m.longueur;
                    return;
                }
            }
        }
        // Reached only when merging was impossible, so maximum bounds the merged pieces and not
        // the stretches tried.
        if (resultat.size() >= maximum)
            throw error("La formule ne se laisse pas calculer par morceaux sur cette zone : donnez une zone plus petite");
        resultat.push_back(m);
    };

    // Stretches still to work out, the leftmost on top.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> a_faire;
    if (fin > debut) a_faire.push_back({debut, fin - debut});
    while (!a_faire.empty()) {
        const auto [s, L] = a_faire.back();
        a_faire.pop_back();
        Ligne r{};
        switch (essayer(s, L, r)) {
        case Issue::ligne:
            ajouter({s, L, static_cast<std::uint32_t>(r.b), L > 1 ? static_cast<std::uint32_t>(r.a) : 0u, true});
            break;
        case Issue::echec: ajouter({s, L, 0, 0, false}); break;
        case Issue::indecis:
            // The right half goes in first so that the left is taken next; ajouter compares only
            // with the last piece and needs them in order of X. L is at least 2 here, so neither
            // half is empty.
            a_faire.push_back({s + L / 2, L - L / 2});
            a_faire.push_back({s, L / 2});
            break;
        }
    }
    return resultat;
}
