// Loads character tables of 12,500 to 800,000 lines (one-byte codes, two-byte
// codes for a large character set, three-byte codes for words, a few control
// codes with parameters) and compares each load with a plain Lua loop that
// reads the same file with io.lines into two Lua tables (code to text, text
// to code). Prints the time per line, the ratio to the Lua loop, and the heap
// the loaded table holds beyond the file's size, per line.
#include <malloc.h>
#include <unistd.h>

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/mesure.hpp"
#include "data/output.hpp"
#include "tables/table_ext_ins.hpp"

namespace {

std::atomic<long long> tas{0};

}  // namespace

// Every C++ allocation counted at its usable size: what the table holds.
// The pair below allocates with malloc and frees with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    tas += static_cast<long long>(malloc_usable_size(p));
    return p;
}
void operator delete(void* p) noexcept
{
    if (!p) return;
    tas -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using bench::meilleur;

void utf8(std::string& s, unsigned cp)
{
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
}

// A table of `lignes` lines, every code and every text distinct.
std::string generer(unsigned lignes)
{
    std::string t;
    char cle[32];
    unsigned n = 0;
    for (unsigned b = 0x20; b < 0x7F && n < lignes; ++b, ++n) {
        std::snprintf(cle, sizeof cle, "%02X=", b);
        t += cle;
        t += static_cast<char>(b);
        t += '\n';
    }
    for (unsigned c = 0; c < 8; ++c, ++n) {
        std::snprintf(cle, sizeof cle, "$%02X=<c%u>,%u\n", 0xF0 + c, c, c % 3);
        t += cle;
    }
    for (unsigned k = 0; k < 20000 && n < lignes; ++k, ++n) {
        std::snprintf(cle, sizeof cle, "%04X=", 0x8140 + k);
        t += cle;
        utf8(t, 0x4E00 + k);
        t += '\n';
    }
    // Words of two to five characters of the large set, each its own.
    for (unsigned k = 0; n < lignes; ++k, ++n) {
        std::snprintf(cle, sizeof cle, "%06X=", 0x100000 + k);
        t += cle;
        unsigned v = k;
        const unsigned longueur = 2 + k % 4;
        for (unsigned i = 0; i < longueur; ++i) {
            utf8(t, 0x4E00 + v % 20000);
            v = v / 20000 + i * 7919 + k;
        }
        t += '\n';
    }
    return t;
}

const char* const boucle_lua =
    "local chemin = ...\n"
    "local codes, textes = {}, {}\n"
    "for ligne in io.lines(chemin) do\n"
    "  local egal = string.find(ligne, '=', 1, true)\n"
    "  if egal then\n"
    "    local code, texte = string.sub(ligne, 1, egal - 1), string.sub(ligne, egal + 1)\n"
    "    codes[code] = texte\n"
    "    textes[texte] = code\n"
    "  end\n"
    "end\n";

double lua(const char* chemin)
{
    return meilleur(3, [&] {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        if (luaL_loadstring(L, boucle_lua) != 0) std::abort();
        lua_pushstring(L, chemin);
        if (lua_pcall(L, 1, 0, 0) != 0) std::abort();
        lua_close(L);
    });
}

}  // namespace

int main()
{
    std::printf("lines      bytes   load (us/line)  Lua loop (us/line)  ratio (goal <= 1.2)  held beyond the file (bytes/line, goal <= 300)\n");
    for (unsigned lignes = 12500; lignes <= 800000; lignes *= 4) {
        const std::string contenu = generer(lignes);
        char chemin[] = "/tmp/chargement_benchXXXXXX";
        const int fd = mkstemp(chemin);
        if (fd < 0) return 1;
        if (write(fd, contenu.data(), contenu.size()) != static_cast<ssize_t>(contenu.size())) return 1;
        close(fd);

        Output_buffer messages;
        const double t = meilleur(3, [&] {
            Table_ext_ins table;
            table.ouvrir(chemin, 0, messages);
        });
        const double r = lua(chemin);
        const long long avant = tas;
        long long tenu = 0;
        {
            auto* table = new Table_ext_ins;
            table->ouvrir(chemin, 0, messages);
            tenu = tas - avant;
            delete table;
        }
        std::remove(chemin);
        if (messages.size() != 0) std::printf("(the loader printed %d bytes of notices)\n", messages.size());
        std::printf("%7u %9zu   %8.3f        %8.3f            %6.2f               %8.1f\n", lignes, contenu.size(),
                    t / lignes * 1e6, r / lignes * 1e6, t / r,
                    static_cast<double>(tenu - static_cast<long long>(contenu.size())) / lignes);
    }
    return 0;
}
