/*
 * Converts the byte string from and to hexadecimal text and sends it raw to a sink.
 */
#include "tables/octets.hpp"

#include "data/output.hpp"
#include "tables/texte.hpp"

Octets& Octets::depuis_hexa(std::string_view hexa)
{
    std::vector<std::uint8_t> octets;
    octets.reserve(hexa.size() / 2 + hexa.size() % 2);
    // With an odd count the first digit alone makes the first byte.
    std::size_t i = 0;
    if (hexa.size() % 2) {
        bool ok;
        octets.push_back(static_cast<std::uint8_t>(lire_entier(hexa.substr(0, 1), 16, ok)));
        i = 1;
    }
    // After a lone first digit i is 1, so an even number of digits remains and each group is a
    // full pair.
    for (; i < hexa.size(); i += 2) {
        bool ok;
        octets.push_back(static_cast<std::uint8_t>(lire_entier(hexa.substr(i, 2), 16, ok) & 0xFF));
    }
    // Replaced only now, so hexa may view the old content while it is read.
    octets_ = std::move(octets);
    return *this;
}

std::string Octets::en_hexa() const
{
    static const char chiffres[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(octets_.size() * 2);
    for (std::uint8_t o : octets_) {
        r += chiffres[o >> 4];
        r += chiffres[o & 0x0F];
    }
    return r;
}

void Octets::ecrire(Output& o) const
{
    for (std::uint8_t c : octets_) o << static_cast<char>(c);
}
