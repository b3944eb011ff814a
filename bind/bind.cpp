#include "bind/bind.hpp"

#include <cmath>
#include <cstring>
#include <deque>
#include <stdexcept>

std::int32_t vers_entier(double d)
{
    if (!std::isfinite(d)) return 0;
    double m = std::fmod(std::nearbyint(d), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}

std::int32_t tronquer(double d)
{
    if (!std::isfinite(d)) return 0;
    double m = std::fmod(std::trunc(d), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}

std::int32_t arg_entier(lua_State* L, int n)
{
    // luaL_checknumber raises the very error luaL_checkinteger would.
    return vers_entier(luaL_checknumber(L, n));
}

namespace {

// Key of a view's owner in the view's environment table; no script can make it.
char cle_proprietaire;

// True for a view whose owner's object was destroyed (an explicit __gc, or a
// collection the view outlived through a weak table).
bool proprietaire_perdu(lua_State* L, int n)
{
    lua_getfenv(L, n);
    lua_pushlightuserdata(L, &cle_proprietaire);
    lua_rawget(L, -2);
    const bool perdu = lua_type(L, -1) == LUA_TUSERDATA && !*static_cast<void**>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return perdu;
}

}  // namespace

void* arg_pointeur(lua_State* L, int n, const char* mt)
{
    void* p = *static_cast<void**>(luaL_checkudata(L, n, mt));
    if (p && proprietaire_perdu(L, n)) p = nullptr;
    if (!p) luaL_error(L, "Objet invalide (argument #%d)", n);
    return p;
}

void lier_vue(lua_State* L, int proprietaire)
{
    lua_createtable(L, 0, 1);
    lua_pushlightuserdata(L, &cle_proprietaire);
    lua_pushvalue(L, proprietaire);
    lua_rawset(L, -3);
    lua_setfenv(L, -2);
}

void** nouvelle_poignee(lua_State* L, const char* mt)
{
    void** slot = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
    *slot = nullptr;
    luaL_getmetatable(L, mt);
    lua_setmetatable(L, -2);
    return slot;
}

void enregistrer_classe(lua_State* L, const char* nom, const char* mt, const luaL_Reg* methodes,
                        const luaL_Reg* constructeurs)
{
    luaL_newmetatable(L, mt);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    luaL_register(L, nullptr, methodes);
    lua_pop(L, 1);
    luaL_register(L, nom, constructeurs);
    lua_pop(L, 1);
}

void executer_morceau(lua_State* L, const char* texte, const char* nom,
                      std::initializer_list<lua_CFunction> arguments)
{
    int code = luaL_loadbuffer(L, texte, std::strlen(texte), nom);
    if (code == 0) {
        for (lua_CFunction f : arguments) lua_pushcfunction(L, f);
        code = lua_pcall(L, static_cast<int>(arguments.size()), 0, 0);
    }
    if (code == 0) return;
    std::string message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    if (lua_isstring(L, -1)) {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        message.assign(s, n);
    }
    lua_pop(L, 1);
    throw std::runtime_error(message);
}

namespace {
void (*avant)() = nullptr;
}

void definir_avant_outil(void (*f)()) { avant = f; }

void avant_outil()
{
    if (avant) avant();
}

namespace bind_detail {

namespace {

// One text per push in progress: making the string may run a finalizer
// whose own failing call sets its text while this one is still to be read.
// A deque never moves the texts it holds.
std::deque<std::string>& textes()
{
    static std::deque<std::string> d;
    return d;
}
std::size_t profondeur = 0;

}  // namespace

std::string& message()
{
    auto& d = textes();
    while (d.size() <= profondeur) d.emplace_back();
    return d[profondeur];
}

void pousser_message(lua_State* L)
{
    const std::size_t niveau = profondeur;
    const std::string& texte = message();
    ++profondeur;
    lua_pushlstring(L, texte.data(), texte.size());
    // Not reached when a finalizer's error leaves the push: the next text
    // then takes the next place, which is as good.
    profondeur = niveau;
}

}  // namespace bind_detail
