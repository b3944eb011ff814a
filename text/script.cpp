// Script face of the text tools: the module Ext_ins, the global functions
// extraire_fixe, inserer_fixe and supprimer_mots, the class Espace_libre, and
// the searches chercher_relatif, chercher_motif and chercher_pointeurs.
// Each tool first sends what Fichier objects still hold to their files, so
// that it reads them as the script left them.
#include "text/script.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bind/bind.hpp"
#include "bind/outil.hpp"
#include "data/buffer.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "data/rapport.hpp"
#include "tables/pointeurs.hpp"
#include "tables/table_ext_ins.hpp"
#include "text/espace_libre.hpp"
#include "text/ext_ins.hpp"
#include "text/fixe.hpp"
#include "text/recherche.hpp"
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
        retenir_echec(Ext_ins::extraire(*a.buffer, *a.table, *a.sortie, *a.pointeurs, console()) > 0);
        return 0;
    });
}

int l_ext_ins_inserer(lua_State* L)
{
    const Arguments a = arguments(L);
    return guard(L, [&] {
        retenir_echec(Ext_ins::inserer(*a.buffer, *a.table, *a.sortie, *a.pointeurs, console()) > 0);
        return 0;
    });
}

// rom, table, texte, offset, nombre, taille
template <bool (*outil)(const char*, const char*, const char*, std::int32_t, std::int32_t, std::int32_t, Output&)>
int l_fixe(lua_State* L, const char* debut, const char* milieu, const char* fin)
{
    const char* rom = luaL_checkstring(L, 1);
    const char* table = luaL_checkstring(L, 2);
    const char* texte = luaL_checkstring(L, 3);
    const std::int32_t offset = arg_entier(L, 4);
    const std::int32_t nombre = arg_entier(L, 5);
    const std::int32_t taille = arg_entier(L, 6);
    return guard(L, [&] {
        vider_fichiers();
        executer_outil(std::string(debut) + texte + milieu + rom + "'...\n", fin,
                       [&](Output& o) { return outil(rom, table, texte, offset, nombre, taille, o); });
        return 0;
    });
}

int l_extraire_fixe(lua_State* L)
{
    return l_fixe<extraire_fixe>(L, "Extraction fixe du fichier '", "' à partir du fichier '",
                                 "Extraction fixe terminée !\n\n");
}

int l_inserer_fixe(lua_State* L)
{
    return l_fixe<inserer_fixe>(L, "Insertion fixe du fichier '", "' dans le fichier '",
                                "Insertion fixe terminée !\n\n");
}

int l_supprimer_mots(lua_State* L)
{
    const char* entree = luaL_checkstring(L, 1);
    const char* sortie_texte = luaL_checkstring(L, 2);
    const char* liste = luaL_checkstring(L, 3);
    return guard(L, [&] {
        vider_fichiers();
        executer_outil(std::string("Suppression des mots de la liste '") + liste + "' dans le fichier '" + entree +
                           "'...\n",
                       "Suppression terminée !\n\n", [&](Output& o) {
                           const bool reussi = supprimer_mots(entree, sortie_texte, liste, o);
                           std::fflush(stdout);  // the word lines are out before the end line
                           return reussi;
                       });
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
        const bool place = e->placer(*texte, *pointeurs, *rom, options, console());
        retenir_echec(!place);
        lua_pushboolean(L, place);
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

// ---- Searches ----

// A script error for a key of the options table at n that is none of noms
// (a misspelt option would otherwise be passed over in silence).
void verifier_options(lua_State* L, int n, std::initializer_list<const char*> noms)
{
    if (lua_gettop(L) < n || lua_isnil(L, n)) return;
    luaL_checktype(L, n, LUA_TTABLE);
    lua_pushnil(L);
    while (lua_next(L, n)) {
        lua_pop(L, 1);
        const char* cle = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
        bool connue = false;
        for (const char* nom : noms) connue = connue || std::strcmp(cle, nom) == 0;
        if (!connue && lua_type(L, -1) == LUA_TSTRING) luaL_error(L, "Option inconnue : %s", cle);
        if (!connue) luaL_error(L, "Option inconnue (une clé de type %s)", luaL_typename(L, -1));
    }
}

// The field `nom` of the options table at n, pushed; false (nothing pushed)
// when there is no such table or field.
bool option(lua_State* L, int n, const char* nom)
{
    if (lua_gettop(L) < n || lua_isnil(L, n)) return false;
    luaL_checktype(L, n, LUA_TTABLE);
    lua_getfield(L, n, nom);
    if (!lua_isnil(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

std::int32_t option_entier(lua_State* L, int n, const char* nom, std::int32_t defaut)
{
    if (!option(L, n, nom)) return defaut;
    if (lua_type(L, -1) != LUA_TNUMBER) luaL_error(L, "L'option %s doit être un nombre", nom);
    const std::int32_t v = vers_entier(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return v;
}

// options.ordre: "le" gives true, "be" false.
bool option_ordre(lua_State* L, int n, bool defaut)
{
    if (!option(L, n, "ordre")) return defaut;
    const char* o = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    const bool petit = std::strcmp(o, "le") == 0;
    if (!petit && std::strcmp(o, "be") != 0) luaL_error(L, "L'option ordre doit être \"be\" ou \"le\"");
    lua_pop(L, 1);
    return petit;
}

void pousser_champ(lua_State* L, const char* nom, lua_Number v)
{
    lua_pushnumber(L, v);
    lua_setfield(L, -2, nom);
}

// The findings as an array of {offset, genre, codes, taille, ordre}.
void pousser_trouvailles(lua_State* L, const std::vector<Trouvaille>& t, const char* genre, const Options_mot& o)
{
    lua_createtable(L, static_cast<int>(t.size()), 0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        lua_createtable(L, 0, 5);
        pousser_champ(L, "offset", t[i].offset);
        lua_pushstring(L, genre);
        lua_setfield(L, -2, "genre");
        lua_createtable(L, 0, static_cast<int>(t[i].codes.size()));
        for (const auto& c : t[i].codes) {
            lua_pushnumber(L, c.second);
            lua_setfield(L, -2, c.first.c_str());
        }
        lua_setfield(L, -2, "codes");
        pousser_champ(L, "taille", o.taille);
        lua_pushstring(L, o.petit_boutiste ? "le" : "be");
        lua_setfield(L, -2, "ordre");
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

// rom, mot [, options {taille, ordre, casse}]
template <std::vector<Trouvaille> (*recherche)(const char*, std::string_view, const Options_mot&, Rapport&)>
int l_chercher_mot(lua_State* L, const char* genre)
{
    const char* rom = luaL_checkstring(L, 1);
    std::size_t longueur = 0;
    const char* mot = luaL_checklstring(L, 2, &longueur);
    verifier_options(L, 3, {"taille", "ordre", "casse"});
    Options_mot o;
    o.taille = option_entier(L, 3, "taille", 1);
    o.petit_boutiste = option_ordre(L, 3, false);
    if (option(L, 3, "casse")) {
        o.casse = lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    return guard(L, [&] {
        vider_fichiers();
        Rapport rapport(console());
        pousser_trouvailles(L, recherche(rom, std::string_view(mot, longueur), o, rapport), genre, o);
        retenir_echec(rapport);
        return 1;
    });
}

int l_chercher_relatif(lua_State* L) { return l_chercher_mot<chercher_relatif>(L, "relatif"); }
int l_chercher_motif(lua_State* L) { return l_chercher_mot<chercher_motif>(L, "motif"); }

// A non-negative integer at index i of the table at n, or a script error naming it.
// Element i of the table at n, pushed; a table in its place (a finding of
// a search) stands for its field offset.
void element(lua_State* L, int n, int i)
{
    lua_rawgeti(L, n, i);
    if (!lua_istable(L, -1)) return;
    lua_pushstring(L, "offset");
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// With `trouvailles`, a finding of a search stands for its offset.
std::int32_t element_offset(lua_State* L, int n, int i, const char* nom, bool trouvailles = false)
{
    if (trouvailles) element(L, n, i);
    else lua_rawgeti(L, n, i);
    if (lua_type(L, -1) != LUA_TNUMBER)
        luaL_error(L, trouvailles ? "%s[%d] doit être un offset ou une trouvaille d'une recherche" : "%s[%d] doit être un nombre",
                   nom, i);
    const std::int32_t v = vers_entier(lua_tonumber(L, -1));
    lua_pop(L, 1);
    if (v < 0) luaL_error(L, "%s[%d] n'est pas un offset de la rom (%d)", nom, i, v);
    return v;
}

// rom, cibles (offsets, or findings of a search), taille, formule
// [, options {ordre, suite, zone = {debut, fin}}]
int l_chercher_pointeurs(lua_State* L)
{
    const char* rom = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    const int nombre = static_cast<int>(lua_objlen(L, 2));
    for (int i = 1; i <= nombre; ++i) element_offset(L, 2, i, "cibles", true);
    const std::int32_t taille = arg_entier(L, 3);
    std::size_t longueur = 0;
    const char* formule = luaL_checklstring(L, 4, &longueur);
    verifier_options(L, 5, {"ordre", "suite", "zone"});
    Options_pointeurs o;
    o.petit_boutiste = option_ordre(L, 5, true);
    const std::int32_t suite = option_entier(L, 5, "suite", 4);
    if (suite < 1) luaL_error(L, "L'option suite doit valoir au moins 1 (%d)", suite);
    o.suite = static_cast<std::uint32_t>(suite);
    if (option(L, 5, "zone")) {
        if (!lua_istable(L, -1)) luaL_error(L, "L'option zone doit être une table {debut, fin}");
        const int zone = lua_gettop(L);
        o.zone_debut = static_cast<std::uint32_t>(element_offset(L, zone, 1, "zone"));
        o.zone_fin = static_cast<std::uint32_t>(element_offset(L, zone, 2, "zone"));
        lua_pop(L, 1);
    }
    return guard(L, [&] {
        std::vector<std::uint32_t> cibles;
        cibles.reserve(static_cast<std::size_t>(nombre));
        for (int i = 1; i <= nombre; ++i) {
            element(L, 2, i);
            cibles.push_back(static_cast<std::uint32_t>(vers_entier(lua_tonumber(L, -1))));
            lua_pop(L, 1);
        }
        vider_fichiers();
        Rapport rapport(console());
        const Pointeurs_trouves r =
            chercher_pointeurs(rom, cibles, taille, std::string_view(formule, longueur), o, rapport);
        retenir_echec(rapport);
        lua_createtable(L, 0, 2);
        lua_createtable(L, static_cast<int>(r.places.size()), 0);
        for (std::size_t i = 0; i < r.places.size(); ++i) {
            lua_createtable(L, 0, 2);
            pousser_champ(L, "offset", r.places[i].offset);
            pousser_champ(L, "cible", r.places[i].cible);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        lua_setfield(L, -2, "places");
        lua_createtable(L, static_cast<int>(r.suites.size()), 0);
        for (std::size_t i = 0; i < r.suites.size(); ++i) {
            const Suite_pointeurs& s = r.suites[i];
            lua_createtable(L, 0, 3);
            pousser_champ(L, "offset", s.offset);
            pousser_champ(L, "nombre", static_cast<lua_Number>(s.cibles.size()));
            lua_createtable(L, static_cast<int>(s.cibles.size()), 0);
            for (std::size_t k = 0; k < s.cibles.size(); ++k) {
                lua_pushnumber(L, s.cibles[k]);
                lua_rawseti(L, -2, static_cast<int>(k + 1));
            }
            lua_setfield(L, -2, "cibles");
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        lua_setfield(L, -2, "suites");
        return 1;
    });
}

const luaL_Reg module_ext_ins[] = {
    {"extraire", l_ext_ins_extraire}, {"inserer", l_ext_ins_inserer}, {nullptr, nullptr}};

}  // namespace

void enregistrer_text(lua_State* L)
{
    luaL_register(L, "Ext_ins", module_ext_ins);
    lua_pop(L, 1);
    lua_register(L, "extraire_fixe", l_extraire_fixe);
    lua_register(L, "inserer_fixe", l_inserer_fixe);
    lua_register(L, "supprimer_mots", l_supprimer_mots);
}

void enregistrer_text_ajouts(lua_State* L)
{
    enregistrer_classe(L, "Espace_libre", espace_libre_mt, methodes_espace_libre, constructeurs_espace_libre);
    lua_register(L, "chercher_relatif", l_chercher_relatif);
    lua_register(L, "chercher_motif", l_chercher_motif);
    lua_register(L, "chercher_pointeurs", l_chercher_pointeurs);
}
