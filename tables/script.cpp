// Script face of the tables and pointers: Pointeur, Table_pointeurs, Table_ext_ins.
// These handles own their object outright: __gc deletes it.
#include "tables/script.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bind/bind.hpp"
#include "bind/outil.hpp"
#include "data/buffer.hpp"
#include "data/fichier.hpp"
#include "data/registre.hpp"
#include "tables/arguments.hpp"
#include "tables/pointeurs.hpp"
#include "tables/table_ext_ins.hpp"

namespace {

// These four turn argument n into the object behind a handle, each with the metatable name of its
// own class. Methods that must also read text arguments go through arg_objet_apres instead.
Pointeur* topointeur(lua_State* L, int n) { return arg_objet<Pointeur>(L, n, pointeur_mt); }
Table_pointeurs* totable(lua_State* L, int n) { return arg_objet<Table_pointeurs>(L, n, table_pointeurs_mt); }
Table_ext_ins* toext_ins(lua_State* L, int n) { return arg_objet<Table_ext_ins>(L, n, table_ext_ins_mt); }
Fichier* tofichier(lua_State* L, int n) { return arg_objet<Fichier>(L, n, fichier_mt); }

// A new handle of metatable mt owning a copy of v.
template <class T>
int pousser_nouveau(lua_State* L, const char* mt, const T& v)
{
    // The handle is made first, while there is no C++ object to lose if Lua raises an error. The
    // copy is then stored straight into its slot, so it has an owner as soon as it exists.
    void** slot = nouvelle_poignee(L, mt);
    return guard(L, [&] {
        *slot = new T(v);
        return 1;
    });
}

// ---- Pointeur ----

int l_pointeur_new(lua_State* L)
{
    Pointeur p;
    // Exactly three arguments fill the members. With any other count the pointer keeps its
    // defaults: number 0, value 0, size 4.
    if (lua_gettop(L) == 3) {
        // The members as given: no cut.
        p.numero = static_cast<std::uint32_t>(arg_entier(L, 1));
        // The cast wraps a negative integer modulo 2^32, so -1 becomes 4294967295.
        p.valeur = static_cast<std::uint32_t>(arg_entier(L, 2));
        // The size is taken as given, even outside 1 to 4. l_pointeur_ecrire checks it when the
        // pointer is written.
        p.taille = arg_entier(L, 3);
    }
    return pousser_nouveau(L, pointeur_mt, p);
}

int l_pointeur_gc(lua_State* L) { return detruire_objet<Pointeur>(L, pointeur_mt); }

// A member of the pointer, read with no argument, set to the one given.
template <class M>
int membre_pointeur(lua_State* L, M Pointeur::*membre)
{
    Pointeur* p = topointeur(L, 1);
    // The argument count decides between reading and setting, so an explicit nil counts as a value
    // to set and goes to arg_entier.
    if (lua_gettop(L) < 2) {
        lua_pushnumber(L, p->*membre);
        return 1;
    }
    // Setting one member leaves the others alone: a value of 300 stays 300 when the size is then
    // set to 1, and the size applies when the bytes are written.
    p->*membre = static_cast<M>(arg_entier(L, 2));
    return 0;
}

int l_pointeur_numero(lua_State* L) { return membre_pointeur(L, &Pointeur::numero); }
int l_pointeur_valeur(lua_State* L) { return membre_pointeur(L, &Pointeur::valeur); }
int l_pointeur_taille(lua_State* L) { return membre_pointeur(L, &Pointeur::taille); }

int l_pointeur_ecrire(lua_State* L)
{
    Pointeur* p = topointeur(L, 1);
    Fichier* f = tofichier(L, 2);
    // The size is checked here because both new and the taille setter accept any integer.
    verifier_taille(L, p->taille);
    return guard(L, [&] { p->ecrire(*f); return 0; });
}

// ---- Table_pointeurs ----

int l_table_pointeurs_new(lua_State* L)
{
    // A size is used when it is the sole argument; with none, or with several, the table has
    // pointers of 4 bytes.
    const bool taille_donnee = lua_gettop(L) == 1;
    const std::int32_t taille = taille_donnee ? arg_entier(L, 1) : 4;
    // Checked before the handle is created, so a refused size leaves no empty handle to collect.
    verifier_taille(L, taille);
    void** slot = nouvelle_poignee(L, table_pointeurs_mt);
    return guard(L, [&] {
        // The unique_ptr owns the table while fixer_taille_pt may still throw; the slot takes it
        // over once nothing more can fail.
        auto t = std::make_unique<Table_pointeurs>();
        if (taille_donnee) t->fixer_taille_pt(taille);
        *slot = t.release();
        return 1;
    });
}

int l_table_pointeurs_gc(lua_State* L) { return detruire_objet<Table_pointeurs>(L, table_pointeurs_mt); }

int l_table_pointeurs_charger(lua_State* L)
{
    Table_pointeurs* t = totable(L, 1);
    Fichier* f = tofichier(L, 2);
    const std::int32_t offset = arg_entier(L, 3);
    const std::int32_t nombre = arg_entier(L, 4);
    const std::int32_t taille = arg_entier(L, 5);
    // The size is checked here, while offset and count are left to charger, which checks them
    // against the file before it appends anything.
    verifier_taille(L, taille);
    return guard(L, [&] { t->charger(*f, offset, nombre, taille); return 0; });
}

int l_table_pointeurs_vider(lua_State* L)
{
    // Only the pointers go: the table keeps its pointer size and its marker format.
    totable(L, 1)->vider();
    return 0;
}

int l_table_pointeurs_ajouter(lua_State* L)
{
    Table_pointeurs* t = totable(L, 1);
    Pointeur* p = topointeur(L, 2);
    // The table stores a copy, so later changes made through the script's handle do not reach the
    // table.
    return guard(L, [&] { t->ajouter(*p); return 0; });
}

int l_table_pointeurs_retirer(lua_State* L)
{
    Table_pointeurs* t = totable(L, 1);
    const std::size_t i = arg_position(L, 2, *t);
    return guard(L, [&] { t->retirer(static_cast<std::int32_t>(i)); return 0; });
}

int l_table_pointeurs_calculer(lua_State* L)
{
    // The formula is a zero-terminated text: it ends at a zero byte.
    const char* formule = nullptr;
    std::int32_t premier, dernier;
    // luaL_checkstring may convert a number in place, and that allocation can run finalizers. The
    // text and the range are therefore read in the function handed to arg_objet_apres, which
    // returns the table.
    Table_pointeurs* t = arg_objet_apres<Table_pointeurs>(L, 1, table_pointeurs_mt, [&] {
        // The text belongs to the Lua string at argument 2, which stays on the stack during the
        // call and so keeps the pointer valid.
        formule = luaL_checkstring(L, 2);
        arg_plage(L, 3, premier, dernier);
    });
    // A refused value raises no error: the other values of the range keep their new results and
    // the script goes on, with the failure noted for the batch status.
    return guard(L, [&] {
        // A refused formula loses a pointer: the batch run fails, at its end.
        retenir_echec(t->calculer(formule, premier, dernier, console()) > 0);
        return 0;
    });
}

int l_table_pointeurs_inverser(lua_State* L)
{
    Table_pointeurs* t = totable(L, 1);
    std::int32_t premier, dernier;
    arg_plage(L, 2, premier, dernier);
    return guard(L, [&] { t->inverser(premier, dernier); return 0; });
}

// With two arguments it returns a new handle on a copy, so changing that handle does not change
// the table. The script has to write it back with a third argument, as in t:index(i, p).
int l_table_pointeurs_index(lua_State* L)
{
    Table_pointeurs* t = totable(L, 1);
    // Table_pointeurs::pointeur does no bounds check, so i has to be a valid position from here
    // on. Nothing between this line and its use may shorten the table, which is why the reading
    // branch copies before it allocates.
    const std::size_t i = arg_position(L, 2, *t);
    if (lua_gettop(L) < 3) {
        // A copy: making the handle may run a finalizer that empties or
        // destroys the table.
        const Pointeur copie = t->pointeur(i);
        return pousser_nouveau(L, pointeur_mt, copie);
    }
    // Copies the three members in as they are and hands the same handle back.
    t->pointeur(i) = *topointeur(L, 3);
    lua_pushvalue(L, 3);
    return 1;
}

int l_table_pointeurs_fixer_taille_pt(lua_State* L)
{
    Table_pointeurs* t = totable(L, 1);
    const std::int32_t taille = arg_entier(L, 2);
    verifier_taille(L, taille);
    return guard(L, [&] { t->fixer_taille_pt(taille); return 0; });
}

int l_table_pointeurs_nb_pt(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(totable(L, 1)->nb_pt()));
    return 1;
}

int l_table_pointeurs_taille_pt(lua_State* L)
{
    lua_pushnumber(L, totable(L, 1)->taille_pt());
    return 1;
}

int l_table_pointeurs_trier_num(lua_State* L)
{
    Table_pointeurs* t = totable(L, 1);
    return guard(L, [&] { t->trier_num(); return 0; });
}

int l_table_pointeurs_trier_val(lua_State* L)
{
    Table_pointeurs* t = totable(L, 1);
    return guard(L, [&] { t->trier_val(); return 0; });
}

int l_table_pointeurs_lire_format(lua_State* L)
{
    // Pushing a string may run a collection whose finalizers can change or
    // destroy the table before the text is copied: the text goes first into
    // a block of the state (allocated before it is read), then becomes the
    // string from there.
    for (;;) {
        // The default format gives n = 7. If a finalizer run by lua_newuserdata then sets a format
        // of 12 bytes, the sizes differ, the block is dropped and the next round allocates 12.
        const std::size_t n = totable(L, 1)->lire_format().size();
        char* bloc = static_cast<char*>(lua_newuserdata(L, n));
        // The table is looked up again instead of being kept across the allocation, since a
        // finalizer may have destroyed it in the meantime.
        const std::string& f = totable(L, 1)->lire_format();
        if (f.size() == n) {
            std::memcpy(bloc, f.data(), n);
            // The block stays on the stack under the new string, which keeps it alive while Lua
            // copies from it. Returning 1 hands back the string alone.
            lua_pushlstring(L, bloc, n);
            return 1;
        }
        // Drops the block of the wrong size so that the stack does not grow with each round.
        lua_pop(L, 1);
    }
}

int l_table_pointeurs_fixer_format(lua_State* L)
{
    std::size_t longueur = 0;
    const char* format = nullptr;
    Table_pointeurs* t = arg_objet_apres<Table_pointeurs>(L, 1, table_pointeurs_mt,
                                                          [&] { format = luaL_checklstring(L, 2, &longueur); });
    // The length is passed on, so a zero byte inside the format is kept, unlike in the formula of
    // calculer. The string is built inside the guard because its allocation may throw.
    return guard(L, [&] { t->fixer_format(std::string(format, longueur)); return 0; });
}

int l_table_pointeurs_afficher(lua_State* L)
{
    Table_pointeurs* t = totable(L, 1);
    return guard(L, [&] { t->afficher(console()); return 0; });
}

// ---- Table_ext_ins ----

int l_table_ext_ins_new(lua_State* L)
{
    void** slot = nouvelle_poignee(L, table_ext_ins_mt);
    // The constructor already stores one insertion entry for each byte value, so a new table is
    // not empty on that side.
    return guard(L, [&] {
        *slot = new Table_ext_ins();
        return 1;
    });
}

int l_table_ext_ins_gc(lua_State* L) { return detruire_objet<Table_ext_ins>(L, table_ext_ins_mt); }

int l_table_ext_ins_ouvrir(lua_State* L)
{
    const char* chemin = nullptr;
    // Mode 0, used when the argument is absent, lets existing entries win on both sides; see
    // extraction_stricte and insertion_stricte.
    std::int32_t mode = 0;
    Table_ext_ins* t = arg_objet_apres<Table_ext_ins>(L, 1, table_ext_ins_mt, [&] {
        chemin = luaL_checkstring(L, 2);
        if (lua_gettop(L) >= 3) mode = arg_entier(L, 3);
    });
    // Opening adds to the entries already held, so several files can be stacked in one table;
    // fermer is what empties it.
    return guard(L, [&] { t->ouvrir(chemin, mode, console()); return 0; });
}

int l_table_ext_ins_fermer(lua_State* L)
{
    toext_ins(L, 1)->fermer();
    return 0;
}

int l_table_ext_ins_afficher(lua_State* L)
{
    Table_ext_ins* t = toext_ins(L, 1);
    return guard(L, [&] { t->afficher(console()); return 0; });
}

// Results made inside the guard and pushed once it is left: a static
// string has nothing to destroy when pushing raises an error.
std::string& resultat()
{
    // One string serves all the methods that return text or bytes. Each call replaces its content,
    // so a result has to be pushed before another call fills it.
    static std::string r;
    return r;
}

// Pushes a new Buffer handle owning the bytes of the result.
int pousser_buffer(lua_State* L)
{
    void** slot = nouvelle_poignee(L, buffer_mt);
    return guard(L, [&] {
        // Until the registry has accepted the buffer, the unique_ptr owns it: if push or the
        // registration throws, the buffer is freed and the slot is not filled.
        auto b = std::make_unique<Buffer>();
        b->push(reinterpret_cast<const std::uint8_t*>(resultat().data()), resultat().size());
        registre.ajouter(b.get(), genre_buffer);
        *slot = b.release();
        return 1;
    });
}

// Runs `faire` under guard: it makes the result and says whether there is
// one. Then pushes the result as a string, or nil when absent.
template <class F>
int pousser_resultat(lua_State* L, F&& faire)
{
    bool present = false;
    // The value guard returns is dropped, since the function pushes nothing; the one result is
    // pushed below.
    guard(L, [&] {
        present = faire();
        return 0;
    });
    // Presence is kept apart from the content, so an empty result gives an empty string and not
    // nil.
    if (present)
        lua_pushlstring(L, resultat().data(), resultat().size());
    else
        lua_pushnil(L);
    return 1;
}

int l_table_ext_ins_ajouter(lua_State* L)
{
    std::size_t longueur = 0;
    const char* ligne = nullptr;
    std::int32_t mode = 0;
    Table_ext_ins* t = arg_objet_apres<Table_ext_ins>(L, 1, table_ext_ins_mt, [&] {
        ligne = luaL_checklstring(L, 2, &longueur);
        if (lua_gettop(L) >= 3) mode = arg_entier(L, 3);
    });
    // The text takes the same path as a file's content, so it may hold several lines, and the
    // notices go to the console. The notice for a load without entries belongs to ouvrir and is
    // not given here.
    return guard(L, [&] { t->charger(std::string_view(ligne, longueur), mode, console()); return 0; });
}

int l_table_ext_ins_encoder(lua_State* L)
{
    std::size_t longueur = 0;
    const char* texte = nullptr;
    Table_ext_ins* t = arg_objet_apres<Table_ext_ins>(L, 1, table_ext_ins_mt,
                                                      [&] { texte = luaL_checklstring(L, 2, &longueur); });
    guard(L, [&] {
        // encoder appends to its output, so what the previous call left has to go first.
        resultat().clear();
        // A character the table lacks is text lost for the batch status.
        retenir_echec(t->encoder(std::string_view(texte, longueur), resultat(), console()) > 0);
        return 0;
    });
    return pousser_buffer(L);
}

int l_table_ext_ins_decoder(lua_State* L)
{
    Table_ext_ins* t = toext_ins(L, 1);
    const Buffer* b = arg_objet<Buffer>(L, 2, buffer_mt);
    const std::int32_t taille = b->size();
    const std::int32_t debut = lua_gettop(L) >= 3 ? arg_entier(L, 3) : 0;
    // A start equal to the size is accepted and gives an empty string; one past it is refused.
    if (debut < 0 || debut > taille) return luaL_error(L, "Index invalide (%d)", debut);
    // By default the rest of the buffer is read. With 10 bytes, a start of 8 and a length of 5,
    // the length is cut to 2.
    std::int32_t longueur = lua_gettop(L) >= 4 ? arg_entier(L, 4) : taille - debut;
    if (longueur < 0) return luaL_error(L, "Longueur invalide (%d)", longueur);
    // Never past the end of the buffer, as a read never goes past a file's.
    longueur = std::min(longueur, taille - debut);
    return pousser_resultat(L, [&] {
        resultat().clear();
        t->decoder(b->data() + debut, static_cast<std::size_t>(longueur), resultat());
        return true;
    });
}

int l_table_ext_ins_code(lua_State* L)
{
    std::size_t longueur = 0;
    const char* texte = nullptr;
    Table_ext_ins* t = arg_objet_apres<Table_ext_ins>(L, 1, table_ext_ins_mt,
                                                      [&] { texte = luaL_checklstring(L, 2, &longueur); });
    // The code found belongs to the table, so its hexadecimal text is copied into the result
    // inside the guard. A text without an entry gives nil.
    return pousser_resultat(L, [&] {
        const Octets* c = t->chercher_code(texte, longueur);
        if (c) resultat() = c->en_hexa();
        return c != nullptr;
    });
}

int l_table_ext_ins_texte(lua_State* L)
{
    // A view needs no destructor, so a Lua error raised while the arguments are read leaves
    // nothing behind. The Octets, which may allocate, is built inside the guard.
    std::string_view code;
    Table_ext_ins* t = arg_objet_apres<Table_ext_ins>(L, 1, table_ext_ins_mt, [&] { code = arg_code(L, 2); });
    return pousser_resultat(L, [&] {
        const std::string* texte = t->chercher_texte(Octets(code));
        if (texte) resultat() = *texte;
        return texte != nullptr;
    });
}

int l_table_ext_ins_retirer(lua_State* L)
{
    std::string_view code;
    Table_ext_ins* t = arg_objet_apres<Table_ext_ins>(L, 1, table_ext_ins_mt, [&] { code = arg_code(L, 2); });
    bool retire = false;
    // A code that extraction does not know gives false rather than an error, and is not noted as a
    // batch failure.
    guard(L, [&] {
        retire = t->retirer(Octets(code));
        return 0;
    });
    lua_pushboolean(L, retire);
    return 1;
}

// Returns a sequence numbered from 1 in the order of the codes. It covers the extraction side
// alone: an entry reachable only by its text is not listed.
int l_table_ext_ins_entrees(lua_State* L)
{
    Table_ext_ins* t = toext_ins(L, 1);
    lua_newtable(L);
    int i = 0;
    // Pushing may collect garbage, never this table: its handle is argument 1.
    for (const auto& e : t->extraction()) {
        // Room for 255 bytes at two digits each, plus the zero that the last snprintf writes. A
        // fixed array needs no cleanup if a push raises an error; a longer code shows its first
        // 255 bytes.
        char hexa[2 * 255 + 1];
        const std::size_t n = std::min<std::size_t>(e.first.taille(), 255);
        // Each call writes two digits and a zero that the next call overwrites: the bytes 1A 05
        // give "1A05", pushed with length 4.
        for (std::size_t k = 0; k < n; ++k) std::snprintf(hexa + 2 * k, 3, "%02X", e.first.octet(k));
        lua_createtable(L, 0, 3);
        lua_pushlstring(L, hexa, 2 * n);
        lua_setfield(L, -2, "code");
        lua_pushlstring(L, e.second.data(), e.second.size());
        lua_setfield(L, -2, "texte");
        // parametres gives -1 for an ordinary entry, shown here as 0, the same as a control code
        // without parameters.
        lua_pushnumber(L, std::max(t->parametres(e.first), 0));
        lua_setfield(L, -2, "parametres");
        // Storing the entry also pops it, which leaves the result table on top for the next turn.
        lua_rawseti(L, -2, ++i);
    }
    return 1;
}

// t:lire_dictionnaire(buffer, premier_code, nombre, taille [, options])
int l_table_ext_ins_lire_dictionnaire(lua_State* L)
{
    std::string_view premier;
    std::int32_t nombre = 0, taille = 0;
    // -1 means that no end byte was given, which keeps 0 free as a real end byte.
    int fin = -1;
    bool recursif = true;
    Table_ext_ins* t = arg_objet_apres<Table_ext_ins>(L, 1, table_ext_ins_mt, [&] {
        arg_pointeur(L, 2, buffer_mt);
        premier = arg_premier_code(L, 3);
        nombre = arg_positif(L, 4, "Nombre d'entrées invalide (%d)");
        taille = arg_positif(L, 5, "Taille d'entrée invalide (%d)");
        if (lua_gettop(L) >= 6 && !lua_isnil(L, 6)) {
            luaL_checktype(L, 6, LUA_TTABLE);
            lua_getfield(L, 6, "fin");
            // The field has just been pushed, so lua_gettop is its position on the stack.
            if (!lua_isnil(L, -1)) fin = arg_octet(L, lua_gettop(L), "options.fin");
            lua_getfield(L, 6, "recursif");
            // Lua counts the number 0 as true, so only an explicit false turns this option off; an
            // absent field keeps the default.
            if (!lua_isnil(L, -1)) recursif = lua_toboolean(L, -1) != 0;
            // Both fields stayed on the stack while they were read, even when nil, so exactly two
            // values are removed.
            lua_pop(L, 2);
        }
        // Without a fixed size the end byte is what marks where an entry stops, so the two cannot
        // both be missing.
        if (taille == 0 && fin < 0) luaL_error(L, "options.fin est nécessaire pour des entrées de taille 0");
    });
    // lua_getfield may run an __index metamethod of the options, and with it any script code. The
    // buffer is therefore fetched once all the other arguments have been read.
    const Buffer* b = arg_objet<Buffer>(L, 2, buffer_mt);
    return guard(L, [&] {
        retenir_echec(!t->lire_dictionnaire(b->data(), b->bytes().size(), Octets(premier),
                                            static_cast<std::uint32_t>(nombre), static_cast<std::uint32_t>(taille), fin,
                                            recursif, console()));
        return 0;
    });
}

// t:ecrire_dictionnaire(chaines, premier_code, taille [, remplissage])
int l_table_ext_ins_ecrire_dictionnaire(lua_State* L)
{
    const char* chaines = nullptr;
    std::string_view premier;
    std::int32_t taille = 0;
    int remplissage = 0;
    Table_ext_ins* t = arg_objet_apres<Table_ext_ins>(L, 1, table_ext_ins_mt, [&] {
        chaines = luaL_checkstring(L, 2);
        premier = arg_premier_code(L, 3);
        taille = arg_positif(L, 4, "Taille d'entrée invalide (%d)");
        if (lua_gettop(L) >= 5) remplissage = arg_octet(L, 5, "Le remplissage");
    });
    bool ecrit = false;
    guard(L, [&] {
        resultat().clear();
        // The first argument is a path: the lines come from that file, opened inside the guard
        // because opening may throw.
        const std::string lignes = Fichier(chaines, "rb").load_text();
        ecrit = t->ecrire_dictionnaire(lignes, Octets(premier), static_cast<std::uint32_t>(taille),
                                       static_cast<std::uint8_t>(remplissage), resultat(), console());
        retenir_echec(!ecrit);
        return 0;
    });
    // A refused dictionary gives nil; bytes that may already be in the result are not handed out.
    if (!ecrit) {
        lua_pushnil(L);
        return 1;
    }
    return pousser_buffer(L);
}

int l_table_ext_ins_completer(lua_State* L)
{
    Table_ext_ins* t = toext_ins(L, 1);
    // The argument is verified before the guard is entered, and the C++ value is built from it
    // inside.
    verifier_trouvaille(L, 2);
    return guard(L, [&] {
        t->completer(lire_trouvaille(L, 2), console());
        return 0;
    });
}

int l_table_ext_ins_ecrire(lua_State* L)
{
    const char* chemin = nullptr;
    Table_ext_ins* t = arg_objet_apres<Table_ext_ins>(L, 1, table_ext_ins_mt, [&] { chemin = luaL_checkstring(L, 2); });
    // A false return from ecrire raises no error: it is noted for the batch status and the script
    // goes on.
    return guard_outil(L, [&] {
        retenir_echec(!t->ecrire(chemin, console()));
        return 0;
    });
}

// In these lists the null pair marks the end, so new methods go before it.
const luaL_Reg pointeur_methodes[] = {
    {"__gc", l_pointeur_gc},         {"numero", l_pointeur_numero}, {"valeur", l_pointeur_valeur},
    {"taille", l_pointeur_taille},   {"ecrire", l_pointeur_ecrire}, {nullptr, nullptr}};
const luaL_Reg table_pointeurs_methodes[] = {
    {"__gc", l_table_pointeurs_gc},
    {"charger", l_table_pointeurs_charger},
    {"vider", l_table_pointeurs_vider},
    {"ajouter", l_table_pointeurs_ajouter},
    {"retirer", l_table_pointeurs_retirer},
    {"calculer", l_table_pointeurs_calculer},
    {"inverser", l_table_pointeurs_inverser},
    {"index", l_table_pointeurs_index},
    {"fixer_taille_pt", l_table_pointeurs_fixer_taille_pt},
    {"nb_pt", l_table_pointeurs_nb_pt},
    {"taille_pt", l_table_pointeurs_taille_pt},
    {"trier_num", l_table_pointeurs_trier_num},
    {"trier_val", l_table_pointeurs_trier_val},
    {"lire_format", l_table_pointeurs_lire_format},
    {"fixer_format", l_table_pointeurs_fixer_format},
    {"afficher", l_table_pointeurs_afficher},
    {nullptr, nullptr}};
const luaL_Reg table_ext_ins_methodes[] = {
    {"__gc", l_table_ext_ins_gc},           {"ouvrir", l_table_ext_ins_ouvrir},
    {"fermer", l_table_ext_ins_fermer},     {"afficher", l_table_ext_ins_afficher},
    {"ajouter", l_table_ext_ins_ajouter},   {"encoder", l_table_ext_ins_encoder},
    {"decoder", l_table_ext_ins_decoder},   {"code", l_table_ext_ins_code},
    {"texte", l_table_ext_ins_texte},       {"entrees", l_table_ext_ins_entrees},
    {"retirer", l_table_ext_ins_retirer},   {"lire_dictionnaire", l_table_ext_ins_lire_dictionnaire},
    {"ecrire_dictionnaire", l_table_ext_ins_ecrire_dictionnaire},
    {"completer", l_table_ext_ins_completer}, {"ecrire", l_table_ext_ins_ecrire},
    {nullptr, nullptr}};

const luaL_Reg pointeur_new_reg[] = {{"new", l_pointeur_new}, {nullptr, nullptr}};
const luaL_Reg table_pointeurs_new_reg[] = {{"new", l_table_pointeurs_new}, {nullptr, nullptr}};
const luaL_Reg table_ext_ins_new_reg[] = {{"new", l_table_ext_ins_new}, {nullptr, nullptr}};

}  // namespace

void enregistrer_tables(lua_State* L)
{
    // The metatable names are the ones that the argument helpers and nouvelle_poignee use, which
    // is how the methods recognise the handles made by new.
    enregistrer_classe(L, "Pointeur", pointeur_mt, pointeur_methodes, pointeur_new_reg);
    enregistrer_classe(L, "Table_pointeurs", table_pointeurs_mt, table_pointeurs_methodes,
                       table_pointeurs_new_reg);
    enregistrer_classe(L, "Table_ext_ins", table_ext_ins_mt, table_ext_ins_methodes, table_ext_ins_new_reg);
}
