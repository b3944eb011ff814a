// tavrel: a Lua 5.1 host with a library for ROM text work.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "data/echec.hpp"
#include "host/interpreter.hpp"
#include "host/script.hpp"

namespace {

void usage(const char* programme)
{
    std::printf(
        "Utilisation :\n  %s [option]\n\nOptions :\n  -h : affiche ce message\n  -i : mode interactif\n"
        "  -e [lua_script] : execute le fichier [lua_script]\n",
        programme);
}

// arg[0] the script, arg[1..] its arguments, arg[-1] "-e", arg[-2] the program.
void definir_arguments(lua_State* L, int argc, char** argv)
{
    lua_createtable(L, argc - 3, 3);
    for (int i = 0; i < argc; ++i) {
        lua_pushstring(L, argv[i]);
        lua_rawseti(L, -2, i - 2);
    }
    lua_setglobal(L, "arg");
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
    try {
        enregistrer_bibliotheque(L);
    } catch (const std::exception& e) {
        // A library that could not be set up whole runs no script.
        std::printf("%s\n", e.what());
        lua_close(L);
        return 1;
    }

    const int n = argc - 1;
    const bool script = n >= 2 && std::strcmp(argv[1], "-e") == 0;
    if (n < 1 || (n > 2 && !script)) {
        usage(programme);
        // No script has run, so no handle exists: closing the state here
        // changes nothing but leaves no memory behind.
        lua_close(L);
        return 0;
    }
    // The script's arguments as the stock interpreter passes them, set
    // before the startup script so that it sees them too.
    if (script) definir_arguments(L, argc, argv);

    executer_fichier(L, "tavrel.lua");

    int statut = 0;
    const char* option = argv[1];
    if (script) {
        if (!executer_fichier(L, argv[2], argc - 3, argv + 3)) statut = 1;
    } else if (n == 1 && std::strcmp(option, "-h") == 0) {
        usage(programme);
    } else if (n == 1 && std::strcmp(option, "-i") == 0) {
        boucle_interactive(L);
    } else {
        usage(programme);
    }

    lua_close(L);
    // A tool of the library that stopped on a failure fails the batch too,
    // and so does a file whose last bytes its collector could not write.
    if (script && echec_signale()) statut = 1;
    std::fflush(stdout);
    return statut;
}
