/*
 * Computes a formula in separate passes over a flat list, trading speed for simplicity. evaluer
 * compares the counts of parentheses, items cuts the text with X already replaced by its value,
 * Verificateur walks the list, and reduire folds it down to one number. A failure in the last two
 * is thrown as Echec and becomes a Resultat in evaluer. The order matters: reduire indexes the
 * list without bounds checks and relies on the grammar having been accepted.
 */
#pragma once
// An independent, literal model of the formula evaluator: the formula is
// cut into a list of items, groups are replaced by their values by recursion,
// then the leftmost * / % is folded until none is left, then + and - from the
// left. Used to check evaluer and Table_pointeurs::calculer on random formulas.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace modele {

// These texts are compared in full with message() of the real exception, prefix included, so they
// must change together with the program's messages.
const std::string parentheses = "math_error : Erreur, il y a une erreur dans les paranthèses";
const std::string division = "math_error : Tentative de division par zéro, calcul arrêté.";
const std::string negatif = "math_error : Le résultat va être négatif, calcul arrêté.";
const std::string imbrication = "math_error : Erreur, les parenthèses sont mal imbriquées";
const std::string operande = "math_error : Erreur, il manque un opérande dans la formule";
const std::string operateur = "math_error : Erreur, il manque un opérateur dans la formule";

// Either a value or the message of the failure.
struct Resultat {
    bool ok;
    std::int32_t valeur;
    std::string message;
};

// op is 0 except for an operator, and valeur means something only for genre 'v'. It is 64 bits
// wide but holds values already brought into the signed 32-bit range.
struct Item {
    char genre;  // 'v' value, 'o' operator, '(' or ')'
    std::int64_t valeur;
    char op;
};

struct Echec {
    std::string message;
};

// An empty text gives 0, and so does a text with one bad character, whatever comes before it. The
// remainder taken at each digit keeps v below 2^32, so the next product cannot overflow:
// "4294967297" reaches 429496729, then 4294967297, which becomes 1.
inline std::int64_t nombre(const std::string& t, int base)
{
    std::uint64_t v = 0;
    for (char c : t) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return 0;
        v = (v * base + d) % 4294967296ull;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

inline std::vector<Item> items(const std::string& f, std::int32_t x)
{
    const std::string coupures = "+-*/%()";
    std::vector<Item> r;
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        if (c == 'X') {
            r.push_back({'v', x, 0});
            ++i;
        } else if (c == '(' || c == ')') {
            r.push_back({c, 0, 0});
            ++i;
        } else if (coupures.find(c) != std::string::npos) {
            r.push_back({'o', 0, c});
            ++i;
        } else if (c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t debut = i;
            int base = 10;
            if (c == '$') {
                debut = i + 1;
                base = 16;
            } else if (f.compare(i, 2, "0x") == 0) {
                debut = i + 2;
                base = 16;
            }
            // The number swallows everything up to the next operator or parenthesis, including
            // spaces and X: "5 " and "2X" are single tokens.
            std::size_t fin = f.find_first_of(coupures, debut);
            if (fin == std::string::npos) fin = f.size();
            r.push_back({'v', nombre(f.substr(debut, fin - debut), base), 0});
            i = fin;
        } else {
            // Other characters outside a number vanish without an error. "X 5" thus leaves two
            // values side by side, which the grammar check then rejects.
            ++i;
        }
    }
    return r;
}

// Recursive descent over the grammar: operand (operator operand)*.
struct Verificateur {
    const std::vector<Item>& it;
    std::size_t p = 0;
    // Number of groups open at this point. It tells a stray ")" from an empty group: ")X(" meets
    // it at depth 0, "()" at depth 1.
    int profondeur = 0;

    void lire_operande()
    {
        if (p == it.size()) throw Echec{operande};
        const Item& i = it[p];
        if (i.genre == 'v') {
            ++p;
        } else if (i.genre == '(') {
            ++p;
            ++profondeur;
            formule();
            if (p == it.size()) throw Echec{operande};  // not reached: counts are equal
            // formule stopped on something that is neither an operator nor the end of the group,
            // so two operands touch, as in "(X 5)".
            if (it[p].genre != ')') throw Echec{operateur};
            ++p;
            --profondeur;
        } else if (i.genre == ')') {
            throw Echec{profondeur == 0 ? imbrication : operande};
        } else {
            // An operator where an operand is due. There is no unary sign, so "-7/2" and "X++1"
            // both end here.
            throw Echec{operande};
        }
    }
    void formule()
    {
        lire_operande();
        while (p < it.size() && it[p].genre == 'o') {
            ++p;
            lire_operande();
        }
    }
    void tout()
    {
        formule();
        // formule stops at the first item that is not an operator and leaves the verdict to its
        // caller. What remains is ")" in "X)+(1" and a second operand in "X 5".
        if (p < it.size()) throw Echec{it[p].genre == ')' ? imbrication : operateur};
    }
};

inline std::int64_t enveloppe(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v & 0xFFFFFFFF)); }

inline std::int64_t calcul(std::int64_t a, char op, std::int64_t b)
{
    switch (op) {
    case '+': return enveloppe(a + b);
    case '*': return enveloppe(static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b)));
    case '-':
        // The operands are compared as signed values before subtracting: 3 - (-1) passes and gives
        // 4. A difference above 2^31 - 1 is not refused but wraps to a negative number.
        if (a < b) throw Echec{negatif};
        return enveloppe(a - b);
    case '/':
        if (b == 0) throw Echec{division};
        // In 64 bits, INT32_MIN / -1 is a plain 2^31 that wraps back to INT32_MIN, where a 32-bit
        // division would be undefined. Division truncates toward zero: -7 / 2 is -3.
        return enveloppe(a / b);
    default:
        if (b == 0) throw Echec{division};
        return enveloppe(a % b);
    }
}

inline std::int64_t reduire(std::vector<Item> liste)
{
    // Groups first, from left to right.
    for (std::size_t i = 0; i < liste.size(); ++i) {
        if (liste[i].genre != '(') continue;
        std::size_t j = i + 1;
        // Counts nested parentheses to find the ")" that matches the one at i. There is no bounds
        // test, as the checked grammar guarantees a match.
        for (int d = 1;; ++j) {
            if (liste[j].genre == '(') ++d;
            if (liste[j].genre == ')' && --d == 0) break;
        }
        const std::int64_t v = reduire(std::vector<Item>(liste.begin() + i + 1, liste.begin() + j));
        // Removes the content and the closing parenthesis; the slot of the opening one stays and
        // receives the value.
        liste.erase(liste.begin() + i + 1, liste.begin() + j + 1);
        liste[i] = {'v', v, 0};
    }
    // With the groups gone, values sit at even positions and operators at odd ones, hence the
    // steps of two. "8/2*2" folds to 4*2, then to 8.
    for (;;) {
        std::size_t k = 1;
        while (k < liste.size() && !(liste[k].op == '*' || liste[k].op == '/' || liste[k].op == '%')) k += 2;
        if (k >= liste.size()) break;
        liste[k - 1].valeur = calcul(liste[k - 1].valeur, liste[k].op, liste[k + 1].valeur);
        liste.erase(liste.begin() + k, liste.begin() + k + 2);
    }
    // Only + and - are left. "1-2+3" fails at its first step, although the full sum would be
    // positive.
    while (liste.size() > 1) {
        liste[0].valeur = calcul(liste[0].valeur, liste[1].op, liste[2].valeur);
        liste.erase(liste.begin() + 1, liste.begin() + 3);
    }
    return liste[0].valeur;
}

inline Resultat evaluer(const std::string& f, std::int32_t x)
{
    int ouvrantes = 0, fermantes = 0;
    for (char c : f) {
        ouvrantes += c == '(';
        fermantes += c == ')';
    }
    // Comes before the text is cut, so "X+(2" reports the parentheses. ")X(" has equal counts and
    // goes on to the nesting error.
    if (ouvrantes != fermantes) return {false, 0, parentheses};
    try {
        const std::vector<Item> it = items(f, x);
        Verificateur v{it};
        // The whole grammar is checked first, so "X/0+()" reports the missing operand and not the
        // division.
        v.tout();
        return {true, static_cast<std::int32_t>(reduire(it)), ""};
    } catch (const Echec& e) {
        return {false, 0, e.message};
    }
}

}  // namespace modele
