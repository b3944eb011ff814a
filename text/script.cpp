// Script face of the text tools: the module Ext_ins, the global functions
// extraire_fixe, inserer_fixe and supprimer_mots, and the class Espace_libre.
// Each tool first sends what Fichier objects still hold to their files, so
// that it reads them as the script left them.
#include "text/script.hpp"

#include <cmath>
#include <cstring>

#include "bind/bind.hpp"
#include "data/buffer.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "tables/pointeurs.hpp"
#include "tables/table_ext_ins.hpp"
#include "text/espace_libre.hpp"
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
        Ext_ins::extraire(*a.buffer, *a.table, *a.sortie, *a.pointeurs);
        return 0;
    });
}

int l_ext_ins_inserer(lua_State* L)
{
    const Arguments a = arguments(L);
    return guard(L, [&] {
        Ext_ins::inserer(*a.buffer, *a.table, *a.sortie, *a.pointeurs);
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

// ---- Espace_libre ----

Espace_libre* toespace(lua_State* L, int n) { return arg_objet<Espace_libre>(L, n, espace_libre_mt); }

int l_espace_libre_new(lua_State* L)
{
    void** slot = nouvelle_poignee(L, espace_libre_mt);
    return guard(L, [&] {
        *slot = new Espace_libre;
        return 1;
    });
}

int l_espace_libre_gc(lua_State* L)
{
    void** slot = static_cast<void**>(luaL_checkudata(L, 1, espace_libre_mt));
    delete static_cast<Espace_libre*>(*slot);
    *slot = nullptr;
    return 0;
}

// A bound of an area: rounded as every integer of the library, but whole
// (no modulo 2^32: a bound past a 32-bit offset is simply past the ROM).
std::int64_t arg_borne(lua_State* L, int n)
{
    const double d = std::nearbyint(luaL_checknumber(L, n));
    if (!(std::fabs(d) <= 9007199254740992.0)) luaL_error(L, "Borne de zone libre invalide (argument #%d)", n);
    return static_cast<std::int64_t>(d);
}

int l_espace_libre_ajouter(lua_State* L)
{
    std::int64_t debut = 0, fin = 0;
    Espace_libre* e = arg_objet_apres<Espace_libre>(L, 1, espace_libre_mt, [&] {
        debut = arg_borne(L, 2);
        fin = arg_borne(L, 3);
    });
    return guard(L, [&] {
        e->ajouter(debut, fin);
        return 0;
    });
}

// The options table of placer, read before any object with a destructor
// exists; the end code stays in the table, on the stack, until it is used.
struct Options_lues {
    std::int64_t alignement = 1;
    int remplissage = -1;
    bool partager = true;
    const char* code_fin = nullptr;
    std::size_t longueur_code = 0;
};

double arg_option_nombre(lua_State* L, const char* nom)
{
    if (!lua_isnumber(L, -1)) luaL_error(L, "L'option %s attend un nombre", nom);
    return std::nearbyint(lua_tonumber(L, -1));
}

void lire_options(lua_State* L, int n, Options_lues& o)
{
    if (lua_gettop(L) < n || lua_isnil(L, n)) return;
    luaL_checktype(L, n, LUA_TTABLE);
    lua_pushnil(L);
    while (lua_next(L, n)) {
        // A key that is not a string is not turned into one: lua_next reads it back.
        const char* cle = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "";
        if (std::strcmp(cle, "alignement") == 0) {
            const double a = arg_option_nombre(L, cle);
            if (!(a >= 1 && a <= 2147483647.0)) luaL_error(L, "Alignement invalide (%f)", a);
            o.alignement = static_cast<std::int64_t>(a);
        } else if (std::strcmp(cle, "remplissage") == 0) {
            const double r = arg_option_nombre(L, cle);
            if (!(r >= 0 && r <= 255)) luaL_error(L, "Octet de remplissage invalide (%f)", r);
            o.remplissage = static_cast<int>(r);
        } else if (std::strcmp(cle, "partager") == 0) {
            if (lua_type(L, -1) != LUA_TBOOLEAN) luaL_error(L, "L'option partager attend un booléen");
            o.partager = lua_toboolean(L, -1) != 0;
        } else if (std::strcmp(cle, "code_fin") == 0) {
            if (lua_type(L, -1) != LUA_TSTRING)
                luaL_error(L, "L'option code_fin attend une chaîne de chiffres hexadécimaux");
            o.code_fin = lua_tolstring(L, -1, &o.longueur_code);
        } else if (lua_type(L, -2) == LUA_TSTRING) {
            luaL_error(L, "Option inconnue : %s (alignement, remplissage, partager ou code_fin)", cle);
        } else {
            luaL_error(L, "Option inconnue : une clé qui n'est pas un nom (alignement, remplissage, partager ou code_fin)");
        }
        lua_pop(L, 1);
    }
}

// e:placer(buffer, pointeurs, rom [, options]): true once placed, false
// when refused with a message (nothing written then).
int l_espace_libre_placer(lua_State* L)
{
    arg_pointeur(L, 1, espace_libre_mt);
    arg_pointeur(L, 2, buffer_mt);
    arg_pointeur(L, 3, table_pointeurs_mt);
    arg_pointeur(L, 4, fichier_mt);
    Options_lues lues;
    lire_options(L, 5, lues);
    Espace_libre* e = toespace(L, 1);
    const Buffer* texte = arg_objet<Buffer>(L, 2, buffer_mt);
    Table_pointeurs* pointeurs = arg_objet<Table_pointeurs>(L, 3, table_pointeurs_mt);
    Fichier* rom = arg_objet<Fichier>(L, 4, fichier_mt);
    return guard(L, [&] {
        Espace_libre::Options options;
        options.alignement = lues.alignement;
        options.remplissage = lues.remplissage;
        options.partager = lues.partager;
        if (lues.code_fin) options.code_fin = Espace_libre::code_fin({lues.code_fin, lues.longueur_code});
        lua_pushboolean(L, e->placer(*texte, *pointeurs, *rom, options));
        return 1;
    });
}

int l_espace_libre_libre(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(toespace(L, 1)->libre()));
    return 1;
}

// An array of {first offset, offset after the last}.
int l_espace_libre_zones(lua_State* L)
{
    const std::size_t n = toespace(L, 1)->zones().size();
    lua_createtable(L, static_cast<int>(n), 0);
    for (std::size_t i = 0; i < n; ++i) {
        lua_createtable(L, 2, 0);
        // Making a table may run finalizers: the object is taken anew each time.
        const Espace_libre* e = toespace(L, 1);
        if (i >= e->zones().size()) break;
        const Espace_libre::Zone z = e->zones()[i];
        lua_pushnumber(L, static_cast<lua_Number>(z.debut));
        lua_rawseti(L, -2, 1);
        lua_pushnumber(L, static_cast<lua_Number>(z.fin));
        lua_rawseti(L, -2, 2);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

const luaL_Reg methodes_espace_libre[] = {{"__gc", l_espace_libre_gc},       {"ajouter", l_espace_libre_ajouter},
                                          {"placer", l_espace_libre_placer}, {"libre", l_espace_libre_libre},
                                          {"zones", l_espace_libre_zones},   {nullptr, nullptr}};
const luaL_Reg constructeurs_espace_libre[] = {{"new", l_espace_libre_new}, {nullptr, nullptr}};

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

void enregistrer_text_ajouts(lua_State* L)
{
    enregistrer_classe(L, "Espace_libre", espace_libre_mt, methodes_espace_libre, constructeurs_espace_libre);
}
