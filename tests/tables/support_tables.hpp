#pragma once
// What the character table's tests share: loading a table from the lines of
// a file, its listing, and lookups written as text.
#include <string>

#include "data/output.hpp"
#include "tables/table_ext_ins.hpp"
#include "tests/support.hpp"

// Loads contenu under mode and returns the loader's messages.
inline std::string charger(Table_ext_ins& t, const std::string& contenu, int mode = 0)
{
    Output_buffer o;
    t.charger(contenu, mode, o);
    return texte_de(o);
}

// One line alone in a closed table (without the raw-byte entries), and the
// loader's messages.
inline std::string charger_seule(Table_ext_ins& t, const std::string& ligne)
{
    t.fermer();
    return charger(t, ligne + "\n");
}

inline std::string liste(const Table_ext_ins& t)
{
    Output_buffer o;
    t.afficher(o);
    return texte_de(o);
}

inline const std::string* texte(const Table_ext_ins& t, const char* hexa) { return t.chercher_texte(Octets(hexa)); }
inline std::string code(const Table_ext_ins& t, const std::string& texte)
{
    const Octets* c = t.chercher_code(texte);
    return c ? c->en_hexa() : "absent";
}
