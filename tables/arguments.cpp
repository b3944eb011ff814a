// The arguments that the script face of the tables reads in several of its
// functions: pointer sizes and positions, codes and bytes, the findings of
// a search. Each raises the script error that names what is wrong.
#include "tables/arguments.hpp"

#include <cctype>
#include <cstring>
#include <string>

#include "bind/bind.hpp"

namespace {

// Field nom of the table at n, pushed, read without metamethods: what is
// checked is what is then read.
void champ(lua_State* L, int n, const char* nom)
{
    lua_pushstring(L, nom);
    lua_rawget(L, n);
}

}  // namespace

int verifier_taille(lua_State* L, std::int32_t taille)
{
    if (!taille_valide(taille)) return luaL_error(L, "Taille de pointeur invalide (%d)", taille);
    return 0;
}

// Position n of the table, checked.
std::size_t arg_position(lua_State* L, int n, const Table_pointeurs& t)
{
    const std::int32_t i = arg_entier(L, n);
    if (i < 0 || static_cast<std::size_t>(i) >= t.nb_pt()) luaL_error(L, "Index invalide (%d)", i);
    return static_cast<std::size_t>(i);
}

// The optional first and last positions from argument n on (-1 when absent).
void arg_plage(lua_State* L, int n, std::int32_t& premier, std::int32_t& dernier)
{
    const int top = lua_gettop(L);
    premier = top >= n ? arg_entier(L, n) : -1;
    dernier = top >= n + 1 ? arg_entier(L, n + 1) : -1;
}


// A code given by a script: hexadecimal digits, either case (odd counts as
// in a table file: the first digit alone is the first byte).
std::string_view arg_code(lua_State* L, int n)
{
    std::size_t longueur = 0;
    const char* c = luaL_checklstring(L, n, &longueur);
    bool correct = longueur > 0;
    for (std::size_t i = 0; i < longueur && correct; ++i)
        correct = std::isxdigit(static_cast<unsigned char>(c[i])) != 0;
    if (!correct) luaL_error(L, "Code hexadécimal incorrect (\"%s\")", c);
    return std::string_view(c, longueur);
}


// The first code of a dictionary: one to four bytes.
std::string_view arg_premier_code(lua_State* L, int n)
{
    const std::string_view c = arg_code(L, n);
    if (c.size() > 8) luaL_error(L, "Code hexadécimal incorrect (\"%s\") : 4 octets au plus", lua_tostring(L, n));
    return c;
}

std::int32_t arg_positif(lua_State* L, int n, const char* message)
{
    const std::int32_t v = arg_entier(L, n);
    if (v < 0) luaL_error(L, message, v);
    return v;
}

// A byte given by a script: 0 to 255.
int arg_octet(lua_State* L, int n, const char* nom)
{
    const std::int32_t v = arg_entier(L, n);
    if (v < 0 || v > 255) luaL_error(L, "%s doit être un octet (0 à 255) et non %d", nom, v);
    return v;
}


// The finding of a search at n ({genre, codes, taille, ordre}), checked
// whole before anything is made.
void verifier_trouvaille(lua_State* L, int n)
{
    luaL_checktype(L, n, LUA_TTABLE);
    champ(L, n, "genre");
    const char* genre = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    if (std::strcmp(genre, "relatif") != 0 && std::strcmp(genre, "motif") != 0)
        luaL_error(L, "Le résultat doit avoir un genre \"relatif\" ou \"motif\"");
    lua_pop(L, 1);
    champ(L, n, "taille");
    if (!lua_isnil(L, -1) && lua_type(L, -1) != LUA_TNUMBER) luaL_error(L, "La taille du résultat doit être un nombre");
    lua_pop(L, 1);
    champ(L, n, "ordre");
    const char* ordre = lua_isnil(L, -1) ? "be" : lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    if (std::strcmp(ordre, "be") != 0 && std::strcmp(ordre, "le") != 0)
        luaL_error(L, "L'ordre du résultat doit être \"be\" ou \"le\"");
    lua_pop(L, 1);
    champ(L, n, "codes");
    if (!lua_istable(L, -1)) luaL_error(L, "Le résultat n'a pas de table codes");
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_type(L, -2) != LUA_TSTRING) luaL_error(L, "Les clés de codes doivent être des lettres");
        if (lua_type(L, -1) != LUA_TNUMBER || lua_tonumber(L, -1) < 0)
            luaL_error(L, "Le code de %s doit être un nombre positif", lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// The finding at n, checked before by verifier_trouvaille.
Codes_trouves lire_trouvaille(lua_State* L, int n)
{
    Codes_trouves t;
    champ(L, n, "genre");
    t.relatif = std::strcmp(lua_tostring(L, -1), "relatif") == 0;
    champ(L, n, "ordre");
    t.petit_boutiste = lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), "le") == 0;
    champ(L, n, "taille");
    const bool taille_donnee = !lua_isnil(L, -1);
    t.taille = taille_donnee ? vers_entier(lua_tonumber(L, -1)) : 1;
    lua_pop(L, 3);
    champ(L, n, "codes");
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        std::size_t longueur = 0;
        const char* lettre = lua_tolstring(L, -2, &longueur);
        const std::uint32_t code = static_cast<std::uint32_t>(vers_entier(lua_tonumber(L, -1)));
        t.codes.push_back({std::string(lettre, longueur), code});
        // Without a size, codes of more than one byte are of two.
        if (!taille_donnee && code > 0xFF) t.taille = 2;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return t;
}
