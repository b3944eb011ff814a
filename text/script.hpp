#pragma once
#include <lua.hpp>

// The module Ext_ins (extraire, inserer) and the tools extraire_fixe,
// inserer_fixe and supprimer_mots.
void enregistrer_text(lua_State* L);
