#pragma once
#include <lua.hpp>

// The tools optimiser_dte, optimiser_mte and mettre_en_forme.
void enregistrer_format(lua_State* L);
// The tools this library added later: dessiner_boites.
void enregistrer_format_ajouts(lua_State* L);
