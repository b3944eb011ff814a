#pragma once
#include <lua.hpp>

// Loads and runs a script file; an error is printed as one line.
void executer_fichier(lua_State* L, const char* chemin);

// Reads chunks from standard input until the chunk "exit()" or the end of input.
void boucle_interactive(lua_State* L);
