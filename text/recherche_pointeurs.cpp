// The search for pointer tables: the values a formula gives for the
// targets, met in the ROM alone or in runs.
#include "text/recherche.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>

#include "data/error.hpp"
#include "tables/evaluateur.hpp"
#include "text/recherche_rom.hpp"

namespace {

// The smallest t >= 0 with base + pente * t = v modulo 2^bits (bits 8 to
// 32), or -1 when there is none.
std::int64_t premier_rang(std::uint32_t base, std::uint32_t pente, std::uint32_t v, int bits)
{
    const std::uint64_t masque = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
    // The equation becomes a * t = c modulo 2^bits. The 64-bit difference may wrap below zero, and
    // the mask brings it back to the modulus.
    const std::uint64_t c = (static_cast<std::uint64_t>(v) - base) & masque;
    const std::uint64_t a = pente & masque;
    if (a == 0) return c == 0 ? 0 : -1;
    // With a = 2^g * impair, each product a * t is a multiple of 2^g, so c must be one too.
    // Dividing by 2^g leaves an odd factor, which can be inverted. With 8 bits, base 0x10, pente 6
    // and v 0x22: c = 18, g = 1, the inverse of 3 modulo 128 is 43, and 9 * 43 = 387 leaves t = 3.
    int g = 0;
    while (!((a >> g) & 1)) ++g;
    if (c & ((1ull << g) - 1)) return -1;
    const std::uint64_t impair = a >> g;
    // An odd number is its own inverse modulo 8, so three bits are right at the start, and the
    // steps carry that well past the 32 needed.
    std::uint64_t inverse = impair;  // Newton's steps: each doubles the good bits
    for (int k = 0; k < 6; ++k) inverse *= 2 - impair * inverse;
    // Solutions repeat every 2^(bits - g), so the narrower mask keeps the smallest one.
    return static_cast<std::int64_t>(((c >> g) * inverse) & (masque >> g));
}

// How many values a piece gives before they repeat, modulo 2^bits.
std::uint64_t periode(std::uint32_t pente, int bits)
{
    const std::uint64_t masque = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
    const std::uint64_t a = pente & masque;
    if (a == 0) return 1;
    int g = 0;
    while (!((a >> g) & 1)) ++g;
    // With 8 bits and a pente of 12, g is 2 and the values come back after 64 steps.
    return (masque >> g) + 1;
}

// The values that designate some offset of the zone, the formula's pieces
// over it cut to the pointer size. Sizes 1 to 3 keep one bit a value; size 4
// keeps sorted intervals, with a coarse map of their high bits before them.
class Designees {
public:
    Designees(std::vector<Morceau> morceaux, int taille) : morceaux_(std::move(morceaux)), bits_(8 * taille)
    {
        if (taille < 4) {
            bits_valeurs_.assign((std::size_t(1) << bits_) / 64 + 1, 0);
            for (const Morceau& m : morceaux_) {
                if (!m.valide) continue;
                // Past one period a piece only gives values already marked, so the walk can stop
                // there however long the piece is.
                const std::uint64_t n = std::min<std::uint64_t>(m.longueur, periode(m.pente, bits_));
                const std::uint32_t masque = (1u << bits_) - 1;
                for (std::uint64_t t = 0; t < n; ++t) {
                    const std::uint32_t v = (m.base + m.pente * static_cast<std::uint32_t>(t)) & masque;
                    bits_valeurs_[v >> 6] |= 1ull << (v & 63);
                }
            }
            return;
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> iv;  // [debut, fin] included
        auto intervalle = [&](std::uint32_t a, std::uint64_t n) {  // n values from a up
            // The end is computed in 64 bits so that a run past 0xFFFFFFFF shows and is split in
            // two: 4 values from 0xFFFFFFFE give [0xFFFFFFFE, 0xFFFFFFFF] and [0, 1].
            const std::uint64_t fin = a + n - 1;
            if (fin <= 0xFFFFFFFFull) {
                iv.push_back({a, static_cast<std::uint32_t>(fin)});
            } else {
                iv.push_back({a, 0xFFFFFFFFu});
                iv.push_back({0, static_cast<std::uint32_t>(fin - 0x100000000ull)});
            }
        };
        for (const Morceau& m : morceaux_) {
            if (!m.valide) continue;
            // Constant, rising and falling pieces each make one interval; a falling one is entered
            // from its lowest value, so base 100 over 5 offsets gives 96 to 100. Other slopes are
            // listed value by value when short, and otherwise kept whole for contient to solve,
            // which avoids storing one interval per value.
            if (m.pente == 0 || m.longueur == 1) intervalle(m.base, 1);
            else if (m.pente == 1) intervalle(m.base, m.longueur);
            else if (m.pente == 0xFFFFFFFFu) intervalle(m.base - (m.longueur - 1), m.longueur);
            else if (m.longueur <= 65536)
                for (std::uint32_t t = 0; t < m.longueur; ++t) intervalle(m.base + m.pente * t, 1);
            else
                progressions_.push_back(m);
        }
        std::sort(iv.begin(), iv.end());
        for (const auto& i : iv) {
            // Intervals that overlap or touch are joined, so the result is sorted and disjoint, as
            // the binary search in contient requires. The + 1 is done in 64 bits because an end of
            // 0xFFFFFFFF would wrap to 0. The larger end is kept since an interval may lie inside
            // the one before it.
            if (!intervalles_.empty() && static_cast<std::uint64_t>(intervalles_.back().second) + 1 >= i.first)
                intervalles_.back().second = std::max(intervalles_.back().second, i.second);
            else
                intervalles_.push_back(i);
        }
        grossiere_.assign(1u << 16, false);
        for (const auto& i : intervalles_)
            for (std::uint32_t h = i.first >> 16; h <= (i.second >> 16); ++h) grossiere_[h] = true;
        // The progressions must be marked here too, or contient would reject their values at its
        // first test.
        for (const Morceau& m : progressions_)
            for (std::uint32_t t = 0; t < m.longueur; ++t) grossiere_[(m.base + m.pente * t) >> 16] = true;
    }

    // Whether the values whose high 16 bits (all bits for sizes 1 and 2)
    // are h may hold a designated one; for sizes 1 and 2, whether h is one.
    bool seau(std::uint32_t h) const
    {
        if (bits_ <= 16) return contient(h);
        if (bits_ == 24) {
            // A bucket h covers the 256 values h * 256 to h * 256 + 255, which are exactly four
            // 64-bit words: for h = 0x12, the values from 0x1200 start at word 72.
            const std::uint64_t* w = &bits_valeurs_[h * 4];
            return (w[0] | w[1] | w[2] | w[3]) != 0;
        }
        return grossiere_[h];
    }

    bool contient(std::uint32_t v) const
    {
        if (bits_ < 32) return (bits_valeurs_[v >> 6] >> (v & 63)) & 1;
        if (!grossiere_[v >> 16]) return false;
        // Pairing v with the largest end finds the first interval that starts after v, so only the
        // one before it can hold v. With [10, 20] and [30, 40], 25 leads back to [10, 20], which
        // ends too early.
        auto i = std::upper_bound(intervalles_.begin(), intervalles_.end(),
                                  std::make_pair(v, 0xFFFFFFFFu));
        if (i != intervalles_.begin() && std::prev(i)->second >= v) return true;
        // The rank found is the smallest, so if it falls beyond the piece's length no other rank
        // can fit.
        for (const Morceau& m : progressions_) {
            const std::int64_t t = premier_rang(m.base, m.pente, v, 32);
            if (t >= 0 && t < m.longueur) return true;
        }
        return false;
    }

    // The lowest offset of the zone that v designates (v must be designated).
    std::uint32_t premier_offset(std::uint32_t v)
    {
        if (bits_ <= 16) {
            // The table is built at the first call only, for a search without long enough runs has
            // no use for it.
            if (premiers_.empty()) {
                premiers_.assign(std::size_t(1) << bits_, 0xFFFFFFFFu);
                for (const Morceau& m : morceaux_) {
                    if (!m.valide) continue;
                    const std::uint64_t n = std::min<std::uint64_t>(m.longueur, periode(m.pente, bits_));
                    for (std::uint32_t t = 0; t < n; ++t) {
                        std::uint32_t& x = premiers_[(m.base + m.pente * t) & ((1u << bits_) - 1)];
                        // The first offset to reach a value keeps it. This is the lowest one
                        // provided that the pieces come in rising order of debut, which the loop
                        // for sizes 3 and 4 below relies on as well. 0xFFFFFFFF marks a free entry
                        // and cannot be an offset, the ROM's size being read as a 32-bit signed
                        // number.
                        if (x == 0xFFFFFFFFu) x = m.debut + t;
                    }
                }
            }
            return premiers_[v];
        }
        // Tables often repeat a value, so the answer is kept to avoid solving each piece again.
        const auto c = cache_.find(v);
        if (c != cache_.end()) return c->second;
        std::uint32_t x = 0;
        for (const Morceau& m : morceaux_) {
            if (!m.valide) continue;
            const std::int64_t t = premier_rang(m.base, m.pente, v, bits_);
            if (t >= 0 && t < m.longueur) {
                x = m.debut + static_cast<std::uint32_t>(t);
                break;
            }
        }
        cache_.emplace(v, x);
        return x;
    }

private:
    std::vector<Morceau> morceaux_;
    int bits_;
    std::vector<std::uint64_t> bits_valeurs_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> intervalles_;
    // Only size 4 fills this, with pieces too long to list.
    std::vector<Morceau> progressions_;
    std::vector<bool> grossiere_;
    std::vector<std::uint32_t> premiers_;  // sizes 1 and 2: by value
    std::unordered_map<std::uint32_t, std::uint32_t> cache_;
};

// The targets' values, sorted, with the targets of each in the order given.
class Valeurs_cibles {
public:
    // All the calls to ajouter come first, then preparer once; chercher needs the sorted pairs.
    void ajouter(std::uint32_t valeur, std::uint32_t cible) { paires_.push_back({valeur, cible}); }
    void preparer()
    {
        std::stable_sort(paires_.begin(), paires_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // A target given twice is one target.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> uniques;
        for (const auto& p : paires_) {
            bool deja = false;
            // A repeated target has the same value each time, so looking back over the pairs of
            // that value is enough to find it.
            for (auto i = uniques.rbegin(); i != uniques.rend() && i->first == p.first && !deja; ++i)
                deja = i->second == p.second;
            if (!deja) uniques.push_back(p);
        }
        paires_ = std::move(uniques);
    }
    // The targets of value v: [debut, fin) of the sorted pairs.
    std::pair<std::size_t, std::size_t> chercher(std::uint32_t v) const
    {
        // Several targets can share a value once it is cut: at size 1, 0x1234 and 0x2234 both give
        // 0x34. A value that is no target's gives an empty range.
        const auto i = std::lower_bound(paires_.begin(), paires_.end(), v,
                                        [](const auto& p, std::uint32_t x) { return p.first < x; });
        auto j = i;
        while (j != paires_.end() && j->first == v) ++j;
        return {static_cast<std::size_t>(i - paires_.begin()), static_cast<std::size_t>(j - paires_.begin())};
    }
    std::uint32_t cible(std::size_t i) const { return paires_[i].second; }
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& paires() const { return paires_; }

private:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> paires_;
};

// Size 4 is set apart because shifting a 32-bit 1 by 32 is undefined.
std::uint32_t couper(std::uint32_t v, int taille) { return taille == 4 ? v : v & ((1u << (8 * taille)) - 1); }

template <int taille, bool petit>
std::uint32_t lire_valeur_rom(const std::uint8_t* q)
{
    if constexpr (taille == 1) {
        return q[0];
    } else if constexpr (taille == 3) {
        return petit ? q[0] | (q[1] << 8) | (q[2] << 16) : (q[0] << 16) | (q[1] << 8) | q[2];
    } else {
        using Mot = std::conditional_t<taille == 2, std::uint16_t, std::uint32_t>;
        Mot v;
        // The address may have any alignment, hence the copy. The bytes arrive in the host's
        // order, taken to be little-endian, and are swapped for big-endian pointers.
        std::memcpy(&v, q, sizeof v);
        if constexpr (!petit) {
            if constexpr (taille == 2) v = static_cast<Mot>(__builtin_bswap16(v));
            else v = __builtin_bswap32(v);
        }
        return v;
    }
}

// One pass over the ROM: the places of the targets' values, and the runs of
// designated values at each alignment.
template <int taille, bool petit>
void balayer(const std::vector<std::uint8_t>& rom, const Valeurs_cibles& cibles, const Designees& designees,
             std::uint32_t suite, Pointeurs_trouves& r, std::vector<std::uint32_t>& longueurs)
{
    // Without this test the subtraction below would wrap for a ROM shorter than one pointer.
    if (rom.size() < static_cast<std::size_t>(taille)) return;
    const std::size_t dernier = rom.size() - taille;
    // The length of the open run for each offset modulo taille, since interleaved runs advance
    // independently.
    std::uint32_t en_cours[taille] = {};
    auto clore = [&](std::size_t fin, int alignement) {
        const std::uint32_t n = en_cours[alignement];
        if (n >= suite) {
            // fin is the offset just after the run's last value: 5 values of 4 bytes closed at
            // 0x114 start at 0x100. The lengths go to longueurs at the same index as the run,
            // whose targets are filled in later.
            r.suites.push_back({static_cast<std::uint32_t>(fin - static_cast<std::size_t>(n) * taille), {}});
            longueurs.push_back(n);
        }
        en_cours[alignement] = 0;
    };
    // One look-up a position says at once what most values are not: bit 0,
    // some value of the bucket is designated; bit 1, some is a target's.
    // Buckets are the values themselves for sizes 1 and 2 (the look-up is
    // then the answer), their high 16 bits otherwise.
    constexpr int decalage = taille <= 2 ? 0 : 8 * taille - 16;
    std::vector<std::uint8_t> drapeaux(std::size_t(1) << (taille == 1 ? 8 : 16), 0);
    for (std::size_t h = 0; h < drapeaux.size(); ++h) drapeaux[h] = designees.seau(static_cast<std::uint32_t>(h));
    for (const auto& c : cibles.paires()) drapeaux[c.first >> decalage] |= 2;

    auto pas = [&](std::size_t p, int a) {
        const std::uint32_t v = lire_valeur_rom<taille, petit>(rom.data() + p);
        const std::uint8_t d = drapeaux[v >> decalage];
        if (__builtin_expect(d != 0, 0)) {
            // For sizes 3 and 4 the bucket may hold only other values; chercher then gives an
            // empty range and nothing is added. A value shared by several targets gives one place
            // for each.
            if (d & 2) {
                const auto [i, j] = cibles.chercher(v);
                for (std::size_t k = i; k < j; ++k)
                    r.places.push_back({static_cast<std::uint32_t>(p), cibles.cible(k)});
            }
            // Returning here keeps the run open. A bucket hit that contient refuses falls through
            // and closes the run like any other value.
            if ((d & 1) && (taille <= 2 || designees.contient(v))) {
                ++en_cours[a];
                return;
            }
        }
        if (__builtin_expect(en_cours[a] != 0, 0)) clore(p, a);
    };
    // The alignments in turn, so that each one's count has a place of its own.
    std::size_t p = 0;
    // p stays a multiple of taille, so a is the alignment of p + a. The condition ensures that the
    // whole group can be read: with 10 bytes and size 4, dernier is 6, and the group at 0 is the
    // only one.
    for (; p + taille <= dernier + 1; p += taille) {
#pragma GCC unroll 4
        for (int a = 0; a < taille; ++a) pas(p + a, a);
    }
    // The positions left over, 4 to 6 in that example, start again at alignment 0.
    for (int a = 0; p <= dernier; ++p, ++a) pas(p, a);
    // The runs still open end where their next value would not fit.
    for (std::size_t q = dernier + 1; q <= dernier + taille; ++q) {
        const int b = static_cast<int>(q % taille);
        if (en_cours[b]) clore(q, b);
    }
}

}  // namespace

Pointeurs_trouves chercher_pointeurs(const char* rom, const std::vector<std::uint32_t>& cibles, int taille,
                                     std::string_view formule, const Options_pointeurs& options,
                                     Rapport& rapport)
{
    Output& messages = rapport.messages();
    if (taille < 1 || taille > 4)
        throw error("La taille des pointeurs doit être comprise entre 1 et 4 (" + std::to_string(taille) + ")");
    if (options.suite < 1) throw error("Une suite de pointeurs compte au moins 1 pointeur");
    if (options.zone_fin < options.zone_debut) throw error("La zone finit avant de commencer");
    for (std::uint32_t c : cibles)
        if (c > 0x7FFFFFFFu) throw error("La cible $" + hexa(c) + " n'est pas un offset de la rom");
    // Declared outside the try because the formula is used until the runs are found.
    std::unique_ptr<Formule> f;
    try {
        verifier_formule(formule);
        f = std::make_unique<Formule>(formule);
    } catch (const math_error& e) {
        throw error("La formule \"" + std::string(formule) + "\" ne peut pas être lue : " + e.message());
    }

    messages << "Recherche de pointeurs dans le fichier '" << rom << "'...\n";
    std::vector<std::uint8_t> octets;
    if (!lire_rom(rom, octets, rapport)) return {};

    Valeurs_cibles valeurs;
    for (std::uint32_t c : cibles) {
        std::int32_t v;
        // A target for which the formula gives no value is left out of the search.
        if (f->valeur(static_cast<std::int32_t>(c), v))
            valeurs.ajouter(couper(static_cast<std::uint32_t>(v), taille), c);
    }
    valeurs.preparer();

    // The zone is cut to the ROM, and its start to its end, so a zone wholly past the ROM becomes
    // empty instead of inverted.
    const std::uint32_t fin = static_cast<std::uint32_t>(std::min<std::uint64_t>(options.zone_fin, octets.size()));
    const std::uint32_t debut = std::min(options.zone_debut, fin);
    Pointeurs_trouves r;
    // Errors raised in this block are written to the messages and recorded as a failure with an
    // empty result, while the bad arguments above throw to the caller.
    try {
        Designees designees(f->morceaux(debut, fin, std::size_t(1) << 22), taille);
        std::vector<std::uint32_t> longueurs;
        const bool petit = options.petit_boutiste;
        // Size and byte order make one number, 7 for little-endian size 3. Size 1 has no byte
        // order, so its two cases share one scan.
        switch (taille * 2 + (petit ? 1 : 0)) {
        case 2: case 3: balayer<1, false>(octets, valeurs, designees, options.suite, r, longueurs); break;
        case 4: balayer<2, false>(octets, valeurs, designees, options.suite, r, longueurs); break;
        case 5: balayer<2, true>(octets, valeurs, designees, options.suite, r, longueurs); break;
        case 6: balayer<3, false>(octets, valeurs, designees, options.suite, r, longueurs); break;
        case 7: balayer<3, true>(octets, valeurs, designees, options.suite, r, longueurs); break;
        case 8: balayer<4, false>(octets, valeurs, designees, options.suite, r, longueurs); break;
        default: balayer<4, true>(octets, valeurs, designees, options.suite, r, longueurs); break;
        }
        // Runs close in the order their ends are met: put them in the order of their offsets.
        std::vector<std::size_t> ordre(r.suites.size());
        // Indices are sorted, not the runs, because longueurs must stay matched with them. No two
        // runs start at the same offset, so ties do not matter.
        for (std::size_t k = 0; k < ordre.size(); ++k) ordre[k] = k;
        std::sort(ordre.begin(), ordre.end(),
                  [&](std::size_t a, std::size_t b) { return r.suites[a].offset < r.suites[b].offset; });
        std::vector<Suite_pointeurs> suites;
        suites.reserve(ordre.size());
        for (std::size_t k : ordre) {
            Suite_pointeurs s{r.suites[k].offset, {}};
            s.cibles.reserve(longueurs[k]);
            for (std::uint32_t n = 0; n < longueurs[k]; ++n) {
                const std::uint8_t* q = octets.data() + s.offset + static_cast<std::size_t>(n) * taille;
                std::uint32_t v = 0;
                // The bytes 12 34 give 0x3412 in little-endian and 0x1234 in big-endian.
                for (int b = 0; b < taille; ++b)
                    v |= static_cast<std::uint32_t>(q[b]) << (8 * (petit ? b : taille - 1 - b));
                const auto [i, j] = valeurs.chercher(v);
                // A target that was asked for wins over other offsets with the same value, the
                // first given if several match. Otherwise the value is known to be designated,
                // since the scan counted it in the run, as premier_offset requires.
                s.cibles.push_back(i < j ? valeurs.cible(i) : designees.premier_offset(v));
            }
            suites.push_back(std::move(s));
        }
        r.suites = std::move(suites);
    } catch (const error& e) {
        messages << e.message() << "\n";
        rapport.echouer();
        return {};
    }

    std::string lignes;
    auto envoyer = [&](bool tout) {
        // Lines are gathered into large blocks to spare the output many small writes; the last
        // call sends what remains.
        if (tout || lignes.size() >= 65536) {
            messages << lignes;
            lignes.clear();
        }
    };
    for (const Place_pointeur& p : r.places) {
        lignes += "Pointeur à $" + hexa(p.offset) + " vers $" + hexa(p.cible) + "\n";
        envoyer(false);
    }
    for (const Suite_pointeurs& s : r.suites) {
        lignes += "Table de " + std::to_string(s.cibles.size()) + " pointeurs à $" + hexa(s.offset) + "\n";
        envoyer(false);
    }
    // A run counts as one result, whatever its number of pointers.
    lignes += fin_de_recherche(r.places.size() + r.suites.size());
    envoyer(true);
    return r;
}
