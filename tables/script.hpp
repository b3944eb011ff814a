#pragma once
#include <lua.hpp>

// The classes Pointeur, Table_pointeurs and Table_ext_ins.
void enregistrer_tables(lua_State* L);
