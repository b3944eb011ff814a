#pragma once
// The free space of a ROM (the old text block, the game's empty padding),
// and the placement of an inserted text's strings into it.
//
// Areas are file offsets, the end excluded. Overlapping areas are merged;
// touching ones stay two areas, and a string never spans two areas, so that
// a translator can give one area per bank that the game's pointers cannot
// cross.
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/buffer.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "tables/octets.hpp"
#include "tables/pointeurs.hpp"

// A span of the ROM, file offsets.
struct Zone_libre {
    std::int64_t debut = 0;
    std::int64_t fin = 0;  // excluded
};

struct Options_placement {
    std::int64_t alignement = 1;  // every string starts at a multiple of it
    int remplissage = -1;         // the byte written over the unused bytes, or -1: left as they are
    bool partager = true;         // identical strings placed once
    Octets code_fin;              // empty: a string runs up to the next pointer's value
};

class Espace_libre {
public:
    using Zone = Zone_libre;
    using Options = Options_placement;

    // Throws error for a negative bound or an end before the start (nothing
    // changed). An empty area adds no room.
    void ajouter(std::int64_t debut, std::int64_t fin);

    // Places the strings of texte, the bytes Ext_ins::inserer wrote, whose
    // offsets pointeurs holds, into the free areas, and writes them into rom.
    //
    // The strings are the runs between consecutive distinct values (the last
    // up to the end); with an end code, each runs from a value to the end of
    // the first end code at or after it (or to the end of the text), and
    // strings that overlap make one block. Identical strings go once unless
    // partager is false. Largest first (equal sizes in text order), each at
    // the lowest aligned offset of the first area with room for it. Then each
    // pointer's value becomes the ROM offset of its bytes, whole, and the
    // areas' unused bytes get the filler when one is given. The file's
    // position is kept.
    //
    // Returns false, having written nothing and changed nothing, when the
    // pointers are too small to designate every byte of the text or when the
    // strings do not all fit: the message goes to messages. Throws error, before anything is written, for a pointer
    // outside the text, an area beyond the ROM's end or bad options; a ROM
    // that refuses writes throws the file's own error.
    bool placer(const Buffer& texte, Table_pointeurs& pointeurs, Fichier& rom, const Options& options,
                Output& messages);

    // The free bytes left, and the free spans in ascending order.
    std::int64_t libre() const;
    const std::vector<Zone>& zones() const { return libres_; }

    // The end code of the hexadecimal digits (an odd count: the first digit
    // alone makes the first byte). Throws error for an empty text or a
    // character that is not a hexadecimal digit.
    static Octets code_fin(std::string_view hexa);

private:
    std::vector<Zone> donnees_;  // as given, for the messages
    std::vector<Zone> aires_;    // merged, ascending
    // The bytes of aires_ that no placed string uses, ascending; spans of
    // one area never touch.
    std::vector<Zone> libres_;
};
