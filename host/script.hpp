#pragma once
#include <lua.hpp>

// The whole script library: the bit operations and every subsystem's classes
// and tools. Lua's own libraries are opened first: the data subsystem wraps
// some of io's functions.
void enregistrer_bibliotheque(lua_State* L);
