#pragma once
#include <lua.hpp>

// The classes Buffer, Fichier and Output.
void register_data(lua_State* L);
