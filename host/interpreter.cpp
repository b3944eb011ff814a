#include "host/interpreter.hpp"

#include <cstdio>
#include <string>

namespace {

// Prints the error value on top of the stack as one line, and pops it.
void afficher_erreur(lua_State* L)
{
    if (lua_isstring(L, -1)) {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        std::fwrite(s, 1, n, stdout);
        std::fputc('\n', stdout);
    } else {
        std::printf("(error object is a %s value)\n", luaL_typename(L, -1));
    }
    lua_pop(L, 1);
}

void appeler(lua_State* L, int chargement)
{
    if (chargement != 0) {
        afficher_erreur(L);
        return;
    }
    if (lua_pcall(L, 0, 0, 0) != 0) afficher_erreur(L);
}

// One line of standard input, without its line feed; lines of any length.
// False at end of input with nothing read.
bool lire_ligne(std::string& ligne)
{
    ligne.clear();
    int c;
    bool lu = false;
    while ((c = std::getc(stdin)) != EOF) {
        lu = true;
        if (c == '\n') return true;
        ligne.push_back(static_cast<char>(c));
    }
    return lu;
}

void invite(const char* texte)
{
    std::fputs(texte, stdout);
    std::fflush(stdout);
}

}  // namespace

void executer_fichier(lua_State* L, const char* chemin)
{
    appeler(L, luaL_loadfile(L, chemin));
}

void boucle_interactive(lua_State* L)
{
    std::string ligne;
    std::string morceau;
    for (;;) {
        morceau.clear();
        invite("> ");
        if (!lire_ligne(ligne)) return;
        bool fin = false;
        // A line ending in a backslash goes on on the next line.
        while (!ligne.empty() && ligne.back() == '\\') {
            ligne.back() = '\n';
            morceau += ligne;
            invite(">> ");
            if (!lire_ligne(ligne)) {
                ligne.clear();
                fin = true;
                break;
            }
        }
        morceau += ligne;
        if (morceau == "exit()") return;
        appeler(L, luaL_loadbuffer(L, morceau.data(), morceau.size(), "in"));
        if (fin) return;
    }
}
