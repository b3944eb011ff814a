#pragma once
#include <lua.hpp>

// The classes Buffer, Fichier and Output; and Lua's own functions that open
// files or start programs (io, os.execute, dofile) made to see first what
// Fichier objects still hold.
void register_data(lua_State* L);

// The global tool functions patcher and creer_patch (IPS patches).
void register_data_tools(lua_State* L);
