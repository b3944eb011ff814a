#pragma once
// An owned byte string: the code of a character table entry. Ordered
// shorter-first, then byte by byte compared unsigned, so every one-byte code
// sorts before every two-byte code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Output;

class Octets {
public:
    Octets() = default;
    Octets(const std::uint8_t* octets, std::size_t nombre) : octets_(octets, octets + nombre) {}
    // Bytes read from hexadecimal digits (see depuis_hexa).
    explicit Octets(std::string_view hexa) { depuis_hexa(hexa); }

    // Replaces the content by the bytes the digits give: with an odd count
    // the first digit alone makes the first byte ("123" gives 01 23); a group
    // that is not hexadecimal gives 00. Never fails.
    Octets& depuis_hexa(std::string_view hexa);

    std::uint32_t taille() const { return static_cast<std::uint32_t>(octets_.size()); }
    std::uint8_t octet(std::size_t i) const { return octets_[i]; }
    const std::uint8_t* data() const { return octets_.data(); }
    // The bytes seen as characters, for hashing and raw comparisons.
    std::string_view vue() const
    {
        return {reinterpret_cast<const char*>(octets_.data()), octets_.size()};
    }

    bool operator<(const Octets& autre) const
    {
        if (octets_.size() != autre.octets_.size()) return octets_.size() < autre.octets_.size();
        return octets_ < autre.octets_;
    }
    bool operator==(const Octets& autre) const { return octets_ == autre.octets_; }
    bool operator!=(const Octets& autre) const { return octets_ != autre.octets_; }

    // Two upper-case digits per byte, no separator ("0AFF").
    std::string en_hexa() const;
    // Each byte, in order, as one character of the sink.
    void ecrire(Output& o) const;

private:
    std::vector<std::uint8_t> octets_;
};
