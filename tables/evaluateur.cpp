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

bool coupe_nombre(char c)
{
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '(' || c == ')';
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
            int base = 10;
            std::size_t debut = i;
            if (c == '$') {
                base = 16;
                debut = i + 1;
            } else if (c == '0' && i + 1 < f.size() && f[i + 1] == 'x') {
                base = 16;
                debut = i + 2;
            }
            // The number runs up to the next operator or parenthesis, whatever
            // lies between: a stray character makes it 0.
            std::size_t fin = debut;
            while (fin < f.size() && !coupe_nombre(f[fin])) ++fin;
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
    bool attend_operande = true;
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
    if (attend_operande) throw math_error(msg_operande);
}

std::int32_t appliquer(char op, std::int32_t a, std::int32_t b)
{
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    switch (op) {
    case '+': return static_cast<std::int32_t>(ua + ub);
    case '*': return static_cast<std::int32_t>(ua * ub);
    case '-':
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
    std::vector<std::int32_t> operandes;
    std::vector<char> operateurs;
};

// All * / % from the left, then all + - from the left.
std::int32_t reduire(Niveau& n)
{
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
