#include "host/interpreter.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <editline/readline.h>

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

bool appeler(lua_State* L, int chargement, int nargs = 0)
{
    if (chargement != 0) {
        lua_pop(L, nargs);
        afficher_erreur(L);
        return false;
    }
    if (lua_pcall(L, nargs, 0, 0) != 0) {
        afficher_erreur(L);
        return false;
    }
    return true;
}

// Ctrl-C: while a chunk runs, a hook stops it at its next instruction (the
// way the stock interpreter does it: setting a hook is all a handler may do
// to a running state); at the prompt, the chunk being typed is dropped.
lua_State* etat = nullptr;
volatile std::sig_atomic_t en_cours = 0;
volatile std::sig_atomic_t interruption = 0;

void arreter(lua_State* L, lua_Debug*)
{
    lua_sethook(L, nullptr, 0, 0);
    lua_pushliteral(L, "interrompu !");
    lua_error(L);
}

extern "C" void sur_interruption(int)
{
    interruption = 1;
    if (en_cours && etat) lua_sethook(etat, arreter, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
}

void installer_interruption(lua_State* L)
{
    etat = L;
    struct sigaction sa = {};
    sa.sa_handler = sur_interruption;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a read at the prompt comes back
    sigaction(SIGINT, &sa, nullptr);
}

void executer_morceau(lua_State* L, const std::string& morceau)
{
    const int chargement = luaL_loadbuffer(L, morceau.data(), morceau.size(), "in");
    interruption = 0;
    en_cours = 1;
    appeler(L, chargement);
    en_cours = 0;
    lua_sethook(L, nullptr, 0, 0);
    interruption = 0;
    std::fflush(stdout);
}

// Where lines come from: plain reads of standard input, or the line editor
// at a terminal.
class Lecteur {
public:
    virtual ~Lecteur() = default;
    // One line without its line feed, the prompt shown first; false at end
    // of input with nothing read, or when Ctrl-C dropped the line.
    virtual bool lire(const char* invite, std::string& ligne) = 0;
};

class Lecteur_flux : public Lecteur {
public:
    // Lines of any length; the prompt is printed and flushed first.
    bool lire(const char* invite, std::string& ligne) override
    {
        std::fputs(invite, stdout);
        std::fflush(stdout);
        ligne.clear();
        int c;
        bool lu = false;
        while ((c = std::getc(stdin)) != EOF) {
            lu = true;
            if (c == '\n') return true;
            ligne.push_back(static_cast<char>(c));
        }
        if (interruption) {
            // Ctrl-C drops the line, also one half read.
            std::clearerr(stdin);
            return false;
        }
        return lu;
    }
};

// The editor reads its characters through this: a Ctrl-C ends the line at
// once, and the loop then drops it.
extern "C" int lire_caractere(FILE*)
{
    for (;;) {
        unsigned char c;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) {
            if (interruption) return '\n';
            continue;
        }
        return EOF;
    }
}

class Lecteur_terminal : public Lecteur {
public:
    Lecteur_terminal()
    {
        rl_catch_signals = 0;
        rl_getc_function = lire_caractere;
        using_history();
        if (const char* home = std::getenv("HOME")) {
            if (*home) {
                historique_ = std::string(home) + "/.tavrel_history";
                read_history(historique_.c_str());
            }
        }
    }
    ~Lecteur_terminal() override
    {
        // No history, without a word, when the file cannot be written.
        if (!historique_.empty()) write_history(historique_.c_str());
    }

    bool lire(const char* invite, std::string& ligne) override
    {
        interruption = 0;
        char* l = readline(invite);
        if (interruption) {
            std::free(l);
            return false;
        }
        if (!l) {
            fin_ = true;
            return false;
        }
        ligne = l;
        if (*l) add_history(l);
        std::free(l);
        return true;
    }
    bool fin() const { return fin_; }

private:
    std::string historique_;
    bool fin_ = false;
};

}  // namespace

bool executer_fichier(lua_State* L, const char* chemin, int nargs, char** args)
{
    const int chargement = luaL_loadfile(L, chemin);
    for (int i = 0; i < nargs; ++i) lua_pushstring(L, args[i]);
    return appeler(L, chargement, nargs);
}

namespace {

enum class Lu { morceau, abandon, fin };

// One chunk: a line, and the lines after each one that ends in a backslash
// (which becomes a line feed). Ctrl-C drops the whole chunk, continuation
// lines included; the end of input on a continuation line ends the chunk,
// and `dernier` says that nothing follows it.
Lu lire_morceau(Lecteur& lecteur, std::string& morceau, bool& dernier)
{
    morceau.clear();
    dernier = false;
    std::string ligne;
    bool suite = false;
    for (;;) {
        if (!lecteur.lire(suite ? ">> " : "> ", ligne)) {
            if (interruption) return Lu::abandon;
            if (!suite) return Lu::fin;
            dernier = true;
            return Lu::morceau;
        }
        if (ligne.empty() || ligne.back() != '\\') {
            morceau += ligne;
            return Lu::morceau;
        }
        ligne.back() = '\n';
        morceau += ligne;
        suite = true;
    }
}

}  // namespace

void boucle_interactive(lua_State* L)
{
    installer_interruption(L);
    Lecteur_flux flux;
    std::optional<Lecteur_terminal> editeur;
    if (isatty(STDIN_FILENO)) editeur.emplace();
    Lecteur& lecteur = editeur ? static_cast<Lecteur&>(*editeur) : flux;
    std::string morceau;
    for (;;) {
        bool dernier = false;
        const Lu lu = lire_morceau(lecteur, morceau, dernier);
        if (lu == Lu::fin) break;
        if (lu == Lu::abandon) {
            interruption = 0;
            std::fputc('\n', stdout);
            continue;
        }
        if (morceau == "exit()") break;
        executer_morceau(L, morceau);
        if (dernier) break;
    }
    // At the end of input on a terminal, the shell's prompt starts on a line of its own.
    if (editeur && editeur->fin()) std::fputc('\n', stdout);
    editeur.reset();
    std::signal(SIGINT, SIG_DFL);
}
