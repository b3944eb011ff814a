#pragma once
#include <lua.hpp>

// The module Ext_ins (extraire, inserer): last of the second group.
void register_text_module(lua_State* L);

// The global tools extraire_fixe and inserer_fixe; supprimer_mots, which is
// registered after the formatter's tools.
void register_text_tools(lua_State* L);
void register_text_removal(lua_State* L);
