#include "text/recherche.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>

#include "data/echec.hpp"
#include "data/error.hpp"
#include "data/fichier.hpp"
#include "tables/evaluateur.hpp"

namespace {

// ---- What the searches share ----

// Upper-case hexadecimal, at least `chiffres` digits.
void ajouter_hexa(std::string& s, std::uint32_t v, int chiffres = 1)
{
    char c[8];
    int n = 0;
    do {
        c[n++] = "0123456789ABCDEF"[v & 15];
        v >>= 4;
    } while (v || n < chiffres);
    while (n) s += c[--n];
}

std::string hexa(std::uint32_t v, int chiffres = 1)
{
    std::string s;
    ajouter_hexa(s, v, chiffres);
    return s;
}

std::string fin_de_recherche(std::size_t n)
{
    return "Recherche terminée : " + std::to_string(n) + " résultats !\n\n";
}

// The whole ROM, read once; false (reported, failure recorded) when it
// cannot be opened or read.
bool lire_rom(const char* chemin, std::vector<std::uint8_t>& octets, Output& messages)
{
    try {
        Fichier f(chemin, "rb");
        octets.resize(static_cast<std::size_t>(std::max<std::int32_t>(f.taille_enregistree(), 0)));
        if (f.read_raw(octets.data(), 1, octets.size()) != octets.size())
            throw error(std::string("Erreur, le fichier \"") + chemin + "\" n'a pas pu être lu en entier");
        return true;
    } catch (const error& e) {
        messages << e.message() << "\n";
        signaler_echec();
        return false;
    }
}

// A letter of a searched word: its run (0 for A-Z, 1 for a-z, 2 for 0-9,
// -1 for a character that stands for any code) and its place in the run.
struct Lettre {
    int serie;
    int rang;
    std::size_t octet;  // where the character begins in the word
};

const char premieres[3] = {'A', 'a', '0'};
const int tailles_series[3] = {26, 26, 10};

std::string nom_lettre(const Lettre& l) { return std::string(1, static_cast<char>(premieres[l.serie] + l.rang)); }

// One Lettre a character; a UTF-8 sequence is one character. With `casse`
// both cases are the run of the word's first letter.
std::vector<Lettre> lire_mot(std::string_view mot, bool casse)
{
    std::vector<Lettre> lettres;
    int serie_casse = -1;
    for (std::size_t i = 0; i < mot.size();) {
        const unsigned char c = static_cast<unsigned char>(mot[i]);
        Lettre l{-1, 0, i};
        if (c >= 'A' && c <= 'Z') l = {0, c - 'A', i};
        else if (c >= 'a' && c <= 'z') l = {1, c - 'a', i};
        else if (c >= '0' && c <= '9') l = {2, c - '0', i};
        if (casse && (l.serie == 0 || l.serie == 1)) {
            if (serie_casse < 0) serie_casse = l.serie;
            l.serie = serie_casse;
        }
        std::size_t n = 1;
        if (c >= 0xC0)
            while (i + n < mot.size() && (static_cast<unsigned char>(mot[i + n]) & 0xC0) == 0x80) ++n;
        lettres.push_back(l);
        i += n;
    }
    if (lettres.empty()) throw error("Le mot est vide");
    if (std::all_of(lettres.begin(), lettres.end(), [](const Lettre& l) { return l.serie < 0; }))
        throw error("Le mot ne contient aucune lettre : a-z, A-Z et 0-9 seuls sont cherchés");
    return lettres;
}

void verifier_taille_mot(const Options_mot& o)
{
    if (o.taille != 1 && o.taille != 2)
        throw error("La taille des codes doit être 1 ou 2 (" + std::to_string(o.taille) + ")");
}

// Code i of the word at p: taille bytes, in the given order.
template <int taille, bool petit>
struct Lecteur {
    const std::uint8_t* d;
    std::uint32_t operator()(std::size_t p, std::size_t i) const
    {
        const std::uint8_t* q = d + p + i * taille;
        if constexpr (taille == 1) return q[0];
        else if constexpr (petit) return q[0] | (q[1] << 8);
        else return (q[0] << 8) | q[1];
    }
};

// Every offset where the word fits: a cheap test of two of its codes
// first (`filtre`), the whole test then (`verifier`, which fills the codes).
template <int taille, bool petit, class Filtre, class Verifier>
void parcourir(const std::vector<std::uint8_t>& rom, std::size_t n, Filtre filtre, Verifier verifier)
{
    const std::size_t longueur = n * taille;
    if (rom.size() < longueur) return;
    const Lecteur<taille, petit> code{rom.data()};
    const std::size_t dernier = rom.size() - longueur;
    for (std::size_t p = 0; p <= dernier; ++p)
        if (filtre(code, p)) verifier(code, p);
}

template <class F>
void selon_taille(const Options_mot& o, F&& f)
{
    if (o.taille == 1) f(std::integral_constant<int, 1>(), std::false_type());
    else if (o.petit_boutiste) f(std::integral_constant<int, 2>(), std::true_type());
    else f(std::integral_constant<int, 2>(), std::false_type());
}

void annoncer(std::string_view mot, const char* rom, Output& messages)
{
    messages << "Recherche de \"" << std::string(mot) << "\" dans le fichier '" << rom << "'...\n";
}

void rapporter(const std::vector<Trouvaille>& t, std::size_t affichees, int chiffres, Output& messages)
{
    std::string lignes;
    for (const Trouvaille& r : t) {
        lignes += "Trouvé à $";
        ajouter_hexa(lignes, r.offset);
        lignes += " :";
        for (std::size_t k = 0; k < affichees && k < r.codes.size(); ++k) {
            lignes += ' ';
            lignes += r.codes[k].first;
            lignes += "=$";
            ajouter_hexa(lignes, r.codes[k].second, chiffres);
        }
        lignes += '\n';
        if (lignes.size() >= 65536) {
            messages << lignes;
            lignes.clear();
        }
    }
    messages << lignes << fin_de_recherche(t.size());
}

}  // namespace

std::vector<Trouvaille> chercher_relatif(const char* rom, std::string_view mot, const Options_mot& options,
                                         Output& messages)
{
    verifier_taille_mot(options);
    const std::vector<Lettre> lettres = lire_mot(mot, options.casse);
    // The letters of each run, by their place in the word.
    std::vector<std::size_t> membres[3];
    for (std::size_t i = 0; i < lettres.size(); ++i)
        if (lettres[i].serie >= 0) membres[lettres[i].serie].push_back(i);
    int test = -1;  // the run whose first two letters make the quick test
    for (int s = 0; s < 3; ++s)
        if (membres[s].size() >= 2 && (test < 0 || membres[s].size() > membres[test].size())) test = s;
    if (test < 0) throw error("Le mot doit avoir au moins deux lettres d'une même série");

    // The codes a match gives, in the order of the result: the runs, then
    // the word's other letters.
    std::vector<int> series;
    for (int s = 0; s < 3; ++s)
        if (!membres[s].empty()) series.push_back(s);
    std::vector<Lettre> autres;
    for (const Lettre& l : lettres)
        if (l.serie >= 0 && l.rang != 0 &&
            std::none_of(autres.begin(), autres.end(),
                         [&](const Lettre& a) { return a.serie == l.serie && a.rang == l.rang; }))
            autres.push_back(l);

    annoncer(mot, rom, messages);
    std::vector<std::uint8_t> octets;
    if (!lire_rom(rom, octets, messages)) return {};

    const std::int64_t plus_grand = options.taille == 1 ? 0xFF : 0xFFFF;
    const std::size_t i0 = membres[test][0], i1 = membres[test][1];
    const std::int64_t ecart = lettres[i1].rang - lettres[i0].rang;
    std::vector<Trouvaille> resultat;
    selon_taille(options, [&](auto t, auto petit) {
        parcourir<decltype(t)::value, decltype(petit)::value>(
            octets, lettres.size(),
            [&](const auto& code, std::size_t p) {
                return static_cast<std::int64_t>(code(p, i1)) - code(p, i0) == ecart;
            },
            [&](const auto& code, std::size_t p) {
                std::int64_t base[3] = {0, 0, 0};
                for (int s : series) {
                    const std::size_t premier = membres[s][0];
                    base[s] = static_cast<std::int64_t>(code(p, premier)) - lettres[premier].rang;
                    if (base[s] < 0 || base[s] + tailles_series[s] - 1 > plus_grand) return;
                    for (std::size_t i : membres[s])
                        if (code(p, i) != base[s] + lettres[i].rang) return;
                }
                Trouvaille r;
                r.offset = static_cast<std::uint32_t>(p);
                for (int s : series) r.codes.push_back({std::string(1, premieres[s]), static_cast<std::uint32_t>(base[s])});
                for (const Lettre& l : autres)
                    r.codes.push_back({nom_lettre(l), static_cast<std::uint32_t>(base[l.serie] + l.rang)});
                resultat.push_back(std::move(r));
            });
    });
    rapporter(resultat, series.size(), 2 * options.taille, messages);
    return resultat;
}

std::vector<Trouvaille> chercher_motif(const char* rom, std::string_view mot, const Options_mot& options,
                                       Output& messages)
{
    verifier_taille_mot(options);
    const std::vector<Lettre> lettres = lire_mot(mot, options.casse);
    // Each distinct letter, in order of first appearance, with its places.
    std::vector<Lettre> distinctes;
    std::vector<std::vector<std::size_t>> places;
    std::size_t nombre = 0;
    for (std::size_t i = 0; i < lettres.size(); ++i) {
        const Lettre& l = lettres[i];
        if (l.serie < 0) continue;
        ++nombre;
        std::size_t k = 0;
        while (k < distinctes.size() && !(distinctes[k].serie == l.serie && distinctes[k].rang == l.rang)) ++k;
        if (k == distinctes.size()) {
            distinctes.push_back(l);
            places.emplace_back();
        }
        places[k].push_back(i);
    }
    std::size_t test = places.size();  // a letter that comes twice: the quick test
    for (std::size_t k = 0; k < places.size() && test == places.size(); ++k)
        if (places[k].size() >= 2) test = k;
    if (nombre < 4 || test == places.size())
        throw error("Le mot doit avoir au moins 4 lettres, dont une répétée");

    // The letters as the word writes them at their first place.
    std::vector<std::string> noms;
    for (const auto& p : places) noms.push_back(std::string(1, mot[lettres[p[0]].octet]));

    annoncer(mot, rom, messages);
    std::vector<std::uint8_t> octets;
    if (!lire_rom(rom, octets, messages)) return {};

    const std::size_t i0 = places[test][0], i1 = places[test][1];
    std::vector<Trouvaille> resultat;
    std::vector<std::uint32_t> codes(places.size());
    selon_taille(options, [&](auto t, auto petit) {
        parcourir<decltype(t)::value, decltype(petit)::value>(
            octets, lettres.size(), [&](const auto& code, std::size_t p) { return code(p, i0) == code(p, i1); },
            [&](const auto& code, std::size_t p) {
                for (std::size_t k = 0; k < places.size(); ++k) {
                    codes[k] = code(p, places[k][0]);
                    for (std::size_t i : places[k])
                        if (code(p, i) != codes[k]) return;
                    for (std::size_t j = 0; j < k; ++j)
                        if (codes[j] == codes[k]) return;
                }
                Trouvaille r;
                r.offset = static_cast<std::uint32_t>(p);
                r.codes.reserve(places.size());
                for (std::size_t k = 0; k < places.size(); ++k) r.codes.push_back({noms[k], codes[k]});
                resultat.push_back(std::move(r));
            });
    });
    rapporter(resultat, places.size(), 2 * options.taille, messages);
    return resultat;
}

// ---- Pointers ----

namespace {

// The smallest t >= 0 with base + pente * t = v modulo 2^bits (bits 8 to
// 32), or -1 when there is none.
std::int64_t premier_rang(std::uint32_t base, std::uint32_t pente, std::uint32_t v, int bits)
{
    const std::uint64_t masque = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
    const std::uint64_t c = (static_cast<std::uint64_t>(v) - base) & masque;
    const std::uint64_t a = pente & masque;
    if (a == 0) return c == 0 ? 0 : -1;
    int g = 0;
    while (!((a >> g) & 1)) ++g;
    if (c & ((1ull << g) - 1)) return -1;
    const std::uint64_t impair = a >> g;
    std::uint64_t inverse = impair;  // Newton's steps: each doubles the good bits
    for (int k = 0; k < 6; ++k) inverse *= 2 - impair * inverse;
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
            if (!intervalles_.empty() && static_cast<std::uint64_t>(intervalles_.back().second) + 1 >= i.first)
                intervalles_.back().second = std::max(intervalles_.back().second, i.second);
            else
                intervalles_.push_back(i);
        }
        grossiere_.assign(1u << 16, false);
        for (const auto& i : intervalles_)
            for (std::uint32_t h = i.first >> 16; h <= (i.second >> 16); ++h) grossiere_[h] = true;
        for (const Morceau& m : progressions_)
            for (std::uint32_t t = 0; t < m.longueur; ++t) grossiere_[(m.base + m.pente * t) >> 16] = true;
    }

    // Whether the values whose high 16 bits (all bits for sizes 1 and 2)
    // are h may hold a designated one; for sizes 1 and 2, whether h is one.
    bool seau(std::uint32_t h) const
    {
        if (bits_ <= 16) return contient(h);
        if (bits_ == 24) {
            const std::uint64_t* w = &bits_valeurs_[h * 4];
            return (w[0] | w[1] | w[2] | w[3]) != 0;
        }
        return grossiere_[h];
    }

    bool contient(std::uint32_t v) const
    {
        if (bits_ < 32) return (bits_valeurs_[v >> 6] >> (v & 63)) & 1;
        if (!grossiere_[v >> 16]) return false;
        auto i = std::upper_bound(intervalles_.begin(), intervalles_.end(),
                                  std::make_pair(v, 0xFFFFFFFFu));
        if (i != intervalles_.begin() && std::prev(i)->second >= v) return true;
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
            if (premiers_.empty()) {
                premiers_.assign(std::size_t(1) << bits_, 0xFFFFFFFFu);
                for (const Morceau& m : morceaux_) {
                    if (!m.valide) continue;
                    const std::uint64_t n = std::min<std::uint64_t>(m.longueur, periode(m.pente, bits_));
                    for (std::uint32_t t = 0; t < n; ++t) {
                        std::uint32_t& x = premiers_[(m.base + m.pente * t) & ((1u << bits_) - 1)];
                        if (x == 0xFFFFFFFFu) x = m.debut + t;
                    }
                }
            }
            return premiers_[v];
        }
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
    std::vector<Morceau> progressions_;
    std::vector<bool> grossiere_;
    std::vector<std::uint32_t> premiers_;  // sizes 1 and 2: by value
    std::unordered_map<std::uint32_t, std::uint32_t> cache_;
};

// The targets' values, sorted, with the targets of each in the order given.
class Valeurs_cibles {
public:
    void ajouter(std::uint32_t valeur, std::uint32_t cible) { paires_.push_back({valeur, cible}); }
    void preparer()
    {
        std::stable_sort(paires_.begin(), paires_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // A target given twice is one target.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> uniques;
        for (const auto& p : paires_) {
            bool deja = false;
            for (auto i = uniques.rbegin(); i != uniques.rend() && i->first == p.first && !deja; ++i)
                deja = i->second == p.second;
            if (!deja) uniques.push_back(p);
        }
        paires_ = std::move(uniques);
    }
    // The targets of value v: [debut, fin) of the sorted pairs.
    std::pair<std::size_t, std::size_t> chercher(std::uint32_t v) const
    {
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
    if (rom.size() < static_cast<std::size_t>(taille)) return;
    const std::size_t dernier = rom.size() - taille;
    std::uint32_t en_cours[taille] = {};
    auto clore = [&](std::size_t fin, int alignement) {
        const std::uint32_t n = en_cours[alignement];
        if (n >= suite) {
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
            if (d & 2) {
                const auto [i, j] = cibles.chercher(v);
                for (std::size_t k = i; k < j; ++k)
                    r.places.push_back({static_cast<std::uint32_t>(p), cibles.cible(k)});
            }
            if ((d & 1) && (taille <= 2 || designees.contient(v))) {
                ++en_cours[a];
                return;
            }
        }
        if (__builtin_expect(en_cours[a] != 0, 0)) clore(p, a);
    };
    // The alignments in turn, so that each one's count has a place of its own.
    std::size_t p = 0;
    for (; p + taille <= dernier + 1; p += taille) {
#pragma GCC unroll 4
        for (int a = 0; a < taille; ++a) pas(p + a, a);
    }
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
                                     Output& messages)
{
    if (taille < 1 || taille > 4)
        throw error("La taille des pointeurs doit être comprise entre 1 et 4 (" + std::to_string(taille) + ")");
    if (options.suite < 1) throw error("Une suite de pointeurs compte au moins 1 pointeur");
    if (options.zone_fin < options.zone_debut) throw error("La zone finit avant de commencer");
    for (std::uint32_t c : cibles)
        if (c > 0x7FFFFFFFu) throw error("La cible $" + hexa(c) + " n'est pas un offset de la rom");
    std::unique_ptr<Formule> f;
    try {
        verifier_formule(formule);
        f = std::make_unique<Formule>(formule);
    } catch (const math_error& e) {
        throw error("La formule \"" + std::string(formule) + "\" ne peut pas être lue : " + e.message());
    }

    messages << "Recherche de pointeurs dans le fichier '" << rom << "'...\n";
    std::vector<std::uint8_t> octets;
    if (!lire_rom(rom, octets, messages)) return {};

    Valeurs_cibles valeurs;
    for (std::uint32_t c : cibles) {
        std::int32_t v;
        if (f->valeur(static_cast<std::int32_t>(c), v))
            valeurs.ajouter(couper(static_cast<std::uint32_t>(v), taille), c);
    }
    valeurs.preparer();

    const std::uint32_t fin = static_cast<std::uint32_t>(std::min<std::uint64_t>(options.zone_fin, octets.size()));
    const std::uint32_t debut = std::min(options.zone_debut, fin);
    Pointeurs_trouves r;
    try {
        Designees designees(f->morceaux(debut, fin, std::size_t(1) << 22), taille);
        std::vector<std::uint32_t> longueurs;
        const bool petit = options.petit_boutiste;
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
                for (int b = 0; b < taille; ++b)
                    v |= static_cast<std::uint32_t>(q[b]) << (8 * (petit ? b : taille - 1 - b));
                const auto [i, j] = valeurs.chercher(v);
                s.cibles.push_back(i < j ? valeurs.cible(i) : designees.premier_offset(v));
            }
            suites.push_back(std::move(s));
        }
        r.suites = std::move(suites);
    } catch (const error& e) {
        messages << e.message() << "\n";
        signaler_echec();
        return {};
    }

    std::string lignes;
    auto envoyer = [&](bool tout) {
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
    lignes += fin_de_recherche(r.places.size() + r.suites.size());
    envoyer(true);
    return r;
}
