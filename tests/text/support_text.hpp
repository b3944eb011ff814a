#pragma once
// What the text library's tests share: a buffer holding given bytes, and a
// character table loaded from the lines of a table file.
#include <string>

#include "data/buffer.hpp"
#include "data/output.hpp"
#include "tables/table_ext_ins.hpp"

inline Buffer tampon(const std::string& s)
{
    Buffer b;
    b.push(s);
    return b;
}

// A table loaded from the lines of a table file (mode 0).
struct Table {
    Table_ext_ins t;
    Output_buffer messages;
    explicit Table(const std::string& lignes) { t.charger(lignes, 0, messages); }
};
