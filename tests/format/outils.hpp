#pragma once
// Shared by the format tests: a base of the three entries every usable
// formatter's table needs.
#include <string>

#include "tests/support.hpp"

// The space 4 wide, a line feed as the line break, [NEW] as the default new box.
inline const std::string base_table = " =4\n\\n=LINEBREAK\n[NEW]\\n=NEW_DEFAUT\n";
