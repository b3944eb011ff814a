// tavrel: a Lua 5.1 host with a library for ROM text work.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/interpreter.hpp"
#include "host/library.hpp"

namespace {

void usage(const char* programme)
{
    std::printf(
        "Utilisation :\n  %s [option]\n\nOptions :\n  -h : affiche ce message\n  -i : mode interactif\n"
        "  -e [lua_script] : execute le fichier [lua_script]\n",
        programme);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* programme = argc > 0 ? argv[0] : "tavrel";
    lua_State* L = luaL_newstate();
    std::fputs("Tavrel version 1.2 beta - par l'équipe Tavrel\n", stdout);
    if (!L) {
        std::fputs("Mémoire insuffisante\n", stdout);
        return 0;
    }
    luaL_openlibs(L);
    register_library(L);

    const int n = argc - 1;
    if (n != 1 && n != 2) {
        usage(programme);
        // No script has run, so no handle exists: closing the state here
        // changes nothing but leaves no memory behind.
        lua_close(L);
        return 0;
    }

    executer_fichier(L, "tavrel.lua");

    const char* option = argv[1];
    if (n == 1 && std::strcmp(option, "-h") == 0)
        usage(programme);
    else if (n == 1 && std::strcmp(option, "-i") == 0)
        boucle_interactive(L);
    else if (n == 2 && std::strcmp(option, "-e") == 0)
        executer_fichier(L, argv[2]);
    else
        usage(programme);

    lua_close(L);
    std::fflush(stdout);
    return 0;
}
