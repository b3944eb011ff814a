// Placement of any text through any pointers into any areas: a placement
// either writes nothing, or leaves every byte outside the areas as it was
// and every pointer's string readable through its new value.
#include <algorithm>

#include "data/error.hpp"
#include "data/output.hpp"
#include "fuzz/fuzz.hpp"
#include "tables/pointeurs.hpp"
#include "text/espace_libre.hpp"

std::vector<std::string> fuzz::graines()
{
    // Options, areas (start and length, in pairs), pointers, then the text.
    return {std::string("\x00\x02\x04\x10\x08\x30\x10\x03\x00\x04\x08", 11) + "OUI\xFFNON\xFF" "FIN\xFF",
            std::string("\x11\x03\x00\x08\x08\x08\x20\x20\x04\x00\x02\x06\x07", 13) + "AB\xFF" "CDEF\xFF" "AB\xFF",
            std::string("\x2A\x01\x00\x40\x02\x00\x03", 7) + "HELLO WORLD"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    if (n < 2) return 0;
    // Byte 0: alignment (1 to 4), filler or none, sharing, end code or none.
    Espace_libre::Options o;
    o.alignement = 1 + (d[0] & 3);
    if (d[0] & 4) o.remplissage = d[0];
    o.partager = (d[0] & 8) == 0;
    if (d[0] & 16) o.code_fin = Espace_libre::code_fin((d[0] & 32) ? "FFFF" : "FF");
    std::size_t i = 1;
    const std::size_t nombre_aires = d[i++] % 5;
    Espace_libre e;
    std::vector<std::pair<int, int>> aires;
    for (std::size_t a = 0; a < nombre_aires && i + 1 < n; ++a, i += 2) {
        aires.push_back({d[i], d[i] + d[i + 1] % 64});
        e.ajouter(aires.back().first, aires.back().second);
    }
    const std::size_t nombre = i < n ? d[i++] % 12 : 0;
    std::vector<std::uint32_t> valeurs;
    for (std::size_t k = 0; k < nombre && i < n; ++k) valeurs.push_back(d[i++]);
    const std::string octets(reinterpret_cast<const char*>(d + i), n - i);

    const std::string rom_avant(320, '.');
    const std::string nom = fuzz::chemin("jeu.rom");
    fuzz::ecrire(nom, rom_avant);
    Buffer texte;
    texte.push(octets);
    Table_pointeurs p;
    for (std::size_t k = 0; k < valeurs.size(); ++k) p.ajouter(Pointeur(std::uint32_t(k + 1), valeurs[k], 4));
    Output_buffer messages;
    bool place = false;
    try {
        Fichier rom(nom.c_str(), "rb+");
        place = e.placer(texte, p, rom, o, messages);
        rom.close();
    } catch (const error&) {
        // A refusal: nothing written.
        if (fuzz::lire(nom) != rom_avant) std::abort();
        return 0;
    }
    const std::string rom = fuzz::lire(nom);
    if (!place) {
        if (rom != rom_avant) std::abort();
        return 0;
    }
    for (std::size_t k = 0; k < rom.size(); ++k) {
        const bool dans = std::any_of(aires.begin(), aires.end(),
                                      [&](const auto& a) { return int(k) >= a.first && int(k) < a.second; });
        if (!dans && rom[k] != '.') std::abort();
    }
    // Each pointer's string, up to the next value or its end code, is where
    // its new value says.
    for (std::size_t k = 0; k < valeurs.size(); ++k) {
        std::size_t fin = octets.size();
        if (o.code_fin.taille()) {
            const std::size_t c = octets.find(std::string(o.code_fin.vue()), valeurs[k]);
            if (c != std::string::npos) fin = c + o.code_fin.taille();
        } else {
            for (const std::uint32_t w : valeurs)
                if (w > valeurs[k] && w < fin) fin = w;
        }
        const std::string attendu = octets.substr(valeurs[k], fin - valeurs[k]);
        if (rom.compare(p.pointeur(k).valeur, attendu.size(), attendu) != 0) std::abort();
    }
    return 0;
}
