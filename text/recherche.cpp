/*
 * Searches a ROM for a word whose character codes are not known beforehand. Both searches split
 * the word into Lettres, refuse one that gives too little to compare, and only then announce
 * themselves and load the ROM. parcourir then tries the word at each byte offset, with a
 * comparison of two codes to discard most places cheaply and a full test that appends a
 * Trouvaille. chercher_relatif relies on the distances between letters of one run, chercher_motif
 * only on which letters are equal and which differ. rapporter prints the findings before they are
 * returned.
 */
#include "text/recherche.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>

#include "data/error.hpp"
#include "data/fichier.hpp"
#include "text/recherche_rom.hpp"

namespace {

// A letter of a searched word: its run (0 for A-Z, 1 for a-z, 2 for 0-9,
// -1 for a character that stands for any code) and its place in the run.
struct Lettre {
    int serie;
    int rang;
    std::size_t octet;  // where the character begins in the word
};

// Indexed by Lettre::serie, like tailles_series: a character of run -1 must be left out before
// either table is used.
const char premieres[3] = {'A', 'a', '0'};
const int tailles_series[3] = {26, 26, 10};

// Gives the letter back from its run and place: run 0, place 4 is "E". After lire_mot with casse,
// the case is that of the word's first letter, not the one typed.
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
        // With casse, "aB" becomes places 0 and 1 of run 1, so the two letters can be compared
        // with each other. Digits keep their own run.
        if (casse && (l.serie == 0 || l.serie == 1)) {
            if (serie_casse < 0) serie_casse = l.serie;
            l.serie = serie_casse;
        }
        std::size_t n = 1;
        // The continuation bytes (10xxxxxx) go with their lead byte, so that "é" takes one code
        // position. Counted apart, they would shift the letters after them by one code.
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
    // p counts bytes and i counts codes: with taille 2, p = 10 and i = 3 read bytes 16 and 17.
    // Nothing is checked here; parcourir keeps p low enough for the whole word.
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
    // Must come before the subtraction below, which is unsigned and would wrap for a ROM shorter
    // than the word.
    if (rom.size() < longueur) return;
    const Lecteur<taille, petit> code{rom.data()};
    const std::size_t dernier = rom.size() - longueur;
    // The last offset is included: 10 bytes and three codes of 2 bytes give offsets 0 to 4. The
    // step is one byte even for two-byte codes, so strings at odd offsets are found too.
    for (std::size_t p = 0; p <= dernier; ++p)
        if (filtre(code, p)) verifier(code, p);
}

// Turns the options into types, so that the byte layout is settled once, outside the loop over the
// ROM. The byte order has no effect on one-byte codes.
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

// Only the first `affichees` codes of a finding are printed: the relative search passes its number
// of runs, so its lines show the runs' first codes while the result holds the other letters too.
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
        // Lines are sent in batches of about 64 KiB rather than one at a time; the remainder
        // leaves with the end line.
        if (lignes.size() >= 65536) {
            messages << lignes;
            lignes.clear();
        }
    }
    messages << lignes << fin_de_recherche(t.size());
}

}  // namespace

std::vector<Trouvaille> chercher_relatif(const char* rom, std::string_view mot, const Options_mot& options,
                                         Rapport& rapport)
{
    Output& messages = rapport.messages();
    verifier_taille_mot(options);
    const std::vector<Lettre> lettres = lire_mot(mot, options.casse);
    // The letters of each run, by their place in the word.
    std::vector<std::size_t> membres[3];
    for (std::size_t i = 0; i < lettres.size(); ++i)
        if (lettres[i].serie >= 0) membres[lettres[i].serie].push_back(i);
    int test = -1;  // the run whose first two letters make the quick test
    // The run with the most letters wins, the first one on a tie. A run with a single letter gives
    // no distance to compare.
    for (int s = 0; s < 3; ++s)
        if (membres[s].size() >= 2 && (test < 0 || membres[s].size() > membres[test].size())) test = s;
    if (test < 0) throw error("Le mot doit avoir au moins deux lettres d'une même série");

    // The codes a match gives, in the order of the result: the runs, then
    // the word's other letters.
    std::vector<int> series;
    for (int s = 0; s < 3; ++s)
        if (!membres[s].empty()) series.push_back(s);
    std::vector<Lettre> autres;
    // Place 0 is left out because the run's own entry already gives it, and a repeated letter is
    // listed once: "Hello" gives A, a, then H, e, l, o.
    for (const Lettre& l : lettres)
        if (l.serie >= 0 && l.rang != 0 &&
            std::none_of(autres.begin(), autres.end(),
                         [&](const Lettre& a) { return a.serie == l.serie && a.rang == l.rang; }))
            autres.push_back(l);

    annoncer(mot, rom, messages);
    std::vector<std::uint8_t> octets;
    if (!lire_rom(rom, octets, rapport)) return {};

    const std::int64_t plus_grand = options.taille == 1 ? 0xFF : 0xFFFF;
    const std::size_t i0 = membres[test][0], i1 = membres[test][1];
    // Signed, as letters may go down the alphabet: "chat" gives 5 (c to h), "da" gives -3.
    const std::int64_t ecart = lettres[i1].rang - lettres[i0].rang;
    std::vector<Trouvaille> resultat;
    selon_taille(options, [&](auto t, auto petit) {
        parcourir<decltype(t)::value, decltype(petit)::value>(
            octets, lettres.size(),
            [&](const auto& code, std::size_t p) {
                // Widened to signed 64 bits before the subtraction, since the codes are unsigned
                // and a negative distance would wrap.
                return static_cast<std::int64_t>(code(p, i1)) - code(p, i0) == ecart;
            },
            [&](const auto& code, std::size_t p) {
                std::int64_t base[3] = {0, 0, 0};
                for (int s : series) {
                    const std::size_t premier = membres[s][0];
                    // The code the run's first character would have: a "c" read as $42 puts "a" at
                    // $40.
                    base[s] = static_cast<std::int64_t>(code(p, premier)) - lettres[premier].rang;
                    // The whole run must fit in the code range, not just the word's letters: with
                    // one byte, a 26-letter run may begin at $E6 at the latest. Returning drops
                    // this offset only, and the walk goes on.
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
                                       Rapport& rapport)
{
    Output& messages = rapport.messages();
    verifier_taille_mot(options);
    const std::vector<Lettre> lettres = lire_mot(mot, options.casse);
    // Each distinct letter, in order of first appearance, with its places.
    std::vector<Lettre> distinctes;
    // Parallel to distinctes: places[k] holds the positions of distinctes[k], in ascending order.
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
    // Stops at the first distinct letter that comes twice. In "elle" that is e, and the quick test
    // compares codes 0 and 3.
    for (std::size_t k = 0; k < places.size() && test == places.size(); ++k)
        if (places[k].size() >= 2) test = k;
    // nombre counts repeats, so "elle" passes with two distinct letters.
    if (nombre < 4 || test == places.size())
        throw error("Le mot doit avoir au moins 4 lettres, dont une répétée");

    // The letters as the word writes them at their first place.
    std::vector<std::string> noms;
    // With casse, "Anna" names its first letter "A", as typed. One byte is enough, as only ASCII
    // letters and digits have places.
    for (const auto& p : places) noms.push_back(std::string(1, mot[lettres[p[0]].octet]));

    annoncer(mot, rom, messages);
    std::vector<std::uint8_t> octets;
    if (!lire_rom(rom, octets, rapport)) return {};

    const std::size_t i0 = places[test][0], i1 = places[test][1];
    std::vector<Trouvaille> resultat;
    // Shared by the offsets tried and overwritten at each one, which spares an allocation per
    // test; a finding takes copies.
    std::vector<std::uint32_t> codes(places.size());
    selon_taille(options, [&](auto t, auto petit) {
        parcourir<decltype(t)::value, decltype(petit)::value>(
            octets, lettres.size(), [&](const auto& code, std::size_t p) { return code(p, i0) == code(p, i1); },
            [&](const auto& code, std::size_t p) {
                // One letter must keep one code, and two letters must not share one: "elle"
                // matches 12 20 20 12 but not 12 12 12 12. Characters that stand for any code are
                // not compared. codes[j] is already set for each j below k.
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
