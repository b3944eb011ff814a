// Any bytes as a game's dictionary: its first bytes choose the shape (entry
// size, end byte, count, recursion), the rest are the entries, read into a
// table of one-byte codes. Then the entries read are written back and read
// again: the same texts.
#include <cctype>
#include <cstdlib>

#include "data/output.hpp"
#include "fuzz/fuzz.hpp"
#include "tables/table_ext_ins.hpp"

std::vector<std::string> fuzz::graines()
{
    return {std::string("\x02\x00\x03\x01") + "e " "le" "\x81\x80",
            std::string("\x00\x00\x02\x01") + std::string("roi\0chevalier\0", 14),
            std::string("\x04\xFF\x02\x01") + "ab\xFF\xFF" "xyz\xFF",
            std::string("\x02\x00\x03\x01") + "\x81" "a" "\x82" "b" "\x80" "c",
            std::string("\x02\x00\x40\x00") + "abcd"};
}

// A control code whose parameter byte was cut by the end of its entry reads
// back with whatever byte the text puts after it: such a text has no single
// reading, so it is left out of the round trip.
static bool parametre_entier(const std::string& s)
{
    for (std::size_t p = s.find("<c>"); p != std::string::npos; p = s.find("<c>", p + 3)) {
        if (s.size() < p + 7 || s[p + 3] != '<' || s[p + 6] != '>' || !std::isxdigit(static_cast<unsigned char>(s[p + 4])) ||
            !std::isxdigit(static_cast<unsigned char>(s[p + 5])))
            return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    if (n < 4) return 0;
    const std::uint32_t taille = d[0] % 8;
    const int fin = taille == 0 || d[1] != 0 ? d[1] : -1;
    const std::uint32_t nombre = d[2];
    const bool recursif = d[3] & 1;
    Output_buffer messages;
    Table_ext_ins t;
    std::string lignes;
    // No '<' of its own: a text then reads back one way only.
    for (int c = 0x20; c < 0x7F; ++c) {
        if (c == '<') continue;
        char l[8];
        std::snprintf(l, sizeof l, "%02X=%c\n", c, c);
        lignes += l;
    }
    lignes += "$7F=<c>,1\n";
    t.charger(lignes, 0, messages);
    if (!t.lire_dictionnaire(d + 4, n - 4, Octets("80"), nombre, taille, fin, recursif, messages)) return 0;

    // Every text read that the table can write again goes back and reads the same.
    std::string chaines;
    std::vector<std::string> textes;
    for (std::uint32_t i = 0; i < nombre; ++i) {
        const std::uint8_t code = static_cast<std::uint8_t>(0x80 + i);
        const std::string* s = t.chercher_texte(Octets(&code, 1));
        // Written back ended by zero bytes: a text holding one would end early.
        if (s == nullptr || s->find('\n') != std::string::npos || s->find('\0') != std::string::npos ||
            s->find("<00>") != std::string::npos || !parametre_entier(*s))
            return 0;
        textes.push_back(*s);
        chaines += *s + "\n";
    }
    Table_ext_ins u;
    u.charger(lignes, 0, messages);
    std::string octets;
    if (!u.ecrire_dictionnaire(chaines, Octets("C0"), 0, 0, octets, messages)) return 0;
    Table_ext_ins v;
    v.charger(lignes, 0, messages);
    if (!v.lire_dictionnaire(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size(), Octets("C0"),
                             static_cast<std::uint32_t>(textes.size()), 0, 0, false, messages))
        std::abort();
    for (std::size_t i = 0; i < textes.size(); ++i) {
        const std::uint8_t code = static_cast<std::uint8_t>(0xC0 + i);
        const std::string* s = v.chercher_texte(Octets(&code, 1));
        if (s == nullptr || *s != textes[i]) std::abort();
    }
    return 0;
}
