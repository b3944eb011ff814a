#include "tools/sompak/codec.hpp"

#include "tools/sompak/decodage.hpp"
#include "tools/sompak/ecriture_en_fond.hpp"

#include <algorithm>
#include <cstring>

namespace sompak {

Anneau::Anneau()
{
    std::memset(octets_, 0, sizeof octets_);
    std::memset(places_, 0, sizeof places_);
    for (auto& word : places_[0]) word = ~std::uint64_t(0);
}

void Anneau::fixer(int position, std::uint8_t value)
{
    position &= 0xFF;
    const std::uint8_t old = octets_[position];
    if (old == value) return;
    const unsigned low = 255 - position, high = 511 - position;
    places_[old][low >> 6] &= ~(std::uint64_t(1) << (low & 63));
    places_[old][high >> 6] &= ~(std::uint64_t(1) << (high & 63));
    places_[value][low >> 6] |= std::uint64_t(1) << (low & 63);
    places_[value][high >> 6] |= std::uint64_t(1) << (high & 63);
    octets_[position] = octets_[position + taille_anneau] = value;
}

void Anneau::charger(int position, const std::uint8_t* from, std::size_t count)
{
    position &= 0xFF;
    // Inside a run the ring already holds these bytes: nothing to index.
    if (count <= std::size_t(taille_anneau) && std::memcmp(octets_ + position, from, count) == 0) return;
    for (std::size_t i = 0; i < count; ++i) fixer(position + int(i), from[i]);
}

namespace {

// A set of candidates, bit t standing for the ring position P - 1 - t.
struct Candidats {
    std::uint64_t w[4];
    bool empty() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
};

// The candidates q of a search at `position` with ring[q + offset] == value.
// Positions are stored reversed and twice over, so this is one 256-bit
// window of the stored 512 bits, read from bit (-(position + offset)) mod 256.
inline Candidats candidats_de(const Anneau& ring, std::uint8_t value, int position, int offset)
{
    const std::uint64_t* stored = ring.places(value);
    const unsigned from = (256u - unsigned(position + offset)) & 0xFF;
    const unsigned word = from >> 6, bit = from & 63;
    Candidats c;
    for (unsigned j = 0; j < 4; ++j)
        c.w[j] = (stored[word + j] >> bit) | ((stored[word + j + 1] << 1) << (63 - bit));
    return c;
}

inline int plus_bas(std::uint64_t w) { return __builtin_ctzll(w); }

// Number of equal leading bytes of a and b, at most 17.
inline int longueur_commune(const std::uint8_t* a, const std::uint8_t* b)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return plus_bas(x ^ y) >> 3;
    std::memcpy(&x, a + 8, 8);
    std::memcpy(&y, b + 8, 8);
    if (x != y) return 8 + (plus_bas(x ^ y) >> 3);
    return 16 + (a[16] == b[16]);
#else
    int k = 0;
    while (k < copie_max && a[k] == b[k]) ++k;
    return k;
#endif
}

inline int plus_proche(const Candidats& c, int position)
{
    int j = 0;
    while (c.w[j] == 0) ++j;
    return (position - 1 - (j * 64 + plus_bas(c.w[j]))) & 0xFF;
}

// Keeps the candidates that also match byte `k` of the look-ahead.
inline void restreindre(Candidats& c, const Anneau& ring, int position, int k)
{
    const Candidats next = candidats_de(ring, ring.miroir()[position + k], position, k);
    for (int j = 0; j < 4; ++j) c.w[j] &= next.w[j];
}

// The candidates of a search at `position` that match its first byte.
inline Candidats premiers_candidats(const Anneau& ring, int position)
{
    Candidats c = candidats_de(ring, ring.miroir()[position], position, 0);
    c.w[3] &= (std::uint64_t(1) << (fenetre - 192)) - 1;  // t < 239 only
    return c;
}

// Whether some candidate of a search at `position` matches `length` bytes
// (2 to 17): the nearest one that matches two is compared, the others are
// only narrowed byte by byte.
bool copie_possible(const Anneau& ring, int position, int length)
{
    position &= 0xFF;
    Candidats c = premiers_candidats(ring, position);
    if (c.empty()) return false;
    restreindre(c, ring, position, 1);
    if (c.empty()) return false;
    const std::uint8_t* bytes = ring.miroir();
    if (longueur_commune(bytes + plus_proche(c, position), bytes + position) >= length) return true;
    for (int k = 2; k < length && !c.empty(); ++k) restreindre(c, ring, position, k);
    return !c.empty();
}

// Runs of one value and short repeated patterns: when the distance of the
// last full copy (or 1) gives all 17 bytes again, the answer is the nearest
// distance that does, found without a search. 0 when that distance does not.
constexpr int periode_max = 16;
inline int pleine_a_periode(const Anneau& ring, int position, int periode, int& source)
{
    const std::uint8_t* bytes = ring.miroir();
    if (longueur_commune(bytes + ((position - periode) & 0xFF), bytes + position) < copie_max) return 0;
    int d = 1;
    while (d < periode && longueur_commune(bytes + ((position - d) & 0xFF), bytes + position) < copie_max) ++d;
    source = (position - d) & 0xFF;
    return copie_max;
}

// Inside a run of one value: when the ring holds it from the byte before
// `position` through the whole look-ahead, every item is a full copy from
// that byte for as long as the input ahead goes on with the value. The
// number of such items whose loads stay inside the input and the run; 0
// when the ring does not hold a run there.
std::size_t copies_de_suite(const Anneau& ring, int position, const std::uint8_t* input, std::size_t next, std::size_t size)
{
    const std::uint8_t* bytes = ring.miroir() + ((position - 1) & 0xFF);
    const std::uint8_t v = bytes[0];
    if (bytes[1] != v || longueur_commune(bytes, bytes + 1) < copie_max) return 0;
    std::size_t end = next;
    while (end < size && input[end] == v) ++end;
    return (end - next) / copie_max;
}

}  // namespace

int findSequence(const Anneau& ring, int position, int& source)
{
    position &= 0xFF;
    const std::uint8_t* bytes = ring.miroir();
    const Candidats one = premiers_candidats(ring, position);
    if (one.empty()) {
        source = 0;
        return 0;
    }
    Candidats c = one;
    restreindre(c, ring, position, 1);
    if (c.empty()) {
        source = plus_proche(one, position);
        return 1;
    }
    // The nearest candidate first: inside a run or a repeated tile it is
    // usually the answer. Any better one matches at least one byte more, so
    // the others are narrowed to those before any is compared.
    source = plus_proche(c, position);
    int best = longueur_commune(bytes + source, bytes + position);
    if (best == copie_max) return best;
    for (int k = 2; k <= best && !c.empty(); ++k) restreindre(c, ring, position, k);
    for (int j = 0; j < 4; ++j) {
        for (std::uint64_t w = c.w[j]; w != 0; w &= w - 1) {
            const int q = (position - 1 - (j * 64 + plus_bas(w))) & 0xFF;
            const int length = longueur_commune(bytes + q, bytes + position);
            if (length > best) {
                best = length;
                source = q;
                if (length == copie_max) return length;
            }
        }
    }
    return best;
}

// The lengths of a pair of copies, shared by one byte: the first copy of a
// pair writes it with its own length in the high half, the second fills
// the low half.
struct Longueurs {
    std::size_t octet = 0;  // where the open pair's byte is
    bool ouverte = false;

    // A copy item: its source, then the pair's byte for the first of a pair.
    void copie(std::vector<std::uint8_t>& output, int source, int length)
    {
        output.push_back(std::uint8_t(source));
        if (ouverte) {
            output[octet] |= std::uint8_t(length - copie_min);
        } else {
            octet = output.size();
            output.push_back(std::uint8_t((length - copie_min) << 4));
        }
        ouverte = !ouverte;
    }
};

std::size_t compressData(const std::uint8_t* input, std::vector<std::uint8_t>& output,
                         std::size_t size)
{
    output.clear();
    output.reserve(std::max<std::size_t>(3, size + size / 8 + 3));
    Anneau ring;
    std::size_t next = std::min<std::size_t>(size, copie_max);
    for (std::size_t i = 0; i < next; ++i) ring.fixer(debut_anneau + int(i), input[i]);
    int remplissage = int((debut_anneau + next) & 0xFF);
    int position = debut_anneau;
    std::size_t done = 0;  // input bytes the items written so far stand for

    std::size_t control = 0;
    int items = 0;
    Longueurs longueurs;
    int periode = 1;  // distance of the last full copy, when it was short
    output.push_back(0);
    while (done < size) {
        if (items == 8) {
            control = output.size();
            output.push_back(0);
            items = 0;
        }
        if (const std::size_t k = copies_de_suite(ring, position, input, next, size)) {
            // Each item of the run is a copy of 17 bytes from the byte just
            // before it, as a search would find; the bytes it loads into the
            // ring are the run's value again.
            for (std::size_t j = 0; j < k; ++j) {
                if (items == 8) {
                    control = output.size();
                    output.push_back(0);
                    items = 0;
                }
                longueurs.copie(output, (position - 1) & 0xFF, copie_max);
                ++items;
                position = (position + copie_max) & 0xFF;
            }
            const std::size_t load = k * copie_max;
            if (load >= std::size_t(taille_anneau))
                ring.charger(0, input + next + load - taille_anneau, taille_anneau);
            else
                ring.charger(remplissage, input + next, load);
            done += load;
            next += load;
            remplissage = int((remplissage + load) & 0xFF);
            periode = 1;
            continue;
        }
        int source = 0;
        int length = pleine_a_periode(ring, position, periode, source);
        if (length == 0) length = findSequence(ring, position, source);
        // A longer match one byte later makes this byte a literal; the
        // second search only has to tell whether one longer exists at all.
        bool litteral = length < copie_min;
        if (!litteral && length < copie_max) {
            litteral = copie_possible(ring, position + 1, length + 1);
        }
        int avance;
        if (litteral) {
            output[control] |= std::uint8_t(0x80 >> items);
            output.push_back(ring[position]);
            avance = 1;
        } else {
            longueurs.copie(output, source, length);
            avance = length;
        }
        periode = !litteral && length == copie_max ? std::min((position - source) & 0xFF, periode_max) : 1;
        ++items;
        position = (position + avance) & 0xFF;
        done += std::size_t(avance);
        const std::size_t load = std::min<std::size_t>(std::size_t(avance), size - next);
        ring.charger(remplissage, input + next, load);
        next += load;
        remplissage = (remplissage + int(load)) & 0xFF;
    }
    return output.size();
}

std::size_t decompresser_flux(std::size_t size, const Lire_flux& read, const Ecrire_donnees& write, bool en_fond)
{
    if (size == 0) return 0;
    const std::size_t block = std::min(size, bloc_donnees);
    const std::size_t room = historique + block + donnees_groupe + copie_max;
    // Written on a thread of its own, a block stays as it is while the
    // next one is made in the other buffer.
    const bool deux = en_fond && size > block;
    std::vector<std::uint8_t> sorties[2];
    sorties[0].resize(room, 0);
    if (deux) sorties[1].resize(room);
    std::uint8_t* out = sorties[0].data();
    Ecriture_en_fond ecriture(write, deux);
    std::vector<std::uint8_t> in(bloc_flux + flux_groupe + copie_max + flux_groupe);
    std::size_t i = 0, end = 0, ecartes = 0;  // stream bytes before in[0]
    bool flux_fini = false;
    std::size_t o = historique, made = 0;        // data bytes before out[historique]
    unsigned decalage = debut_anneau;               // ring position of out[o] is (decalage + o) mod 256
    int en_attente = -1;                         // low half of the open pair's length byte
    for (;;) {
        const std::size_t limit = size - made <= room ? historique + (size - made) : SIZE_MAX;
        if (o >= limit) break;
        if (o >= historique + block) {
            const std::size_t n = o - historique;
            if (!ecriture.remettre(out + historique, n)) return donnees_non_ecrites;
            std::uint8_t* suivante = deux && out == sorties[0].data() ? sorties[1].data() : sorties[0].data();
            std::memmove(suivante, out + o - historique, historique);
            out = suivante;
            decalage = (decalage + unsigned(n)) & 0xFF;
            made += n;
            o = historique;
            continue;
        }
        if (end - i < flux_groupe && !flux_fini) {
            std::memmove(in.data(), in.data() + i, end - i);
            ecartes += i;
            end -= i;
            i = 0;
            while (end < flux_groupe && !flux_fini) {
                const std::size_t n = read(in.data() + end, bloc_flux + flux_groupe - end);
                flux_fini = n == 0;
                end += n;
            }
        }
        if (end - i >= flux_groupe && limit - o >= donnees_groupe) {
            // Group after group while the stream at hand, the room before
            // the limit and the block allow: the checks above would let
            // each of them through.
            const std::size_t stop = std::min(limit - donnees_groupe, historique + block - 1);
            decoder_groupes(in.data(), i, end, out, o, stop, decalage, en_attente);
        } else if (end - i >= flux_groupe) {
            decoder_groupe<false>(in.data(), i, end, out, o, limit, decalage, en_attente);
        } else if (!decoder_groupe<true>(in.data(), i, end, out, o, limit, decalage, en_attente)) {
            // A write that failed before stopped the decoding first.
            return ecriture.finir() ? flux_epuise : donnees_non_ecrites;
        }
    }
    if (!ecriture.remettre(out + historique, size - made) || !ecriture.finir()) return donnees_non_ecrites;
    return ecartes + i;
}

std::size_t decompressData(const std::uint8_t* compressed, std::size_t available,
                           std::uint8_t* output, std::size_t size)
{
    std::size_t given = 0, made = 0;
    return decompresser_flux(
        size,
        [&](std::uint8_t* to, std::size_t most) {
            const std::size_t n = std::min(most, available - given);
            // An empty stream or output may come as a null pointer.
            if (n) std::memcpy(to, compressed + given, n);
            given += n;
            return n;
        },
        [&](const std::uint8_t* from, std::size_t n) {
            if (n) std::memcpy(output + made, from, n);
            made += n;
            return true;
        });
}

}  // namespace sompak
