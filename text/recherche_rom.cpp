/*
 * Loads a whole ROM into memory, reporting failures instead of throwing them, and formats the text
 * of search results.
 */
#include "text/recherche_rom.hpp"

#include <algorithm>

#include "data/error.hpp"
#include "data/fichier.hpp"

void ajouter_hexa(std::string& s, std::uint32_t v, int chiffres)
{
    char c[8];
    int n = 0;
    // Digits come out lowest first and are then reversed; testing at the end lets 0 give one
    // digit. chiffres must not exceed 8, the buffer's size.
    do {
        c[n++] = "0123456789ABCDEF"[v & 15];
        v >>= 4;
    } while (v || n < chiffres);
    while (n) s += c[--n];
}

std::string hexa(std::uint32_t v, int chiffres)
{
    std::string s;
    ajouter_hexa(s, v, chiffres);
    return s;
}

std::string fin_de_recherche(std::size_t n)
{
    return "Recherche terminée : " + std::to_string(n) + " résultats !\n\n";
}

bool lire_rom(const char* chemin, std::vector<std::uint8_t>& octets, Rapport& rapport)
{
    try {
        Fichier f(chemin, "rb");
        // A negative size is taken as empty.
        octets.resize(static_cast<std::size_t>(std::max<std::int32_t>(f.taille_enregistree(), 0)));
        if (f.read_raw(octets.data(), 1, octets.size()) != octets.size())
            throw error(std::string("Erreur, le fichier \"") + chemin + "\" n'a pas pu être lu en entier");
        return true;
    } catch (const error& e) {
        rapport.messages() << e.message() << "\n";
        rapport.echouer();
        return false;
    }
}

