// Script face of the text tools: the module Ext_ins and the global functions
// extraire_fixe, inserer_fixe and supprimer_mots.
#include "text/script.hpp"

#include "host/bind.hpp"
#include "text/supprimer_mots.hpp"

namespace {

int l_supprimer_mots(lua_State* L)
{
    const char* entree = luaL_checkstring(L, 1);
    const char* sortie_texte = luaL_checkstring(L, 2);
    const char* liste = luaL_checkstring(L, 3);
    return guard(L, [&] {
        supprimer_mots(entree, sortie_texte, liste);
        return 0;
    });
}

}  // namespace

void register_text_module(lua_State*) {}

void register_text_tools(lua_State* L)
{
    lua_register(L, "supprimer_mots", l_supprimer_mots);
}
