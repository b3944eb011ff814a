// Script face of the binary data objects: Buffer, Fichier, Output.
#include "data/script.hpp"

#include <cstring>
#include <memory>
#include <string>

#include "bind/bind.hpp"
#include "bind/outil.hpp"
#include "data/buffer.hpp"
#include "data/echec.hpp"
#include "data/fichier.hpp"
#include "data/patchs.hpp"
#include "data/output.hpp"
#include "data/registre.hpp"

namespace {

Buffer* tobuffer(lua_State* L, int n) { return arg_objet<Buffer>(L, n, buffer_mt); }
Fichier* tofichier(lua_State* L, int n) { return arg_objet<Fichier>(L, n, fichier_mt); }
Output* tooutput(lua_State* L, int n) { return arg_objet<Output>(L, n, output_mt); }

// A file closed by the collector has no caller left to raise its write
// error at: the error is printed.
void fermer(Fichier* f)
{
    if (!f) return;
    try {
        f->close();
    } catch (const error& e) {
        signaler_echec(e);
    }
}

void fermer(Buffer*) {}
void fermer(Output* o) { fermer(dynamic_cast<Fichier*>(o)); }

// __gc of a handle whose ownership the registry decides: an owner recorded
// there closes and destroys its object; views and null handles are not
// recorded, so collecting them does nothing.
template <class T>
int detruire_si_proprietaire(lua_State* L, const char* mt, Genre genre)
{
    void** slot = static_cast<void**>(luaL_checkudata(L, 1, mt));
    if (*slot && registre.retirer(*slot, genre)) {
        fermer(static_cast<T*>(*slot));
        delete static_cast<T*>(*slot);
        *slot = nullptr;
    }
    return 0;
}

// `new` of a class whose handles the registry owns: a new empty object,
// recorded there as owned by the handle pushed.
template <class T>
int nouveau_proprietaire(lua_State* L, const char* mt, Genre genre)
{
    void** slot = nouvelle_poignee(L, mt);
    return guard(L, [&] {
        auto o = std::make_unique<T>();
        registre.ajouter(o.get(), genre);
        *slot = o.release();
        return 1;
    });
}

// ---- Buffer ----

int l_buffer_new(lua_State* L) { return nouveau_proprietaire<Buffer>(L, buffer_mt, genre_buffer); }

int l_buffer_gc(lua_State* L) { return detruire_si_proprietaire<Buffer>(L, buffer_mt, genre_buffer); }

int l_buffer_push(lua_State* L)
{
    Buffer* b = tobuffer(L, 1);
    if (lua_gettop(L) < 2) return luaL_error(L, "Argument manquant");
    if (lua_type(L, 2) == LUA_TSTRING && !lua_isnumber(L, 2)) {
        // Every byte, zero bytes included: binary data built in a script.
        std::size_t n = 0;
        const char* s = lua_tolstring(L, 2, &n);
        return guard(L, [&] {
            b->push(reinterpret_cast<const std::uint8_t*>(s), n);
            return 0;
        });
    }
    if (lua_isnumber(L, 2)) {
        const std::uint8_t v = static_cast<std::uint8_t>(vers_entier(lua_tonumber(L, 2)) & 0xFF);
        return guard(L, [&] { b->push(v); return 0; });
    }
    if (lua_isuserdata(L, 2)) {
        Buffer* autre = tobuffer(L, 2);
        return guard(L, [&] { b->push(*autre); return 0; });
    }
    return 0;
}

int l_buffer_clear(lua_State* L)
{
    tobuffer(L, 1)->clear();
    return 0;
}

int l_buffer_size(lua_State* L)
{
    lua_pushnumber(L, tobuffer(L, 1)->size());
    return 1;
}

int l_buffer_index(lua_State* L)
{
    Buffer* b = tobuffer(L, 1);
    const std::int32_t i = arg_entier(L, 2);
    if (i < 0 || i >= b->size()) return luaL_error(L, "Index invalide (%d)", i);
    if (lua_gettop(L) == 2) {
        lua_pushnumber(L, b->get(static_cast<std::size_t>(i)));
        return 1;
    }
    const std::int32_t v = arg_entier(L, 3);
    (*b)[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v & 0xFF);
    return 0;
}

// ---- Fichier ----

int l_fichier_new(lua_State* L) { return nouveau_proprietaire<Fichier>(L, fichier_mt, genre_fichier); }

int l_fichier_gc(lua_State* L) { return detruire_si_proprietaire<Fichier>(L, fichier_mt, genre_fichier); }

int l_fichier_open(lua_State* L)
{
    const char* chemin = nullptr;
    const char* mode = nullptr;
    Fichier* f = arg_objet_apres<Fichier>(L, 1, fichier_mt, [&] {
        chemin = luaL_checkstring(L, 2);
        mode = luaL_checkstring(L, 3);
    });
    return guard(L, [&] { f->open(chemin, mode); return 0; });
}

int l_fichier_close(lua_State* L)
{
    Fichier* f = tofichier(L, 1);
    return guard(L, [&] { f->close(); return 0; });
}

int l_fichier_put(lua_State* L)
{
    Fichier* f = tofichier(L, 1);
    const std::int32_t v = arg_entier(L, 2);
    return guard(L, [&] { f->put(v); return 0; });
}

int l_fichier_get(lua_State* L)
{
    Fichier* f = tofichier(L, 1);
    return guard(L, [&] { lua_pushnumber(L, f->get()); return 1; });
}

int l_fichier_seek(lua_State* L)
{
    Fichier* f = tofichier(L, 1);
    const std::int32_t offset = arg_entier(L, 2);
    const std::int32_t origine = arg_entier(L, 3);
    return guard(L, [&] { f->seek(offset, origine); return 0; });
}

int l_fichier_tell(lua_State* L)
{
    Fichier* f = tofichier(L, 1);
    return guard(L, [&] { lua_pushnumber(L, f->tell()); return 1; });
}

int l_fichier_read(lua_State* L)
{
    Fichier* f = tofichier(L, 1);
    Buffer* b = tobuffer(L, 2);
    const std::int32_t n = arg_entier(L, 3);
    return guard(L, [&] { f->read(*b, n); return 0; });
}

int l_fichier_write(lua_State* L)
{
    Fichier* f = tofichier(L, 1);
    Buffer* b = tobuffer(L, 2);
    const std::int32_t n = lua_gettop(L) > 2 ? arg_entier(L, 3) : -1;
    return guard(L, [&] { f->write(*b, n); return 0; });
}

int l_fichier_load_text(lua_State* L)
{
    Fichier* f = tofichier(L, 1);
    Buffer* b = tobuffer(L, 2);
    return guard(L, [&] { f->load_text(*b); return 0; });
}

// ---- Output ----

int l_output_new(lua_State* L)
{
    const int n = lua_gettop(L);
    enum { console, fichier, tampon } genre = console;
    const char* chemin = nullptr;
    const char* mode = nullptr;
    if (n > 0) {
        const char* type = luaL_checkstring(L, 1);
        if (std::strcmp(type, "Fichier") == 0) {
            genre = fichier;
            chemin = luaL_checkstring(L, 2);
            mode = luaL_checkstring(L, 3);
        } else if (std::strcmp(type, "Buffer") == 0) {
            genre = tampon;
        } else {
            return luaL_error(L, "Arg #1 : 'Fichier' or 'Buffer' expected");
        }
    }
    void** slot = nouvelle_poignee(L, output_mt);
    return guard(L, [&] {
        std::unique_ptr<Output> o;
        if (genre == fichier)
            o = std::make_unique<Output_fichier>(chemin, mode);
        else if (genre == tampon)
            o = std::make_unique<Output_buffer>();
        else
            o = std::make_unique<Output_std>();
        registre.ajouter(o.get(), genre_output);
        *slot = o.release();
        return 1;
    });
}

int l_output_gc(lua_State* L) { return detruire_si_proprietaire<Output>(L, output_mt, genre_output); }

int l_output_print(lua_State* L)
{
    if (lua_isnumber(L, 2)) {
        const std::int32_t v = tronquer(lua_tonumber(L, 2));
        bool octet = false;
        Output* o = arg_objet_apres<Output>(L, 1, output_mt, [&] {
            if (lua_gettop(L) < 3) return;
            const char* mode = luaL_checkstring(L, 3);
            if (std::strcmp(mode, "char") == 0)
                octet = true;
            else if (std::strcmp(mode, "int") != 0)
                luaL_error(L, "Arg #3 : 'char' or 'int' expected");
        });
        return guard(L, [&] {
            if (octet)
                *o << static_cast<char>(v & 0xFF);
            else
                *o << v;
            return 0;
        });
    }
    Output* o = tooutput(L, 1);
    if (lua_type(L, 2) == LUA_TSTRING) {
        // A buffer sink takes every byte; the console and a file stop at a zero byte.
        std::size_t n = 0;
        const char* s = lua_tolstring(L, 2, &n);
        return guard(L, [&] { *o << std::string(s, n); return 0; });
    }
    if (lua_isuserdata(L, 2)) {
        Buffer* b = tobuffer(L, 2);
        return guard(L, [&] { *o << *b; return 0; });
    }
    return 0;
}

// A view designates the Buffer or Fichier part of the sink, owns nothing,
// keeps the sink's handle alive, and holds nothing once the sink is destroyed.
template <class Type_sortie, class Partie>
int vue(lua_State* L, const char* mt, const char* refus)
{
    luaL_checkudata(L, 1, output_mt);
    Output* o = *static_cast<Output**>(lua_touserdata(L, 1));
    Type_sortie* s = o ? dynamic_cast<Type_sortie*>(o) : nullptr;
    if (o && !s) return luaL_error(L, "%s", refus);
    void** slot = nouvelle_poignee(L, mt);
    *slot = s ? static_cast<Partie*>(s) : nullptr;
    lier_vue(L, 1);
    return 1;
}

int l_output_get_buffer(lua_State* L)
{
    return vue<Output_buffer, Buffer>(L, buffer_mt, "get_buffer : cette sortie n'est pas de type 'Buffer'");
}

int l_output_get_fichier(lua_State* L)
{
    return vue<Output_fichier, Fichier>(L, fichier_mt, "get_fichier : cette sortie n'est pas de type 'Fichier'");
}

// ---- Patches ----
// The end line follows a patch
// made or applied only: a failure is never followed by a line that reads as
// success.

bool fini(Output& o, const char* ligne)
{
    o << ligne;
    return true;
}

int l_patcher(lua_State* L)
{
    const char* fichier = luaL_checklstring(L, 1, nullptr);
    const char* patch = luaL_checklstring(L, 2, nullptr);
    return guard_outil(L, [&] {
        executer_outil(std::string("Application du patch '") + patch + "' sur le fichier '" + fichier + "'...\n", "",
                       [&](Output& o) { return patcher(fichier, patch, o) && fini(o, "Patch appliqué !\n\n"); });
        return 0;
    });
}

int l_creer_patch(lua_State* L)
{
    const char* source = luaL_checklstring(L, 1, nullptr);
    const char* modifie = luaL_checklstring(L, 2, nullptr);
    const char* patch = luaL_checklstring(L, 3, nullptr);
    return guard_outil(L, [&] {
        executer_outil(std::string("Création du patch '") + patch + "' : fichier source '" + source +
                           "' - fichier modifié '" + modifie + "'...\n",
                       "", [&](Output& o) { return creer_patch(source, modifie, patch, o) && fini(o, "Patch créé !\n\n"); });
        return 0;
    });
}

// ---- Lua's own files and programs ----

int l_vider(lua_State* L)
{
    return guard(L, [] {
        vider_fichiers();
        return 0;
    });
}

int l_envoyer(lua_State*)
{
    envoyer_fichiers();
    return 0;
}

// Lua's own ways to open a file or to start a program come after the bytes
// that Fichier objects hold, so that what they see is what the script wrote:
// an open sends them (a failure is reported by the Fichier that held them),
// a program runs only once they are written. The original function is
// called from a closure of this chunk under its own name, and an error it
// raises loses this chunk's position for the caller's, so that messages read
// as before ("x.lua:3: bad argument #1 to 'open' ...").
const char* const enveloppes = R"(
local vider, envoyer = ...
local select, pcall, error, type, unpack, find, sub = select, pcall, error, type, unpack, string.find, string.sub
local loadstring = loadstring
local function pack(...) return {n = select("#", ...), ...} end
local function fin(r)
  if r[1] then return unpack(r, 2, r.n) end
  local e = r[2]
  if type(e) == "string" then
    local _, k = find(e, "^%[tavrel%]:%d+: ")
    if k then return error(sub(e, k + 1), 3) end
  end
  return error(e, 0)
end
-- t[nom] runs avant first and apres after (when given).
local function envelopper(t, nom, avant, apres)
  local f = t and t[nom]
  if not f then return end
  local appel = loadstring("local " .. nom .. ", unpack = ... " ..
    "return function(a, n) return " .. nom .. "(unpack(a, 1, n)) end", "=[tavrel]")(f, unpack)
  t[nom] = function(...)
    avant()
    local r = pack(pcall(appel, {...}, select("#", ...)))
    if apres then apres() end
    return fin(r)
  end
end
for _, nom in ipairs({"open", "lines", "input", "output"}) do envelopper(io, nom, envoyer) end
envelopper(io, "popen", vider)
-- A program may change the files: what is read after it comes from them.
envelopper(os, "execute", vider, envoyer)
envelopper(_G, "dofile", envoyer)
envelopper(_G, "loadfile", envoyer)
)";


const luaL_Reg buffer_methodes[] = {
    {"__gc", l_buffer_gc},     {"push", l_buffer_push},   {"clear", l_buffer_clear},
    {"size", l_buffer_size},   {"index", l_buffer_index}, {nullptr, nullptr}};
const luaL_Reg fichier_methodes[] = {
    {"__gc", l_fichier_gc},     {"open", l_fichier_open}, {"close", l_fichier_close},
    {"put", l_fichier_put},     {"get", l_fichier_get},   {"seek", l_fichier_seek},
    {"tell", l_fichier_tell},   {"read", l_fichier_read}, {"write", l_fichier_write},
    {"load_text", l_fichier_load_text}, {nullptr, nullptr}};
const luaL_Reg output_methodes[] = {
    {"__gc", l_output_gc},                 {"print", l_output_print},
    {"get_buffer", l_output_get_buffer},   {"get_fichier", l_output_get_fichier},
    {nullptr, nullptr}};

const luaL_Reg buffer_new_reg[] = {{"new", l_buffer_new}, {nullptr, nullptr}};
const luaL_Reg fichier_new_reg[] = {{"new", l_fichier_new}, {nullptr, nullptr}};
const luaL_Reg output_new_reg[] = {{"new", l_output_new}, {nullptr, nullptr}};

}  // namespace

void enregistrer_data(lua_State* L)
{
    enregistrer_classe(L, "Buffer", buffer_mt, buffer_methodes, buffer_new_reg);
    enregistrer_classe(L, "Fichier", fichier_mt, fichier_methodes, fichier_new_reg);
    enregistrer_classe(L, "Output", output_mt, output_methodes, output_new_reg);
    executer_morceau(L, enveloppes, "=[tavrel]", {l_vider, l_envoyer});
    definir_avant_outil(vider_fichiers);
    lua_register(L, "patcher", l_patcher);
    lua_register(L, "creer_patch", l_creer_patch);
}
