#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bind/bind.hpp"
#include "data/error.hpp"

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
