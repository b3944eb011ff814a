#pragma once
// Pointer-based extraction and insertion of a game's text.
//
// Extracted text: for each pointer whose value designates the position where
// the next element begins, a marker "<PT%04d>\n"; for the longest code of the
// table at each position, its text; for a byte that begins no code, the tag
// "<%02X>". Insertion reads that text back: markers by the pointer table's
// format, everything else through the insertion side of the table.
#include "data/buffer.hpp"
#include "data/output.hpp"
#include "tables/pointeurs.hpp"
#include "tables/table_ext_ins.hpp"

namespace Ext_ins {

// Writes the extracted text of the whole buffer to o. The pointer table is
// left sorted by value. Both walks read the bytes their buffer held at the
// call, also when o writes into that same buffer. A pointer at or past the
// buffer's end gets no marker: each is reported on messages afterwards, and
// their number returned.
std::size_t extraire(const Buffer& octets, const Table_ext_ins& table, Output& o, Table_pointeurs& pointeurs,
                     Output& messages);

// Writes the bytes of the text to o and appends to pointeurs one pointer per
// marker, whose value is the number of bytes written by this call before it.
// Characters the table lacks (a whole UTF-8 character, or one byte) are
// reported on messages and skipped; returns how many.
std::size_t inserer(const Buffer& texte, const Table_ext_ins& table, Output& o, Table_pointeurs& pointeurs,
                    Output& messages);

}  // namespace Ext_ins

// Writes s byte for byte, zero bytes included (the console and file sinks
// would stop a string at its first zero byte).
void ecrire_tel_quel(Output& o, const std::string& s);
