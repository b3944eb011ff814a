#pragma once
#include <lua.hpp>

// The classes Buffer, Fichier and Output, the tools patcher and creer_patch
// (IPS patches); and Lua's own functions that open files or start programs
// (io, os.execute, dofile) made to see first what Fichier objects still hold,
// so Lua's libraries are opened before.
void enregistrer_data(lua_State* L);
