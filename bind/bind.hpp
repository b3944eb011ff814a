#pragma once
// What every script function uses: reading integers the way the script
// library defines them, taking objects out of handles, making handles, and
// the one guard that turns native exceptions into script errors.
//
// A binding function is named l_<class>_<method> for a method
// (l_buffer_push, l_table_pointeurs_charger), l_<module>_<function> for a
// module's function (l_ext_ins_extraire), l_<function> for a global one
// (l_patcher, l_shift_l).
//
// Two rules every binding function keeps:
// - lua_error and every luaL_check* leave a C++ function by longjmp, so no
//   destructor of a live local runs: check every argument first, before any
//   object with a destructor exists, and raise errors only through guard,
//   which lets such objects go before it calls lua_error.
// - A number given where a string is expected (luaL_checkstring and its
//   kin) becomes a new string, and making it may run a collection whose
//   finalizers can destroy any object, the receiver too (a script may call
//   __gc itself). So an object is taken out of its handle only after such
//   conversions: arg_objet_apres takes it in that order.
#include <lua.hpp>

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <new>
#include <string>

// The metatable of each class's handles: the one place these names are written.
inline constexpr const char* buffer_mt = "Buffer.mt";
inline constexpr const char* fichier_mt = "Fichier.mt";
inline constexpr const char* output_mt = "Output.mt";
inline constexpr const char* pointeur_mt = "Pointeur.mt";
inline constexpr const char* table_pointeurs_mt = "Table_pointeurs.mt";
inline constexpr const char* table_ext_ins_mt = "Table_ext_ins.mt";
inline constexpr const char* espace_libre_mt = "Espace_libre.mt";

// A number as the script library takes it: rounded to the nearest integer,
// halfway cases to the even neighbour, modulo 2^32 as a signed value.
// Infinite and NaN values give 0.
std::int32_t vers_entier(double d);
// Truncated toward zero, modulo 2^32 (what print writes for a number).
std::int32_t tronquer(double d);

// Integer argument n, with luaL_checkinteger's errors for a missing or
// non-numeric value.
std::int32_t arg_entier(lua_State* L, int n);

// The native object of the handle at n, checked against metatable mt. A
// handle holding no object raises "Objet invalide".
void* arg_pointeur(lua_State* L, int n, const char* mt);
template <class T>
T* arg_objet(lua_State* L, int n, const char* mt)
{
    return static_cast<T*>(arg_pointeur(L, n, mt));
}

// The object of the handle at n, taken once conversions (a function reading
// the other arguments) have run. The handle is checked before them too, so a
// wrong receiver is still the first error reported.
template <class T, class F>
T* arg_objet_apres(lua_State* L, int n, const char* mt, F&& conversions)
{
    arg_pointeur(L, n, mt);
    conversions();
    return arg_objet<T>(L, n, mt);
}

// Pushes a new handle holding a null pointer, with metatable mt; returns its slot.
void** nouvelle_poignee(lua_State* L, const char* mt);

// Makes the handle on top of the stack a view on the object of the handle at
// (positive) index proprietaire: the owner stays alive while the view does,
// and once the owner's object is destroyed the view holds none either.
void lier_vue(lua_State* L, int proprietaire);

// __gc of a handle that owns its object outright: deletes it, and the handle
// holds none from then on. (Handles whose ownership a registry decides have
// their own, beside their class.)
template <class T>
int detruire_objet(lua_State* L, const char* mt)
{
    void** slot = static_cast<void**>(luaL_checkudata(L, 1, mt));
    delete static_cast<T*>(*slot);
    *slot = nullptr;
    return 0;
}

// Runs the chunk `texte` (named `nom` in its messages) with `arguments` as
// its `...`. When it cannot be loaded or raises an error, its message is
// thrown as a std::runtime_error: a chunk the start-up depends on stops it.
void executer_morceau(lua_State* L, const char* texte, const char* nom,
                      std::initializer_list<lua_CFunction> arguments);

// Registers a class: metatable mt with __index to itself and the methods,
// and the global constructor table nom holding `new`.
void enregistrer_classe(lua_State* L, const char* nom, const char* mt, const luaL_Reg* methodes,
                        const luaL_Reg* constructeurs);

namespace bind_detail {
std::string& message();  // static storage: nothing to destroy when lua_error jumps
void pousser_message(lua_State* L);

template <class F>
int executer(lua_State* L, F& f)
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        message() = "Mémoire insuffisante";
    } catch (const std::exception& e) {  // the error family among them
        message() = e.what();
    } catch (...) {
        message() = "Erreur inconnue";
    }
    pousser_message(L);
    return -1;
}
}  // namespace bind_detail

// Runs the native work f (returning the number of results it pushed). Any
// exception becomes a script error carrying its text, verbatim.
template <class F>
int guard(lua_State* L, F&& f)
{
    const int n = bind_detail::executer(L, f);
    if (n < 0) return lua_error(L);
    return n;
}

// What a tool that opens files by name does before anything else: the data
// library's registration sets it to send the bytes that Fichier objects
// still hold to their files, so that the tool reads them as the script left
// them. Nothing until then.
void definir_avant_outil(void (*avant)());
void avant_outil();

// guard for such a tool: the step above, then the native work f.
template <class F>
int guard_outil(lua_State* L, F&& f)
{
    return guard(L, [&] {
        avant_outil();
        return f();
    });
}
