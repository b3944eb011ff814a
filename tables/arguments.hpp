#pragma once
// The arguments that several functions of the tables' script face read
// (tables/script.cpp alone includes this): each raises the script error that
// names what is wrong, by longjmp, so all are read before any object with a
// destructor exists.
#include <lua.hpp>

#include <cstdint>
#include <string_view>

#include "tables/pointeurs.hpp"
#include "tables/table_ext_ins.hpp"

// A script error for a pointer size other than 1 to 4; 0 otherwise.
int verifier_taille(lua_State* L, std::int32_t taille);

// Position n of the table, checked.
std::size_t arg_position(lua_State* L, int n, const Table_pointeurs& t);

// The optional first and last positions from argument n on (-1 when absent).
void arg_plage(lua_State* L, int n, std::int32_t& premier, std::int32_t& dernier);

// A code given by a script: hexadecimal digits, either case (odd counts as
// in a table file: the first digit alone is the first byte).
std::string_view arg_code(lua_State* L, int n);

// The first code of a dictionary: one to four bytes.
std::string_view arg_premier_code(lua_State* L, int n);

// A non-negative integer; message (with one %d) otherwise.
std::int32_t arg_positif(lua_State* L, int n, const char* message);

// A byte given by a script: 0 to 255.
int arg_octet(lua_State* L, int n, const char* nom);

// The finding of a search at n ({genre, codes, taille, ordre}), checked
// whole before anything is made.
void verifier_trouvaille(lua_State* L, int n);

// The finding at n, checked before by verifier_trouvaille.
Codes_trouves lire_trouvaille(lua_State* L, int n);
