/*
 * Cuts a text from left to right into units that follow one another without gaps, numbers each
 * distinct text by first appearance, then ranks those numbers by code. The unit list is built
 * first, since the sort needs every distinct text and its code.
 */
#include "format/unites.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_map>

Decoupage decouper(const std::string& texte, const Table_ext_ins& table)
{
    Decoupage d;
    std::unordered_map<std::string, std::int32_t> ids;
    std::vector<const Octets*> codes;
    const std::size_t W = std::max<std::uint32_t>(table.taille_max_texte(), 1);
    for (std::size_t p = 0; p < texte.size();) {
        std::size_t k = 0;
        const Octets* code = texte[p] == '\n' ? nullptr
                                              : table.code_du_plus_long_texte(texte.data() + p,
                                                                              std::min(W, texte.size() - p), k);
        // One byte is still consumed without a match; otherwise p could stay put and the loop
        // never end.
        if (code == nullptr) k = 1;
        std::int32_t id = -1;
        // A match holding a line feed keeps its full length but gets id -1.
        if (code != nullptr && std::find(texte.begin() + p, texte.begin() + p + k, '\n') == texte.begin() + p + k) {
            // A text already met keeps its first id, so textes and codes grow together.
            const auto r = ids.emplace(texte.substr(p, k), static_cast<std::int32_t>(d.textes.size()));
            if (r.second) {
                d.textes.push_back(texte.substr(p, k));
                codes.push_back(code);
            }
            id = r.first->second;
        }
        d.unites.push_back({static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(k), id});
        p += k;
    }
    // Ties between units go by their codes, then by their texts.
    std::vector<std::uint32_t> ordre(d.textes.size());
    std::iota(ordre.begin(), ordre.end(), 0u);
    std::sort(ordre.begin(), ordre.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (*codes[a] != *codes[b]) return *codes[a] < *codes[b];
        return d.textes[a] < d.textes[b];
    });
    d.rangs.resize(ordre.size());
    // Turns the sorted list around: ordre {2, 0, 1} gives rangs {1, 2, 0}.
    for (std::uint32_t r = 0; r < ordre.size(); ++r) d.rangs[ordre[r]] = r;
    return d;
}
