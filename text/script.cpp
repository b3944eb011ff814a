// Script face of the text tools: the module Ext_ins and the global functions
// extraire_fixe, inserer_fixe and supprimer_mots.
// Each tool first sends what Fichier objects still hold to their files, so
// that it reads them as the script left them.
#include "text/script.hpp"

#include "bind/bind.hpp"
#include "data/buffer.hpp"
#include "data/echec.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "tables/pointeurs.hpp"
#include "tables/table_ext_ins.hpp"
#include "text/ext_ins.hpp"
#include "text/fixe.hpp"
#include "text/supprimer_mots.hpp"

namespace {

// The four arguments of extraire and inserer, checked in order before any work.
struct Arguments {
    Buffer* buffer;
    Table_ext_ins* table;
    Output* sortie;
    Table_pointeurs* pointeurs;
};

Arguments arguments(lua_State* L)
{
    Arguments a;
    a.buffer = arg_objet<Buffer>(L, 1, buffer_mt);
    a.table = arg_objet<Table_ext_ins>(L, 2, table_ext_ins_mt);
    a.sortie = arg_objet<Output>(L, 3, output_mt);
    a.pointeurs = arg_objet<Table_pointeurs>(L, 4, table_pointeurs_mt);
    return a;
}

int l_ext_ins_extraire(lua_State* L)
{
    const Arguments a = arguments(L);
    return guard(L, [&] {
        // Text lost fails the batch run, which still goes to its end.
        if (Ext_ins::extraire(*a.buffer, *a.table, *a.sortie, *a.pointeurs) > 0) signaler_echec();
        return 0;
    });
}

int l_ext_ins_inserer(lua_State* L)
{
    const Arguments a = arguments(L);
    return guard(L, [&] {
        if (Ext_ins::inserer(*a.buffer, *a.table, *a.sortie, *a.pointeurs) > 0) signaler_echec();
        return 0;
    });
}

// rom, table, texte, offset, nombre, taille
template <void (*outil)(const char*, const char*, const char*, std::int32_t, std::int32_t, std::int32_t)>
int l_fixe(lua_State* L)
{
    const char* rom = luaL_checkstring(L, 1);
    const char* table = luaL_checkstring(L, 2);
    const char* texte = luaL_checkstring(L, 3);
    const std::int32_t offset = arg_entier(L, 4);
    const std::int32_t nombre = arg_entier(L, 5);
    const std::int32_t taille = arg_entier(L, 6);
    return guard(L, [&] {
        vider_fichiers();
        outil(rom, table, texte, offset, nombre, taille);
        return 0;
    });
}

int l_supprimer_mots(lua_State* L)
{
    const char* entree = luaL_checkstring(L, 1);
    const char* sortie_texte = luaL_checkstring(L, 2);
    const char* liste = luaL_checkstring(L, 3);
    return guard(L, [&] {
        vider_fichiers();
        supprimer_mots(entree, sortie_texte, liste);
        return 0;
    });
}

const luaL_Reg module_ext_ins[] = {
    {"extraire", l_ext_ins_extraire}, {"inserer", l_ext_ins_inserer}, {nullptr, nullptr}};

}  // namespace

void enregistrer_text(lua_State* L)
{
    luaL_register(L, "Ext_ins", module_ext_ins);
    lua_pop(L, 1);
    lua_register(L, "extraire_fixe", l_fixe<extraire_fixe>);
    lua_register(L, "inserer_fixe", l_fixe<inserer_fixe>);
    lua_register(L, "supprimer_mots", l_supprimer_mots);
}
