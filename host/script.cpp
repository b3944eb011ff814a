// Script face of the host: the six bit operations, on 32-bit two's
// complement values, and the registration of the whole script library.
#include "host/script.hpp"

#include <cstdint>

#include "bind/bind.hpp"
#include "data/script.hpp"
#include "format/script.hpp"
#include "tables/script.hpp"
#include "text/script.hpp"

namespace {

int resultat(lua_State* L, std::uint32_t v)
{
    lua_pushnumber(L, static_cast<std::int32_t>(v));
    return 1;
}

std::uint32_t arg(lua_State* L, int n) { return static_cast<std::uint32_t>(arg_entier(L, n)); }

int l_shift_l(lua_State* L)
{
    const std::uint32_t a = arg(L, 1);
    return resultat(L, a << (arg(L, 2) & 31));
}

int l_shift_r(lua_State* L)
{
    const std::int32_t a = arg_entier(L, 1);
    const std::uint32_t n = arg(L, 2) & 31;
    // Arithmetic shift: the sign bit fills the vacated bits.
    const std::uint32_t u = static_cast<std::uint32_t>(a);
    const std::uint32_t signe = (a < 0 && n) ? ~(~0u >> n) : 0;
    return resultat(L, (u >> n) | signe);
}

int l_andB(lua_State* L) { const std::uint32_t a = arg(L, 1); return resultat(L, a & arg(L, 2)); }
int l_orB(lua_State* L) { const std::uint32_t a = arg(L, 1); return resultat(L, a | arg(L, 2)); }
int l_xorB(lua_State* L) { const std::uint32_t a = arg(L, 1); return resultat(L, a ^ arg(L, 2)); }
int l_notB(lua_State* L) { return resultat(L, ~arg(L, 1)); }

void enregistrer_bits(lua_State* L)
{
    const luaL_Reg fonctions[] = {{"shift_l", l_shift_l}, {"shift_r", l_shift_r}, {"andB", l_andB},
                                  {"orB", l_orB},         {"xorB", l_xorB},       {"notB", l_notB}};
    for (const auto& f : fonctions) lua_register(L, f.name, f.func);
}

}  // namespace

// Each subsystem sets only its own globals and metatables, so the order of
// these calls changes nothing a script can rely on.
void enregistrer_bibliotheque(lua_State* L)
{
    enregistrer_bits(L);
    enregistrer_data(L);
    enregistrer_tables(L);
    enregistrer_text(L);
    enregistrer_format(L);
    // The names added since, in a group of their own.
    enregistrer_text_ajouts(L);
    enregistrer_format_ajouts(L);
}
