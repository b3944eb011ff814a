#pragma once
// The integer formula of a pointer table: operands X, decimal, $hex and 0xhex
// numbers; operators + - * / %, with * / % binding tighter; parentheses.
#include <cstdint>
#include <string_view>

#include "data/error.hpp"

class math_error : public error {
public:
    using error::error;
};

// The formula's value for x, in signed 32-bit arithmetic. Throws math_error
// on unbalanced or misplaced parentheses, a formula that breaks the grammar,
// a division or remainder by zero, or a subtraction that would go negative.
std::int32_t evaluer(std::string_view formule, std::int32_t x);
