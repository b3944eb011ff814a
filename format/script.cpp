// Script face of the formatter and the optimisers: the global functions
// optimiser_dte, optimiser_mte and mettre_en_forme, run on the console
// between their start and end lines, and dessiner_boites, which prints its
// own (its end line counts what it drew).
// Each tool first sends what Fichier objects still hold to their files, so
// that it reads them as the script left them.
#include "format/script.hpp"

#include <memory>
#include <string>

#include "bind/bind.hpp"
#include "bind/outil.hpp"
#include "data/error.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "format/boites.hpp"
#include "format/dte.hpp"
#include "format/formateur.hpp"
#include "format/mte.hpp"
#include "tables/table_ext_ins.hpp"

namespace {

// The optional character table at n: a Table_ext_ins, or the path of a table
// file (loaded for insertion, the side the optimisers cut the text with).
struct Table_argument {
    const Table_ext_ins* objet = nullptr;
    const char* chemin = nullptr;
};

Table_argument arg_table(lua_State* L, int n)
{
    Table_argument t;
    if (lua_gettop(L) < n) return t;
    if (lua_isuserdata(L, n))
        t.objet = arg_objet<Table_ext_ins>(L, n, table_ext_ins_mt);
    else
        t.chemin = luaL_checkstring(L, n);
    return t;
}

// The table itself, or the one loaded into `chargee`; a failure to open it
// is reported on messages: nullptr then, and `refusee`.
const Table_ext_ins* table_de(const Table_argument& a, std::unique_ptr<Table_ext_ins>& chargee, bool& refusee,
                              Output& messages)
{
    refusee = false;
    if (a.objet || !a.chemin) return a.objet;
    chargee = std::make_unique<Table_ext_ins>();
    try {
        chargee->ouvrir(a.chemin, Table_ext_ins::insertion_seule, messages);
    } catch (const fopen_error& e) {
        messages << e << '\n';
        refusee = true;
        return nullptr;
    }
    return chargee.get();
}

// source, destination, nombre de paires [, table]
int l_optimiser_dte(lua_State* L)
{
    const char* source = luaL_checkstring(L, 1);
    const char* destination = luaL_checkstring(L, 2);
    const std::int32_t n = arg_entier(L, 3);
    const Table_argument a = arg_table(L, 4);
    return guard(L, [&] {
        vider_fichiers();
        executer_outil(std::string("Optimisation DTE du fichier '") + source + "'\n", "Optimisation DTE terminée !\n\n",
                       [&](Output& o) {
                           std::unique_ptr<Table_ext_ins> chargee;
                           bool refusee = false;
                           const Table_ext_ins* table = table_de(a, chargee, refusee, o);
                           return !refusee && optimiser_dte(source, destination, n, table, o);
                       });
        return 0;
    });
}

// source, destination, nombre, longueur maximale, bibliothèque [, taille de la référence [, table]]
int l_optimiser_mte(lua_State* L)
{
    const char* source = luaL_checkstring(L, 1);
    const char* destination = luaL_checkstring(L, 2);
    const std::int32_t k = arg_entier(L, 3);
    const std::int32_t m = arg_entier(L, 4);
    const std::int32_t b = arg_entier(L, 5);
    const std::int32_t r = lua_gettop(L) >= 6 ? arg_entier(L, 6) : 2;
    const Table_argument a = arg_table(L, 7);
    return guard(L, [&] {
        vider_fichiers();
        // A wrong reference size is refused alone, with its message and
        // without the start and end lines.
        if (!taille_mte_valide(r, console())) {
            retenir_echec();
            return 0;
        }
        executer_outil(std::string("Optimisation MTE du fichier '") + source + "'\n", "Optimisation MTE terminée !\n\n",
                       [&](Output& o) {
                           std::unique_ptr<Table_ext_ins> chargee;
                           bool refusee = false;
                           const Table_ext_ins* table = table_de(a, chargee, refusee, o);
                           // Only the low 16 bits of the count and of the length are used.
                           return !refusee && optimiser_mte(source, destination, static_cast<std::int16_t>(k),
                                                            static_cast<std::int16_t>(m), b, r, table, o);
                       });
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
        executer_outil(std::string("Mise en forme du fichier '") + source + "'...\n", "Mise en forme terminée !\n\n",
                       [&](Output& o) { return mettre_en_forme(source, destination, table, largeur, lignes, o); });
        return 0;
    });
}

// Option nom of the table at index t: absent (nil), or a number read as
// arg_entier reads one, which must lie in [bas, haut].
bool option_entiere(lua_State* L, int t, const char* nom, std::int64_t bas, std::int64_t haut, std::int64_t& v)
{
    lua_getfield(L, t, nom);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    if (!lua_isnumber(L, -1)) luaL_error(L, "dessiner_boites : l'option '%s' doit être un nombre", nom);
    v = vers_entier(lua_tonumber(L, -1));
    lua_pop(L, 1);
    if (v < bas || v > haut)
        luaL_error(L, "dessiner_boites : l'option '%s' doit être comprise entre %f et %f", nom,
                   static_cast<lua_Number>(bas), static_cast<lua_Number>(haut));
    return true;
}

// texte, table (chemin ou Table_ext_ins), table de format, police, image, options
int l_dessiner_boites(lua_State* L)
{
    const char* texte = luaL_checkstring(L, 1);
    const bool table_objet = lua_isuserdata(L, 2);
    const char* chemin_table = table_objet ? nullptr : luaL_checkstring(L, 2);
    const char* format = luaL_checkstring(L, 3);
    const char* police = luaL_checkstring(L, 4);
    const char* image = luaL_checkstring(L, 5);
    luaL_checktype(L, 6, LUA_TTABLE);
    Options_boites o;
    std::int64_t v = 0;
    const std::int64_t grand = 0x7FFFFFFF;
    if (!option_entiere(L, 6, "largeur", 1, grand, v)) luaL_error(L, "dessiner_boites : l'option 'largeur' est requise");
    o.largeur = static_cast<std::int32_t>(v);
    if (!option_entiere(L, 6, "lignes", 1, grand, v)) luaL_error(L, "dessiner_boites : l'option 'lignes' est requise");
    o.lignes = static_cast<std::int32_t>(v);
    if (option_entiere(L, 6, "interligne", 1, 4096, v)) o.interligne = static_cast<std::int32_t>(v);
    if (option_entiere(L, 6, "largeur_glyphe", 1, 256, v)) o.largeur_glyphe = static_cast<std::int32_t>(v);
    if (option_entiere(L, 6, "hauteur_glyphe", 1, 256, v)) o.hauteur_glyphe = static_cast<std::int32_t>(v);
    if (option_entiere(L, 6, "echelle", 1, 8, v)) o.echelle = static_cast<std::int32_t>(v);
    const std::int64_t tout = 0x80000000ll;
    // Codes are unsigned: a negative number counts modulo 2^32, as the
    // script library's integers do.
    if (option_entiere(L, 6, "premier", -tout, tout, v)) o.premier = static_cast<std::uint32_t>(v);
    if (option_entiere(L, 6, "dernier", -tout, tout, v)) {
        o.dernier = static_cast<std::uint32_t>(v);
        o.dernier_donne = true;
    }
    if (option_entiere(L, 6, "de", -tout, tout, v)) o.de = v;
    if (option_entiere(L, 6, "a", -tout, tout, v)) o.a = v;
    const Table_ext_ins* table =
        table_objet ? arg_objet<Table_ext_ins>(L, 2, table_ext_ins_mt) : nullptr;
    return guard(L, [&] {
        vider_fichiers();
        retenir_echec(!dessiner_boites(texte, table, chemin_table, format, police, image, o, console()));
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

void enregistrer_format_ajouts(lua_State* L)
{
    lua_register(L, "dessiner_boites", l_dessiner_boites);
}
