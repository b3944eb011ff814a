#pragma once
#include <lua.hpp>

void register_bits(lua_State* L);

// The whole script library, in its three groups.
void register_library(lua_State* L);
