#pragma once
#include <lua.hpp>

// The module Ext_ins (extraire, inserer) and the tools extraire_fixe,
// inserer_fixe and supprimer_mots.
void enregistrer_text(lua_State* L);

// The names added beyond the library's first three groups: the class
// Espace_libre (the free space of a ROM and the placement of an inserted
// text's strings into it), and the searches chercher_relatif, chercher_motif
// and chercher_pointeurs.
void enregistrer_text_ajouts(lua_State* L);
