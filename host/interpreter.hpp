#pragma once
#include <lua.hpp>

// Loads and runs a script file with the given arguments (the chunk's ...);
// an error is printed as one line. False when it could not be loaded or
// raised an error.
bool executer_fichier(lua_State* L, const char* chemin, int nargs = 0, char** args = nullptr);

// Reads chunks from standard input until the chunk "exit()" or the end of
// input. At a terminal the lines are edited and kept in a history, and
// Ctrl-C stops the running chunk or drops the one being typed.
void boucle_interactive(lua_State* L);
