#pragma once
#include <lua.hpp>

// The tools optimiser_dte, optimiser_mte and mettre_en_forme.
void enregistrer_format(lua_State* L);
