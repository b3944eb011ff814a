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

// The length of the UTF-8 character at p, n bytes before the end: 2 to 4
// for a well-formed sequence (not overlong, not a surrogate, at most
// U+10FFFF), else 1 (a byte of ASCII, of another encoding, or a broken one).
inline std::size_t longueur_utf8(const char* texte, std::size_t n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(texte);
    if (n < 2 || p[0] < 0xC2 || p[0] > 0xF4) return 1;
    const std::size_t l = p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3 : 4;
    if (n < l) return 1;
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    const unsigned char bas = p[0] == 0xE0 ? 0xA0 : p[0] == 0xF0 ? 0x90 : 0x80;
    const unsigned char haut = p[0] == 0xED ? 0x9F : p[0] == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < bas || p[1] > haut) return 1;
    for (std::size_t i = 2; i < l; ++i)
        if ((p[i] & 0xC0) != 0x80) return 1;
    return l;
}

// The length of a window of n bytes at p, reaching `reste` bytes further at
// most, stretched to the end of a UTF-8 character that its end would cut.
inline std::size_t fenetre_utf8(const char* p, std::size_t n, std::size_t reste)
{
    std::size_t q = 0;
    while (q < n) q += longueur_utf8(p + q, reste - q);
    return q;
}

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
