#include "text/ext_ins.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "tables/texte.hpp"

void ecrire_tel_quel(Output& o, const std::string& s)
{
    if (std::memchr(s.data(), 0, s.size()) == nullptr) {
        o << s;
        return;
    }
    for (char c : s) o << c;
}

namespace {

// The walks try every window length at every position, longest first. These
// per-call indexes answer the short lengths from arrays and skip the lengths
// that no entry beginning with the current byte can have; the lengths that
// remain go to the table's own exact lookups, so every answer is the table's.
struct Index_codes {
    const std::string* un[256] = {};
    std::vector<const std::string*> deux;  // 65536 slots, empty without 2-byte codes
    std::uint32_t plus_long[256] = {};     // longest code beginning with each byte

    explicit Index_codes(const Table_ext_ins& table)
    {
        for (const auto& [code, texte] : table.extraction()) {
            const std::uint32_t n = code.taille();
            if (n == 0) continue;
            const std::uint8_t premier = code.octet(0);
            plus_long[premier] = std::max(plus_long[premier], n);
            if (n == 1) {
                un[premier] = &texte;
            } else if (n == 2) {
                if (deux.empty()) deux.assign(65536, nullptr);
                deux[premier << 8 | code.octet(1)] = &texte;
            }
        }
    }

    const std::string* chercher(const Table_ext_ins& table, const std::uint8_t* p, std::uint32_t k) const
    {
        if (k == 1) return un[p[0]];
        if (k == 2) return deux.empty() ? nullptr : deux[p[0] << 8 | p[1]];
        return table.chercher_texte(p, k);
    }
};

struct Index_textes {
    const Octets* un[256] = {};
    std::vector<const Octets*> deux;
    std::uint32_t plus_long[256] = {};

    explicit Index_textes(const Table_ext_ins& table)
    {
        for (const auto& [texte, code] : table.insertion()) {
            const std::size_t n = texte.size();
            if (n == 0) continue;
            const std::uint8_t premier = static_cast<std::uint8_t>(texte[0]);
            plus_long[premier] = std::max<std::uint32_t>(plus_long[premier], static_cast<std::uint32_t>(n));
            if (n == 1) {
                un[premier] = &code;
            } else if (n == 2) {
                if (deux.empty()) deux.assign(65536, nullptr);
                deux[premier << 8 | static_cast<std::uint8_t>(texte[1])] = &code;
            }
        }
    }

    const Octets* chercher(const Table_ext_ins& table, const char* p, std::uint32_t k) const
    {
        const auto* u = reinterpret_cast<const std::uint8_t*>(p);
        if (k == 1) return un[u[0]];
        if (k == 2) return deux.empty() ? nullptr : deux[u[0] << 8 | u[1]];
        return table.chercher_code(p, k);
    }
};

// What a candidate must look like to be a marker of the format: it begins
// with the literal text before the first "%d" and its length lies between
// the shortest and the longest match of the format. Only such candidates go
// to the table's own marker test.
struct Forme_marque {
    bool possible = false;
    std::string prefixe;
    std::size_t court = 0, long_ = 0;

    explicit Forme_marque(const std::string& format)
    {
        if (format.find("%d") == std::string::npos) return;
        possible = true;
        prefixe = format.substr(0, format.find("%d"));
        for (std::size_t i = 0; i < format.size();) {
            if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
                court += 1;
                long_ += 50;
                i += 2;
            } else {
                court += 1;
                long_ += 1;
                i += 1;
            }
        }
    }

    // Whether some candidate at p may be a marker.
    bool commence(const char* p, std::size_t reste) const
    {
        if (!possible) return false;
        if (prefixe.empty()) return reste > 0 && p[0] >= '0' && p[0] <= '9';
        return reste >= prefixe.size() && std::memcmp(p, prefixe.data(), prefixe.size()) == 0;
    }
};

const char* const hexa = "0123456789ABCDEF";

// Output gathered in blocks: one virtual call and one stream write per
// 64 KiB instead of one per element. The console and file sinks write a
// string up to its first zero byte, so the text of a code is cut there for
// them, as their own string insertion would do. Whatever is left is written
// by vider(), which the walks call before any message and at their end.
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
    void texte(const std::string& t)
    {
        const std::size_t n = entier_ ? t.size() : std::strlen(t.c_str());
        ajouter(t.data(), n);
    }
    void vider()
    {
        if (lot_.length() == 0) return;
        o_ << lot_;
        lot_.clear();
    }

private:
    Output& o_;
    const bool entier_;
    Buffer lot_;
};

// Whether the sink writes into that very buffer.
bool ecrit_dans(const Output& o, const Buffer& b)
{
    const auto* sortie_buffer = dynamic_cast<const Output_buffer*>(&o);
    return sortie_buffer != nullptr && static_cast<const Buffer*>(sortie_buffer) == &b;
}

// The bytes a walk reads: a copy when one of its sinks writes into that very
// buffer, which grows and moves while the walk is still reading it.
const Buffer& a_lire(const Buffer& entree, bool ecrit, Buffer& copie)
{
    if (!ecrit) return entree;
    copie = entree;
    return copie;
}

}  // namespace

void Ext_ins::extraire(const Buffer& entree, const Table_ext_ins& table, Output& o, Table_pointeurs& pointeurs)
{
    Buffer copie;
    const Buffer& octets = a_lire(entree, ecrit_dans(o, entree), copie);
    pointeurs.trier_val();
    const std::uint32_t L = table.taille_max_code();
    const Index_codes index(table);
    const std::uint8_t* d = octets.data();
    const std::size_t taille = octets.length();
    const std::size_t nb = pointeurs.nb_pt();
    std::size_t i = 0;

    Lot lot(o);
    char balise[4] = {'<', 0, 0, '>'};
    for (std::size_t p = 0; p < taille;) {
        const std::uint32_t position = static_cast<std::uint32_t>(p);
        while (i < nb && pointeurs.pointeur(i).est_avant(position)) ++i;
        while (i < nb && pointeurs.pointeur(i).est_a(position)) {
            char marque[32];
            const int n = std::snprintf(marque, sizeof marque, "<PT%04d>\n",
                                        static_cast<std::int32_t>(pointeurs.pointeur(i).numero));
            lot.ajouter(marque, static_cast<std::size_t>(n));
            ++i;
        }

        const std::size_t n = std::min<std::size_t>(L, taille - p);
        const std::uint32_t depart = std::min<std::uint32_t>(static_cast<std::uint32_t>(n), index.plus_long[d[p]]);
        const std::string* texte = nullptr;
        std::uint32_t k = depart;
        for (; k >= 1; --k)
            if ((texte = index.chercher(table, d + p, k)) != nullptr) break;

        if (texte) {
            lot.texte(*texte);
            p += k;
        } else {
            balise[1] = hexa[d[p] >> 4];
            balise[2] = hexa[d[p] & 15];
            lot.ajouter(balise, 4);
            p += 1;
        }
    }
    lot.vider();
}

void Ext_ins::inserer(const Buffer& entree, const Table_ext_ins& table, Output& o, Table_pointeurs& pointeurs,
                      Output& messages)
{
    Buffer copie;
    const Buffer& texte = a_lire(entree, ecrit_dans(o, entree) || ecrit_dans(messages, entree), copie);
    const std::uint32_t M = table.taille_max_texte();
    const std::size_t W = std::max<std::uint32_t>(M, 10);
    const Index_textes index(table);
    const Forme_marque forme(pointeurs.lire_format());
    const std::int32_t s = pointeurs.taille_pt();
    const char* t = reinterpret_cast<const char*>(texte.data());
    const std::size_t taille = texte.length();
    std::uint32_t B = 0;
    Lot lot(o);

    for (std::size_t p = 0; p < taille;) {
        const std::size_t n = std::min(W, taille - p);
        const bool marque_possible = forme.commence(t + p, n);
        std::size_t depart = std::min<std::size_t>(n, index.plus_long[static_cast<std::uint8_t>(t[p])]);
        if (marque_possible) depart = std::max(depart, std::min(n, forme.long_));

        std::size_t k = depart;
        std::int32_t numero = -1;
        const Octets* code = nullptr;
        for (; k >= 1; --k) {
            if (marque_possible && k >= forme.court && k <= forme.long_) {
                numero = pointeurs.lire_marque(std::string_view(t + p, k));
                if (numero != -1) break;
            }
            if ((code = index.chercher(table, t + p, static_cast<std::uint32_t>(k))) != nullptr) break;
        }

        if (numero != -1) {
            pointeurs.ajouter(Pointeur(static_cast<std::uint32_t>(numero), B, s));
            p += k;
        } else if (code) {
            lot.ajouter(reinterpret_cast<const char*>(code->data()), code->taille());
            B += code->taille();
            p += k;
        } else {
            std::string message = "Le caractère \"";
            message += coder_sauts(std::string_view(t + p, 1));
            message += "\" est inconnu (\"";
            message.append(t + p, n);
            message += "\")...\n";
            lot.vider();
            ecrire_tel_quel(messages, message);
            p += 1;
        }
    }
    lot.vider();
}
