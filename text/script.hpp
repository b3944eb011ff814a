#pragma once
#include <lua.hpp>

// The module Ext_ins (extraire, inserer) and the tools extraire_fixe,
// inserer_fixe and supprimer_mots.
void enregistrer_text(lua_State* L);

// The class Espace_libre: the free space of a ROM and the placement of an
// inserted text's strings into it.
void enregistrer_text_ajouts(lua_State* L);
