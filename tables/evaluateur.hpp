#pragma once
// The integer formula of a pointer table: operands X, decimal, $hex and 0xhex
// numbers; operators + - * / %, with * / % binding tighter; parentheses.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/error.hpp"

class math_error : public error {
public:
    using error::error;
};

// The formula's value for x, in signed 32-bit arithmetic. Throws math_error
// on unbalanced or misplaced parentheses, a formula that breaks the grammar,
// a division or remainder by zero, or a subtraction that would go negative.
std::int32_t evaluer(std::string_view formule, std::int32_t x);

// The same check and reading as evaluer, stricter: a character that is no
// part of a formula, or a number whose text holds anything but its digits
// (which evaluer would read as 0), throws math_error naming it.
void verifier_formule(std::string_view formule);

// A stretch of values of X, [debut, debut + longueur), over which the formula
// either fails at every X (valide false) or gives base + pente * (X - debut)
// modulo 2^32.
struct Morceau {
    std::uint32_t debut;
    std::uint32_t longueur;
    std::uint32_t base;
    std::uint32_t pente;
    bool valide;
};

// A formula read once and evaluated for many values of X, with the results
// of evaluer. Throws math_error as evaluer does on a formula it cannot read.
class Formule {
public:
    explicit Formule(std::string_view texte);

    // The value for x; false where evaluer would throw.
    bool valeur(std::int32_t x, std::int32_t& resultat) const;

    // The formula over [debut, fin) (both below 2^31) as pieces in order of
    // X, adjacent ones that continue each other merged: a stretch is worked
    // out symbolically (sums and products as lines, quotients that do not
    // change, subtractions that keep their sign), halved where it cannot be.
    // Throws error when more than `maximum` pieces would be needed.
    std::vector<Morceau> morceaux(std::uint32_t debut, std::uint32_t fin, std::size_t maximum) const;

private:
    enum class Op : unsigned char { x, constante, plus, moins, fois, divise, reste };
    struct Instruction {
        Op op;
        std::int32_t valeur;  // the number of Op::constante
    };

    std::vector<Instruction> programme_;  // postfix order
};
