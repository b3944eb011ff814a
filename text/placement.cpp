#include "text/placement.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "data/error.hpp"

namespace placement {

namespace {

// Where the end code stands in the text. A one-byte code is found a bit
// per byte in one pass over the text, so that the next one after any offset
// is a word or two away instead of a search of its own; a longer code is
// searched for.
class Codes_fin {
public:
    Codes_fin(std::string_view octets, std::string_view code) : octets_(octets), code_(code)
    {
        if (code.size() != 1) return;
        const std::size_t n = octets.size();
        const auto* p = reinterpret_cast<const unsigned char*>(octets.data());
        const unsigned char c = static_cast<unsigned char>(code[0]);
        mots_.assign(n / 64 + 1, 0);
        std::size_t i = 0;
#ifdef __SSE2__
        const __m128i cible = _mm_set1_epi8(static_cast<char>(c));
        for (; i + 64 <= n; i += 64) {
            std::uint64_t m = 0;
            for (int k = 0; k < 4; ++k) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
                m |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, cible)))) << (16 * k);
            }
            mots_[i / 64] = m;
        }
#endif
        for (; i < n; ++i)
            if (p[i] == c) mots_[i / 64] |= std::uint64_t(1) << (i % 64);
    }

    // The first code at or after `depuis`, or npos.
    std::size_t suivant(std::size_t depuis) const
    {
        if (code_.size() != 1) return octets_.find(code_, depuis);
        if (depuis >= octets_.size()) return std::string_view::npos;
        std::size_t k = depuis / 64;
        std::uint64_t m = mots_[k] & (~std::uint64_t(0) << (depuis % 64));
        while (m == 0) {
            if (++k == mots_.size()) return std::string_view::npos;
            m = mots_[k];
        }
        return k * 64 + static_cast<std::size_t>(__builtin_ctzll(m));
    }

private:
    std::string_view octets_, code_;
    std::vector<std::uint64_t> mots_;  // bit i%64 of word i/64: byte i is the code
};

std::uint64_t lire64(const std::uint8_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

std::uint64_t empreinte(const std::uint8_t* p, std::size_t n)
{
    // Sixteen bytes a step in two independent lanes: the strings of a whole
    // script are hashed in a small part of the time it took to encode them.
    std::uint64_t a = 0x9E3779B97F4A7C15ull ^ n, b = 0xC2B2AE3D27D4EB4Full;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        a = (a ^ lire64(p + i)) * 0xFF51AFD7ED558CCDull;
        b = (b ^ lire64(p + i + 8)) * 0xC4CEB9FE1A85EC53ull;
        a ^= a >> 32;
        b ^= b >> 29;
    }
    if (n >= 8) {
        if (i + 8 < n) a = (a ^ lire64(p + i)) * 0xFF51AFD7ED558CCDull;
        b ^= lire64(p + n - 8);  // the last eight bytes, read again in part
    } else {
        std::uint64_t w = 0;
        for (; i < n; ++i) w |= std::uint64_t(p[i]) << (8 * i);
        b ^= w;
    }
    // The finaliser of MurmurHash3: every bit of the input reaches the low bits.
    std::uint64_t h = a ^ (b * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// A hash of a string's length and of three words of it (its first, middle
// and last eight bytes): no loop, so that every string costs the same few
// steps. Strings that differ elsewhere share it and are told apart by their
// bytes; when too many do, the whole-string hash above takes its place.
std::uint64_t empreinte_rapide(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t a, b, c;
    if (n >= 8) {
        a = lire64(p);
        b = lire64(p + (n - 8) / 2);
        c = lire64(p + n - 8);
    } else {
        std::uint32_t x = 0, y = 0;
        if (n >= 4) {
            std::memcpy(&x, p, 4);
            std::memcpy(&y, p + n - 4, 4);
        } else if (n > 0) {
            x = p[0] | std::uint32_t(p[n / 2]) << 8 | std::uint32_t(p[n - 1]) << 16;
        }
        a = x;
        b = y;
        c = 0;
    }
    std::uint64_t h = (a ^ 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull;
    h ^= (b ^ (h >> 29)) * 0xC4CEB9FE1A85EC53ull;
    h ^= (c ^ n) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

// The blocks by decreasing size, equal sizes in the order of the text.
std::vector<Indice> ordre_par_taille(const std::vector<Bloc>& blocs)
{
    auto taille = [&](std::size_t b) { return std::size_t(blocs[b].fin - blocs[b].debut); };
    std::size_t plus_grande = 0;
    for (std::size_t b = 0; b < blocs.size(); ++b) plus_grande = std::max(plus_grande, taille(b));
    std::vector<Indice> ordre(blocs.size());
    if (plus_grande > 4 * blocs.size() + 4096) {
        for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = Indice(i);
        std::stable_sort(ordre.begin(), ordre.end(), [&](Indice a, Indice b) { return taille(a) > taille(b); });
        return ordre;
    }
    // Sizes are small next to the count: a counting sort, stable.
    std::vector<Indice> debut(plus_grande + 2, 0);
    for (std::size_t b = 0; b < blocs.size(); ++b) ++debut[plus_grande - taille(b) + 1];
    for (std::size_t t = 1; t < debut.size(); ++t) debut[t] += debut[t - 1];
    for (std::size_t b = 0; b < blocs.size(); ++b) ordre[debut[plus_grande - taille(b)]++] = Indice(b);
    return ordre;
}

// The hash of a block for the table below: the quick one made beforehand,
// or the whole string's.
struct Rapide {
    const std::uint64_t* rapides;
    const Bloc* blocs;
    std::uint64_t operator()(Indice b) const { return rapides[b]; }
    void preparer(Indice b) const
    {
        __builtin_prefetch(rapides + b);
        __builtin_prefetch(blocs + b);
    }
};

struct Entiere {
    const std::uint8_t* texte;
    const Bloc* blocs;
    Indice taille;
    std::uint64_t operator()(Indice b) const { return empreinte(texte + blocs[b].debut, taille); }
    void preparer(Indice b) const { __builtin_prefetch(texte + blocs[b].debut); }
};

// The blocks ordre[premier, dernier), all of one size, shared: each new
// string becomes copy `nombre` (counted on), a block of the same bytes as
// one before takes its copy. Open addressing, each slot the high half of a
// hash and the copy's number, so that a slot that does not match is passed
// over without reading the text. With abandon, false as soon as hashes have
// been shared by different strings more than once a block on the whole (the
// hash does not tell these strings apart: another one should be used); what
// it filled is then to be made again.
template <class Hacher>
bool partager_taille(const std::uint8_t* texte, const std::vector<Bloc>& blocs, const std::vector<Indice>& ordre,
                     std::size_t premier, std::size_t dernier, Hacher&& hacher, std::vector<std::uint64_t>& cases,
                     std::vector<Indice>& copie, std::vector<Copie>& copies, Indice& nombre, bool abandon)
{
    const std::size_t n = dernier - premier;
    const Indice taille = blocs[ordre[premier]].fin - blocs[ordre[premier]].debut;
    std::size_t capacite = 4;
    while (capacite < 2 * n) capacite *= 2;
    cases.assign(capacite, 0);
    std::size_t partages = 0;  // hashes met again on other bytes
    for (std::size_t i = premier; i < dernier; ++i) {
        // The blocks of one size are spread over the text: each is asked
        // for a few blocks ahead.
        if (i + 8 < dernier) hacher.preparer(ordre[i + 8]);
        const Indice b = ordre[i], debut = blocs[b].debut;
        const std::uint64_t h = hacher(b);
        const std::uint64_t haut = h & 0xFFFFFFFF00000000ull;
        for (std::size_t k = static_cast<std::size_t>(h) & (capacite - 1);; k = (k + 1) & (capacite - 1)) {
            const std::uint64_t c = cases[k];
            if (c == 0) {
                cases[k] = haut | (std::uint64_t(nombre) + 1);
                copie[b] = nombre;
                copies[nombre].debut = debut;
                copies[nombre++].taille = taille;
                break;
            }
            if ((c & 0xFFFFFFFF00000000ull) != haut) continue;
            const Indice numero = Indice(c & 0xFFFFFFFFu) - 1;
            if (std::memcmp(texte + copies[numero].debut, texte + debut, taille) == 0) {
                copie[b] = numero;
                break;
            }
            if (abandon && ++partages > n) return false;
        }
    }
    return true;
}

void ajouter_zone(std::vector<Zone>& zones, std::int64_t debut, std::int64_t fin)
{
    zones.emplace_back();
    zones.back().debut = debut;
    zones.back().fin = fin;
}

// The bytes a span changes: the whole span under a filler, else from its
// first string to the end of its last (empty when it holds none).
Zone portee(const Zone& piece, const Pose* poses, std::size_t n, int remplissage)
{
    if (remplissage >= 0) return piece;
    if (n == 0) return {piece.debut, piece.debut};
    return {poses[0].offset, poses[n - 1].offset + poses[n - 1].taille};
}

// Spans closer than this to one another are written together when the
// ROM's bytes between them must be read back anyway: a read of a few KiB
// costs less than a write of its own. A group is never larger than the
// second figure.
constexpr std::int64_t ecart_groupe = 16 * 1024;
constexpr std::int64_t taille_groupe = 4 * 1024 * 1024;

// Room for the bytes of a group, kept from one to the next; not cleared,
// as its bytes are always written before they are sent.
class Tampon {
public:
    std::uint8_t* obtenir(std::size_t n)
    {
        if (n > taille_) {
            octets_.reset(new std::uint8_t[n]);
            taille_ = n;
        }
        return octets_.get();
    }

private:
    std::unique_ptr<std::uint8_t[]> octets_;
    std::size_t taille_ = 0;
};

// n bytes at the ROM's current position, straight to the file: they are
// already gathered, the file's own buffer would only copy them again.
void ecrire_direct(Fichier& rom, const std::uint8_t* octets, std::size_t n)
{
    if (rom.write_raw(octets, 1, n) != n) throw fwrite_error::pour(rom.chemin());
}

// Writes the new bytes of spans [premiere, derniere) (their strings, and the
// filler over the rest when there is one), which run from `debut` to `fin`.
// When strings of one span leave bytes between them, the ROM's own bytes are
// read back over the whole range and it goes in one write (each string by
// itself when they cannot be read); otherwise each run of touching spans is
// written as it is, and the bytes between spans are not touched.
void ecrire_groupe(Fichier& rom, const std::vector<Zone>& pieces, std::size_t premiere, std::size_t derniere,
                   const Pose* poses, const std::vector<Indice>& debut_piece, const std::uint8_t* texte,
                   int remplissage, std::int64_t debut, std::int64_t fin, Tampon& memoire)
{
    const std::size_t taille = static_cast<std::size_t>(fin - debut);
    const Pose* const p = poses + debut_piece[premiere];
    const std::size_t n = debut_piece[derniere] - debut_piece[premiere];
    bool trous = false;  // between the strings of a span
    if (remplissage < 0)
        for (std::size_t i = premiere; i < derniere && !trous; ++i)
            for (Indice j = debut_piece[i]; j + 1 < debut_piece[i + 1] && !trous; ++j)
                trous = poses[j].offset + poses[j].taille != poses[j + 1].offset;
    std::uint8_t* const tampon = memoire.obtenir(taille);
    if (trous) {
        rom.seek(static_cast<std::int32_t>(debut), 0);
        if (rom.read_raw(tampon, 1, taille) != taille) {
            for (std::size_t i = 0; i < n; ++i) {
                rom.seek(static_cast<std::int32_t>(p[i].offset), 0);
                rom.ecrire(texte + p[i].debut, p[i].taille);
            }
            return;
        }
    }
    if (remplissage >= 0)
        for (std::size_t i = premiere; i < derniere; ++i)
            std::memset(tampon + (pieces[i].debut - debut), remplissage,
                        static_cast<std::size_t>(pieces[i].fin - pieces[i].debut));
    // The strings' bytes are spread over the text (they were placed by size):
    // each is asked for a few strings ahead of its copy.
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 32 < n) __builtin_prefetch(texte + p[i + 32].debut);
        std::memcpy(tampon + (p[i].offset - debut), texte + p[i].debut, p[i].taille);
    }
    if (trous) {
        rom.seek(static_cast<std::int32_t>(debut), 0);
        ecrire_direct(rom, tampon, taille);
        return;
    }
    std::int64_t d = -1, f = -1;  // the run of touching spans to write
    auto envoyer = [&] {
        if (f <= d) return;
        rom.seek(static_cast<std::int32_t>(d), 0);
        ecrire_direct(rom, tampon + (d - debut), static_cast<std::size_t>(f - d));
    };
    for (std::size_t i = premiere; i < derniere; ++i) {
        const Zone z = portee(pieces[i], poses + debut_piece[i], debut_piece[i + 1] - debut_piece[i], remplissage);
        if (z.fin == z.debut) continue;
        if (z.debut != f) {
            envoyer();
            d = z.debut;
        }
        f = z.fin;
    }
    envoyer();
}

}  // namespace

std::vector<Bloc> decouper(const Buffer& texte, const std::vector<Indice>& valeurs, const Octets& code)
{
    const std::size_t n = texte.bytes().size();
    // The tables of this file are filled a field at a time, in place: a
    // whole entry made apart and copied in is written in halves and read
    // back whole, which the processor cannot forward and waits for.
    std::vector<Bloc> blocs(valeurs.size());
    if (code.taille() == 0) {
        for (std::size_t i = 0; i < valeurs.size(); ++i) {
            blocs[i].debut = valeurs[i];
            blocs[i].fin = i + 1 < valeurs.size() ? valeurs[i + 1] : Indice(n);
        }
        return blocs;
    }
    const std::string_view octets(reinterpret_cast<const char*>(texte.data()), n);
    const std::string_view fin = code.vue();
    const Codes_fin codes(octets, fin);
    // The first end code at or after the last value searched from: it stays
    // the first for every later value up to it, so the text is read once.
    std::size_t trouve = std::string_view::npos;
    bool cherche = false;
    std::size_t k = 0;  // the blocks made
    for (const Indice v : valeurs) {
        if (!cherche || (trouve != std::string_view::npos && trouve < v)) {
            trouve = codes.suivant(v);
            cherche = true;
        }
        const Indice bout = Indice(trouve == std::string_view::npos ? n : trouve + fin.size());
        if (k > 0 && v < blocs[k - 1].fin) {
            blocs[k - 1].fin = std::max(blocs[k - 1].fin, bout);
        } else {
            blocs[k].debut = v;
            blocs[k].fin = bout;
            ++k;
        }
    }
    blocs.resize(k);
    return blocs;
}

std::vector<Copie> copies_a_placer(const std::uint8_t* texte, const std::vector<Bloc>& blocs, bool partager,
                                   std::vector<Indice>& ordre, std::vector<Indice>& copie)
{
    ordre = ordre_par_taille(blocs);
    std::vector<Copie> copies(blocs.size());
    // The quick hashes are made in the order of the text, which they read
    // once from start to end; the blocks of one size are spread over it.
    std::vector<std::uint64_t> rapides;
    if (partager) {
        rapides.resize(blocs.size());
        for (std::size_t b = 0; b < blocs.size(); ++b)
            rapides[b] = empreinte_rapide(texte + blocs[b].debut, blocs[b].fin - blocs[b].debut);
    }
    copie.resize(blocs.size());
    Indice nombre = 0;
    std::vector<std::uint64_t> cases;
    for (std::size_t i = 0; i < ordre.size();) {
        const Indice taille = blocs[ordre[i]].fin - blocs[ordre[i]].debut;
        std::size_t j = i + 1;
        while (j < ordre.size() && blocs[ordre[j]].fin - blocs[ordre[j]].debut == taille) ++j;
        // Identical strings have one size: they are looked for among the
        // blocks of that size alone, in a table made for them that stays in
        // the caches.
        if (!partager || j == i + 1) {
            for (; i < j; ++i) {
                copie[ordre[i]] = nombre;
                copies[nombre].debut = blocs[ordre[i]].debut;
                copies[nombre++].taille = taille;
            }
            continue;
        }
        const Indice avant = nombre;
        if (!partager_taille(texte, blocs, ordre, i, j, Rapide{rapides.data(), blocs.data()}, cases, copie, copies,
                             nombre, true)) {
            nombre = avant;
            partager_taille(texte, blocs, ordre, i, j, Entiere{texte, blocs.data(), taille}, cases, copie, copies,
                            nombre, false);
        }
        i = j;
    }
    copies.resize(nombre);
    return copies;
}

std::vector<Pose> poses_par_piece(const std::vector<Copie>& copies, std::size_t pieces,
                                  std::vector<Indice>& debut_piece)
{
    // The strings of each span, in ascending offset: within a span they were
    // placed one after the other, so a stable count by span is enough.
    debut_piece.assign(pieces + 1, 0);
    for (const Copie& c : copies) ++debut_piece[c.piece + 1];
    for (std::size_t i = 1; i < debut_piece.size(); ++i) debut_piece[i] += debut_piece[i - 1];
    std::vector<Pose> poses(copies.size());
    {
        std::vector<Indice> suivant(debut_piece.begin(), debut_piece.end() - 1);
        for (const Copie& c : copies) {
            Pose& p = poses[suivant[c.piece]++];
            p.offset = c.offset;
            p.debut = c.debut;
            p.taille = c.taille;
        }
    }
    return poses;
}

void ecrire_pieces(Fichier& rom, const std::vector<Zone>& pieces, const std::vector<Pose>& poses,
                   const std::vector<Indice>& debut_piece, const std::uint8_t* texte, int remplissage)
{
    Tampon tampon;
    auto portee_de = [&](std::size_t i) {
        return portee(pieces[i], poses.data() + debut_piece[i], debut_piece[i + 1] - debut_piece[i],
                      remplissage);
    };
    for (std::size_t i = 0; i < pieces.size();) {
        const Zone z = portee_de(i);
        std::size_t j = i + 1;
        if (z.fin == z.debut) {
            i = j;
            continue;
        }
        std::int64_t fin = z.fin;
        for (; j < pieces.size(); ++j) {
            const Zone y = portee_de(j);
            if (y.fin == y.debut) continue;
            if (y.debut - fin > ecart_groupe || y.fin - z.debut > taille_groupe) break;
            fin = y.fin;
        }
        ecrire_groupe(rom, pieces, i, j, poses.data(), debut_piece, texte, remplissage, z.debut, fin,
                      tampon);
        i = j;
    }
}

std::vector<Zone> zones_restantes(const std::vector<Zone>& pieces, const std::vector<Pose>& poses,
                                  const std::vector<Indice>& debut_piece)
{
    std::vector<Zone> libres;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Pose* p = poses.data() + debut_piece[i];
        const std::size_t k = debut_piece[i + 1] - debut_piece[i];
        std::int64_t d = pieces[i].debut;
        for (std::size_t j = 0; j < k; ++j) {
            if (p[j].offset > d) ajouter_zone(libres, d, p[j].offset);
            d = p[j].offset + p[j].taille;
        }
        if (d < pieces[i].fin) ajouter_zone(libres, d, pieces[i].fin);
    }
    return libres;
}

}  // namespace placement
