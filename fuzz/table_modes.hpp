#pragma once
// What the character-table targets share: any lines loaded as a table in
// each of the four modes, and bytes extracted through each table with no
// pointer.
#include <string>
#include <string_view>

#include "data/buffer.hpp"
#include "data/output.hpp"
#include "tables/pointeurs.hpp"
#include "tables/table_ext_ins.hpp"
#include "text/ext_ins.hpp"

namespace fuzz {

// voir(table, octets, extrait, pointeurs, messages) is called once a mode:
// the table loaded from the lines, the bytes in a Buffer and what the
// extraction wrote of them.
template <class F>
void dans_chaque_mode(std::string_view lignes, const std::string& octets, F&& voir)
{
    Output_buffer messages;
    for (int mode = 0; mode < 4; ++mode) {
        Table_ext_ins t;
        t.charger(lignes, mode, messages);
        messages.clear();
        Buffer b;
        b.push(octets);
        Output_buffer extrait;
        Table_pointeurs p;
        Ext_ins::extraire(b, t, extrait, p, messages);
        voir(t, b, extrait, p, messages);
    }
}

}  // namespace fuzz
