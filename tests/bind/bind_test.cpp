#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "bind/bind.hpp"
#include "data/error.hpp"
#include "tests/support.hpp"

TEST(Bind, IntegersRoundHalfToEvenModulo32Bits)
{
    struct Cas {
        double entree;
        std::int32_t attendu;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Cas cas[] = {
        {65.7, 66},        {65.2, 65},          {2.5, 2},
        {3.5, 4},          {-2.5, -2},          {-3.5, -4},
        {-0.4, 0},         {-1, -1},            {255, 255},
        {4294967296.0, 0}, {4294967297.0, 1},   {2147483648.0, -2147483647 - 1},
        {-2147483649.0, 2147483647},            {1e300, 0},
        {inf, 0},          {-inf, 0},           {std::nan(""), 0},
        {8589934593.5, 2},  // 2^33 + 1.5 rounds to 2^33 + 2
    };
    for (const Cas& c : cas) EXPECT_EQ(vers_entier(c.entree), c.attendu) << c.entree;
}

TEST(Bind, TruncationTowardZero)
{
    EXPECT_EQ(tronquer(2.9), 2);
    EXPECT_EQ(tronquer(-2.9), -2);
    EXPECT_EQ(tronquer(321.5), 321);
    EXPECT_EQ(tronquer(4294967296.0 + 65), 65);
    EXPECT_EQ(tronquer(std::nan("")), 0);
}

// A native exception thrown inside guard reaches the script as an error with
// its text verbatim, percent signs included.
TEST(Bind, GuardTurnsExceptionsIntoScriptErrors)
{
    lua_State* L = luaL_newstate();
    lua_pushcfunction(L, [](lua_State* L) {
        return guard(L, [&]() -> int { throw fopen_error("100% \"x\""); });
    });
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "100% \"x\"");
    lua_pop(L, 1);

    lua_pushcfunction(L, [](lua_State* L) {
        return guard(L, [&] {
            lua_pushnumber(L, 7);
            return 1;
        });
    });
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 7);
    lua_close(L);
}

// A chunk run at start-up gets its functions as its arguments; one that does
// not load, or that raises an error, throws its message.
TEST(Bind, ChunkGetsItsFunctionsAndThrowsItsErrors)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const lua_CFunction sept = [](lua_State* L) {
        lua_pushnumber(L, 7);
        return 1;
    };
    const lua_CFunction rien = [](lua_State*) { return 0; };
    executer_morceau(L, "local f, g = ... x = f() y = g()", "=[essai]", {sept, rien});
    lua_getglobal(L, "x");
    EXPECT_EQ(lua_tonumber(L, -1), 7);
    lua_getglobal(L, "y");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 2);
    const int pile = lua_gettop(L);

    EXPECT_EQ(texte_exception<std::runtime_error>([&] { executer_morceau(L, "x = = 1", "=[essai]", {}); }),
              "[essai]:1: unexpected symbol near '='");
    EXPECT_EQ(texte_exception<std::runtime_error>([&] { executer_morceau(L, "\nerror('100% non')", "=[essai]", {}); }),
              "[essai]:2: 100% non");
    EXPECT_EQ(texte_exception<std::runtime_error>([&] { executer_morceau(L, "error({})", "=[essai]", {}); }),
              "(error object is a table value)");
    EXPECT_EQ(lua_gettop(L), pile);
    lua_close(L);
}

// The step a tool takes before its work runs first, inside the guard: its
// failure is the tool's error, and the work does not run.
TEST(Bind, ToolsRunTheirFirstStepFirst)
{
    static std::string trace;
    trace.clear();
    lua_State* L = luaL_newstate();
    const lua_CFunction outil = [](lua_State* L) {
        return guard_outil(L, [] {
            trace += "outil ";
            return 0;
        });
    };
    lua_pushcfunction(L, outil);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_EQ(trace, "outil ");

    definir_avant_outil([] { trace += "avant "; });
    lua_pushcfunction(L, outil);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_EQ(trace, "outil avant outil ");

    definir_avant_outil([] { throw fwrite_error("disque plein"); });
    lua_pushcfunction(L, outil);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "disque plein");
    EXPECT_EQ(trace, "outil avant outil ");
    definir_avant_outil(nullptr);
    lua_close(L);
}

// A handle that owns its object outright deletes it when collected, once:
// collected again, it holds nothing.
TEST(Bind, OwnedObjectIsDeletedOnce)
{
    static int detruits = 0;
    struct Objet {
        ~Objet() { ++detruits; }
    };
    lua_State* L = luaL_newstate();
    luaL_newmetatable(L, "Objet.mt");
    lua_pop(L, 1);
    void** slot = nouvelle_poignee(L, "Objet.mt");
    *slot = new Objet;
    lua_pushcfunction(L, [](lua_State* L) { return detruire_objet<Objet>(L, "Objet.mt"); });
    lua_pushvalue(L, -2);
    ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0);
    EXPECT_EQ(detruits, 1);
    EXPECT_EQ(*slot, nullptr);
    lua_pushcfunction(L, [](lua_State* L) { return detruire_objet<Objet>(L, "Objet.mt"); });
    lua_pushvalue(L, -2);
    ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0);
    EXPECT_EQ(detruits, 1);
    lua_close(L);
}
