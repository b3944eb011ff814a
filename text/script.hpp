#pragma once
#include <lua.hpp>

// The module Ext_ins (extraire, inserer): last of the second group.
void register_text_module(lua_State* L);

// The global tools extraire_fixe, inserer_fixe and supprimer_mots, in the
// order of the third group.
void register_text_tools(lua_State* L);
