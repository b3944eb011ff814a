#pragma once
// What the extraction and insertion walks share: the writer that hands their
// output to the sink in blocks, and the step of an extraction.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "data/buffer.hpp"
#include "data/output.hpp"
#include "tables/table_ext_ins.hpp"
#include "tables/texte.hpp"

// Output gathered in blocks: one virtual call per 64 KiB instead of one per
// element. The console and file sinks write a string up to its first zero
// byte, so the text of a code is cut there for them, as their own string
// insertion would do. Whatever is left is written by vider(), which the
// walks call before any message and at their end.
class Lot {
public:
    explicit Lot(Output& o) : o_(o), entier_(dynamic_cast<Output_buffer*>(&o) != nullptr) {}
    Lot(const Lot&) = delete;
    Lot& operator=(const Lot&) = delete;

    void ajouter(const char* p, std::size_t n)
    {
        auto& v = lot_.bytes();
        v.insert(v.end(), p, p + n);
        if (v.size() >= 65536) vider();
    }
    void ajouter(char c) { ajouter(&c, 1); }
    void ajouter_texte(const std::string& t)
    {
        const std::size_t n = entier_ ? t.size() : std::strlen(t.c_str());
        ajouter(t.data(), n);
    }
    void vider()
    {
        if (lot_.bytes().empty()) return;
        o_ << lot_;
        lot_.clear();
    }

private:
    Output& o_;
    const bool entier_;
    Buffer lot_;
};

// One step of an extraction at p, n bytes before the end: the text of the
// longest code that begins there (a control code with the tags of its
// parameter bytes), or else the tag of the byte. Returns the number of bytes
// used (at least 1; n must not be 0).
inline std::size_t extraire_element(const Table_ext_ins& table, const std::uint8_t* p, std::size_t n, Lot& lot)
{
    return table.decoder_element(
        p, n, [&](const std::string& texte) { lot.ajouter_texte(texte); },
        [&](const char* balise, std::size_t k) { lot.ajouter(balise, k); });
}
