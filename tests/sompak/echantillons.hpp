#pragma once
// Seeded sample data of the kinds a ROM holds: text, random bytes (already
// packed data), runs, repeated tiles, and a mix of them. Only the raw output
// of std::mt19937 is used, so the bytes are the same everywhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace echantillons {

using Suite_octets = std::vector<std::uint8_t>;

inline unsigned sous(std::mt19937& rng, unsigned n) { return unsigned(rng() % n); }

inline void octets_au_hasard(std::mt19937& rng, Suite_octets& out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) out.push_back(std::uint8_t(rng()));
}

// Dialogue-like text: words, spaces, punctuation and line ends.
inline void texte(std::mt19937& rng, Suite_octets& out, std::size_t n)
{
    static const char* const words[] = {
        "the", "of", "and", "to", "you", "a", "in", "is", "sword", "king", "castle", "north",
        "Hero", "must", "find", "the crystal", "before", "night", "falls", "gold", "potion",
        "le", "la", "de", "et", "un", "une", "est", "dans", "pour", "château", "épée",
        "Bienvenue", "voyageur", "Merci", "Au revoir", "magie", "forêt", "village", "<PT0001>"};
    const std::size_t end = out.size() + n;
    std::size_t line = 0;
    while (out.size() < end) {
        const std::string w = words[sous(rng, sizeof words / sizeof *words)];
        for (char c : w) out.push_back(std::uint8_t(c));
        line += w.size() + 1;
        const unsigned r = sous(rng, 16);
        out.push_back(r == 0 ? '.' : r == 1 ? ',' : r == 2 ? '!' : ' ');
        if (line > 28) {
            out.push_back('\n');
            line = 0;
        }
    }
    out.resize(end);
}

// Runs of one byte, 1 to 64 long, mostly of a few common values.
inline void suites(std::mt19937& rng, Suite_octets& out, std::size_t n)
{
    const std::size_t end = out.size() + n;
    while (out.size() < end) {
        const unsigned pick = sous(rng, 4);
        const std::uint8_t v = pick == 0 ? 0x00 : pick == 1 ? 0xFF : std::uint8_t(rng());
        for (unsigned k = 1 + sous(rng, 64); k > 0 && out.size() < end; --k) out.push_back(v);
    }
}

// Long runs of one value, 200 to 4096 bytes, with a few bytes between them.
inline void longues_suites(std::mt19937& rng, Suite_octets& out, std::size_t n)
{
    const std::size_t end = out.size() + n;
    while (out.size() < end) {
        const std::uint8_t v = sous(rng, 2) ? 0x00 : std::uint8_t(rng());
        for (unsigned k = 200 + sous(rng, 3897); k > 0 && out.size() < end; --k) out.push_back(v);
        for (unsigned k = sous(rng, 4); k > 0 && out.size() < end; --k) out.push_back(std::uint8_t(rng()));
    }
}

// 16-byte tiles drawn from a small set, now and then a new one.
inline void tuiles(std::mt19937& rng, Suite_octets& out, std::size_t n)
{
    Suite_octets set[12];
    for (auto& t : set) octets_au_hasard(rng, t, 16);
    const std::size_t end = out.size() + n;
    while (out.size() < end) {
        if (sous(rng, 10) == 0) {
            Suite_octets fresh;
            octets_au_hasard(rng, fresh, 16);
            set[sous(rng, 12)] = fresh;
        }
        const Suite_octets& t = set[sous(rng, 12)];
        for (std::size_t k = 0; k < t.size() && out.size() < end; ++k) out.push_back(t[k]);
    }
}

// Random bytes with stretches that repeat what stood exactly `distance`
// bytes before: matches right at and just past the window's edges.
inline void repetitions(std::mt19937& rng, Suite_octets& out, std::size_t n, std::size_t distance)
{
    const std::size_t end = out.size() + n;
    while (out.size() < end) {
        if (out.size() >= distance && sous(rng, 3) == 0) {
            for (unsigned k = 1 + sous(rng, 24); k > 0 && out.size() < end; --k)
                out.push_back(out[out.size() - distance]);
        } else {
            out.push_back(std::uint8_t(rng()));
        }
    }
}

// Random bytes of an alphabet of `letters` values: many short matches.
inline void alphabet(std::mt19937& rng, Suite_octets& out, std::size_t n, unsigned letters)
{
    for (std::size_t i = 0; i < n; ++i) out.push_back(std::uint8_t('a' + sous(rng, letters)));
}

enum class Genre { texte, hasard, suites, tuiles, melange, zeros, longues_suites };

// Chunks of 1 to 8 KiB of every kind, in random order.
inline void melange(std::mt19937& rng, Suite_octets& out, std::size_t n)
{
    const std::size_t end = out.size() + n;
    while (out.size() < end) {
        const std::size_t chunk = std::min<std::size_t>(end - out.size(), 1024 * (1 + sous(rng, 8)));
        switch (sous(rng, 4)) {
        case 0: texte(rng, out, chunk); break;
        case 1: octets_au_hasard(rng, out, chunk); break;
        case 2: suites(rng, out, chunk); break;
        default: tuiles(rng, out, chunk); break;
        }
    }
}

inline Suite_octets fabriquer(Genre kind, std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Suite_octets out;
    out.reserve(n);
    switch (kind) {
    case Genre::texte: texte(rng, out, n); break;
    case Genre::hasard: octets_au_hasard(rng, out, n); break;
    case Genre::suites: suites(rng, out, n); break;
    case Genre::tuiles: tuiles(rng, out, n); break;
    case Genre::melange: melange(rng, out, n); break;
    case Genre::zeros: out.assign(n, 0); break;
    case Genre::longues_suites: longues_suites(rng, out, n); break;
    }
    return out;
}

}  // namespace echantillons
