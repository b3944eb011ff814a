#pragma once
#include <lua.hpp>

// The classes Buffer, Fichier and Output.
void register_data(lua_State* L);

// The global tool functions patcher and creer_patch (IPS patches).
void register_data_tools(lua_State* L);
