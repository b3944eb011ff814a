#pragma once
#include <lua.hpp>

// The global tools optimiser_dte, optimiser_mte and mettre_en_forme, in that order.
void register_format_tools(lua_State* L);
