// Script face of the formatter and the optimisers: the global functions
// optimiser_dte, optimiser_mte and mettre_en_forme. Each prints its start
// line and its end line itself, on standard output, around the native run.
// Each tool first sends what Fichier objects still hold to their files, so
// that it reads them as the script left them.
#include "format/script.hpp"

#include <cstdio>

#include "bind/bind.hpp"
#include "data/fichier.hpp"
#include "format/dte.hpp"
#include "format/formateur.hpp"
#include "format/mte.hpp"

namespace {

// source, destination, nombre de paires
int l_optimiser_dte(lua_State* L)
{
    const char* source = luaL_checkstring(L, 1);
    const char* destination = luaL_checkstring(L, 2);
    const std::int32_t n = arg_entier(L, 3);
    return guard(L, [&] {
        vider_fichiers();
        std::printf("Optimisation DTE du fichier '%s'\n", source);
        optimiser_dte(source, destination, n);
        std::printf("Optimisation DTE terminée !\n\n");
        return 0;
    });
}

// source, destination, nombre, longueur maximale, bibliothèque [, taille de la référence]
int l_optimiser_mte(lua_State* L)
{
    const char* source = luaL_checkstring(L, 1);
    const char* destination = luaL_checkstring(L, 2);
    const std::int32_t k = arg_entier(L, 3);
    const std::int32_t m = arg_entier(L, 4);
    const std::int32_t b = arg_entier(L, 5);
    const std::int32_t r = lua_gettop(L) >= 6 ? arg_entier(L, 6) : 2;
    return guard(L, [&] {
        vider_fichiers();
        // A wrong reference size is refused by the optimiser alone, with its
        // message and without the start and end lines.
        const bool taille_correcte = r == 1 || r == 2;
        if (taille_correcte) std::printf("Optimisation MTE du fichier '%s'\n", source);
        // Only the low 16 bits of the count and of the length are used.
        optimiser_mte(source, destination, static_cast<std::int16_t>(k), static_cast<std::int16_t>(m), b, r);
        if (taille_correcte) std::printf("Optimisation MTE terminée !\n\n");
        return 0;
    });
}

// source, destination, table, largeur maximale, lignes par boîte
int l_mettre_en_forme(lua_State* L)
{
    const char* source = luaL_checkstring(L, 1);
    const char* destination = luaL_checkstring(L, 2);
    const char* table = luaL_checkstring(L, 3);
    const std::int32_t largeur = arg_entier(L, 4);
    const std::int32_t lignes = arg_entier(L, 5);
    return guard(L, [&] {
        vider_fichiers();
        std::printf("Mise en forme du fichier '%s'...\n", source);
        mettre_en_forme(source, destination, table, largeur, lignes);
        std::printf("Mise en forme terminée !\n\n");
        return 0;
    });
}

}  // namespace

void enregistrer_format(lua_State* L)
{
    lua_register(L, "optimiser_dte", l_optimiser_dte);
    lua_register(L, "optimiser_mte", l_optimiser_mte);
    lua_register(L, "mettre_en_forme", l_mettre_en_forme);
}
