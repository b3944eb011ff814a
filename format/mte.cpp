#include "format/mte.hpp"

#include <divsufsort.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "data/avancement.hpp"
#include "data/buffer.hpp"
#include "data/error.hpp"
#include "data/fichier.hpp"
#include "data/remplacement.hpp"
#include "data/output.hpp"
#include "data/rapport.hpp"
#include "tables/table_ext_ins.hpp"
#include "tables/texte.hpp"

namespace {

bool imprimable(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u > 0x1F && u != '<';
}

}  // namespace

void compacter(std::string& t)
{
    const std::size_t n = t.size();
    std::size_t i = 0, w = 0;
    // The line feed that ends a run is written when the next run starts (or
    // at the end): written at once it could land on the byte that stopped
    // the run, a '<' not yet read.
    bool saut = false;
    while (n >= 3 && i <= n - 3) {
        if (t[i] == '<') {
            const std::size_t fin = t.find('>', i + 1);
            i = fin == std::string::npos ? n : fin + 1;
        } else if (imprimable(t[i]) && imprimable(t[i + 1]) && imprimable(t[i + 2])) {
            if (saut) t[w++] = '\n';
            while (i < n && imprimable(t[i])) t[w++] = t[i++];
            saut = true;
        } else {
            ++i;
        }
    }
    t.resize(w);
    if (saut) t.push_back('\n');
}

bool chevauchent(std::string_view a, std::string_view b)
{
    const std::string_view s = a.size() <= b.size() ? a : b;
    const std::string_view l = a.size() <= b.size() ? b : a;
    if (s.empty()) return false;
    if (l.find(s) != std::string_view::npos) return true;
    for (std::size_t n = 1; n < s.size(); ++n)
        if (s.substr(s.size() - n) == l.substr(0, n) || s.substr(0, n) == l.substr(l.size() - n)) return true;
    return false;
}

namespace {

// The strings that one suffix-array interval stands for: those of lengths
// bas..haut that start at pos, each counted `compte` times. score is that of
// the longest; the shorter ones follow it, each compte less.
struct Entree {
    std::uint32_t score;
    std::int32_t pos;
    std::int32_t haut;
    std::int32_t bas;
    std::int32_t compte;
};

// a comes before b in a pass's order: higher score first (unsigned), then
// ascending bytes, a string before its extensions.
struct Avant {
    const unsigned char* t;
    bool operator()(const Entree& a, const Entree& b) const
    {
        if (a.score != b.score) return a.score > b.score;
        const int c = std::memcmp(t + a.pos, t + b.pos, static_cast<std::size_t>(std::min(a.haut, b.haut)));
        return c != 0 ? c < 0 : a.haut < b.haut;
    }
};

// Counting every substring in an ordered map costs seconds and some
// 400 MiB per pass on a 1 MiB script; the sorted suffixes of the text give
// the same counts with arrays of a few bytes per text byte.
//
// Sorted suffixes of the text and, for each rank, the length its start
// shares with the previous rank's, counted only inside a phrase and up to
// m bytes: an interval of ranks whose shared length is h holds the
// occurrences of strings up to h bytes long, one per rank. feuille: the
// length of the rank's own suffix, to its phrase's end and at most m.
struct Suffixes {
    std::vector<std::int32_t> sa;
    std::vector<std::uint16_t> lcp;
    std::vector<std::uint16_t> feuille;
};

// The line feed that ends the phrase at i (the text's end when none does).
std::int32_t fin_de_phrase(const std::string& texte, std::int32_t i)
{
    const std::size_t f = texte.find('\n', static_cast<std::size_t>(i));
    return static_cast<std::int32_t>(f == std::string::npos ? texte.size() : f);
}

Suffixes trier(const std::string& texte, std::int32_t m)
{
    const auto* t = reinterpret_cast<const unsigned char*>(texte.data());
    // The suffix array and the positions are 32-bit.
    if (texte.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("texte trop long");
    const std::int32_t n = static_cast<std::int32_t>(texte.size());
    const auto at = [](std::int32_t i) { return static_cast<std::size_t>(i); };
    Suffixes s;
    s.sa.resize(at(n));
    if (divsufsort(t, s.sa.data(), n) != 0) throw std::bad_alloc();

    // In text order: first the previous rank's suffix (phi), then the shared
    // length and the suffix's own length packed in one word, so that one
    // gather by rank gives both. A suffix shares at least one byte less than
    // the one before it in the text, so the scan is linear.
    std::vector<std::int32_t> v(at(n));
    v[at(s.sa[0])] = -1;
    for (std::int32_t j = 1; j < n; ++j) v[at(s.sa[at(j)])] = s.sa[at(j - 1)];
    std::int32_t h = 0, saut = -1;
    for (std::int32_t i = 0; i < n; ++i) {
        if (saut < i) saut = fin_de_phrase(texte, i);
        const std::int32_t borne = std::min(saut - i, m);
        const std::int32_t p = v[at(i)];
        if (p < 0) {
            h = 0;
        } else {
            h = std::min(h, borne);
            while (h < borne && p + h < n && t[i + h] == t[p + h]) ++h;
        }
        v[at(i)] = h | borne << 16;
        if (h > 0) --h;
    }
    s.lcp.resize(at(n));
    s.feuille.resize(at(n));
    for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t x = v[at(s.sa[at(j)])];
        s.lcp[at(j)] = static_cast<std::uint16_t>(j > 0 ? x & 0xFFFF : 0);
        s.feuille[at(j)] = static_cast<std::uint16_t>(x >> 16);
    }
    return s;
}

// Calls f(h, parent, first rank, count) for every interval of ranks whose
// strings of lengths parent + 1 .. h all occur count times, single
// suffixes included.
template <class F>
void intervalles(const Suffixes& s, F&& f)
{
    const std::int32_t n = static_cast<std::int32_t>(s.sa.size());
    struct Ouvert {
        std::int32_t h, debut;
    };
    std::vector<Ouvert> pile{{0, 0}};
    for (std::int32_t j = 1; j <= n; ++j) {
        const std::int32_t h = j < n ? s.lcp[static_cast<std::size_t>(j)] : 0;
        std::int32_t debut = j - 1;
        while (h < pile.back().h) {
            const Ouvert o = pile.back();
            pile.pop_back();
            f(o.h, std::max(h, pile.back().h), o.debut, j - o.debut);
            debut = o.debut;
        }
        if (h > pile.back().h) pile.push_back({h, debut});
    }
    for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t l = s.feuille[static_cast<std::size_t>(j)];
        const std::int32_t avant = s.lcp[static_cast<std::size_t>(j)];
        const std::int32_t apres = j + 1 < n ? s.lcp[static_cast<std::size_t>(j + 1)] : 0;
        if (l > std::max(avant, apres)) f(l, std::max(avant, apres), j, 1);
    }
}

}  // namespace

std::vector<Candidat> liste_choisie(const std::string& texte, std::int16_t k, std::int16_t m, std::int32_t r)
{
    std::vector<Candidat> choisis;
    if (k < 1 || m <= r || texte.empty()) return choisis;
    const Suffixes s = trier(texte, m);
    const Avant avant{reinterpret_cast<const unsigned char*>(texte.data())};

    // The k best intervals by their longest string. The first k candidates
    // of the pass all come from them: an interval's longest string comes
    // before its shorter ones, so an interval that gives one of the first k
    // candidates has its longest among the first k heads.
    const std::size_t q = static_cast<std::size_t>(k);
    std::vector<Entree> tas;  // the worst of those kept on top
    tas.reserve(q);
    auto offrir = [&](const Entree& e) {
        if (tas.size() < q) {
            tas.push_back(e);
            std::push_heap(tas.begin(), tas.end(), avant);
        } else if (e.score >= tas.front().score && avant(e, tas.front())) {
            std::pop_heap(tas.begin(), tas.end(), avant);
            tas.back() = e;
            std::push_heap(tas.begin(), tas.end(), avant);
        }
    };
    intervalles(s, [&](std::int32_t h, std::int32_t parent, std::int32_t debut, std::int32_t compte) {
        const std::int32_t bas = std::max(parent + 1, r + 1);
        if (h < bas) return;
        const std::int32_t pos = s.sa[static_cast<std::size_t>(debut)];
        const std::uint64_t score = static_cast<std::uint64_t>(h - r) * static_cast<std::uint64_t>(compte);
        if (score <= std::numeric_limits<std::uint32_t>::max()) {
            offrir({static_cast<std::uint32_t>(score), pos, h, bas, compte});
        } else {
            // Scores past 32 bits wrap, so a longer string no longer scores
            // higher: each length stands alone.
            for (std::int32_t l = bas; l <= h; ++l)
                offrir({static_cast<std::uint32_t>(static_cast<std::uint64_t>(l - r) * static_cast<std::uint64_t>(compte)),
                        pos, l, l, compte});
        }
    });

    // Merge the intervals' strings in order, best first.
    auto apres = [&](const Entree& a, const Entree& b) { return avant(b, a); };
    std::make_heap(tas.begin(), tas.end(), apres);
    while (!tas.empty() && choisis.size() < q) {
        std::pop_heap(tas.begin(), tas.end(), apres);
        Entree e = tas.back();
        tas.pop_back();
        const std::string_view c(texte.data() + e.pos, static_cast<std::size_t>(e.haut));
        for (const Candidat& d : choisis)
            if (chevauchent(c, d.texte)) return choisis;
        choisis.push_back({std::string(c), e.compte, static_cast<std::int32_t>(e.score)});
        if (e.haut > e.bas) {
            --e.haut;
            e.score -= static_cast<std::uint32_t>(e.compte);
            tas.push_back(e);
            std::push_heap(tas.begin(), tas.end(), apres);
        }
    }
    return choisis;
}

namespace {

// On a compacted text: every occurrence of mot (from the start, going on
// after each one) made line feeds, then compacted again. Done in one sweep:
// only the phrases that hold an occurrence change, each cut into the pieces
// around its occurrences, the pieces shorter than three bytes dropped.
void retirer(std::string& t, const std::string& mot)
{
    const std::size_t l = mot.size();
    std::size_t w = 0, lu = 0;  // t[lu..] is still to be written at t[w..]
    auto garder = [&](std::size_t debut, std::size_t fin) {
        if (fin - debut < 3) return;
        std::memmove(&t[w], &t[debut], fin - debut);
        w += fin - debut;
        t[w++] = '\n';
    };
    std::size_t p = l ? t.find(mot) : std::string::npos;
    while (p != std::string::npos) {
        const std::size_t avant = t.rfind('\n', p);
        const std::size_t phrase = avant == std::string::npos || avant < lu ? lu : avant + 1;
        std::memmove(&t[w], &t[lu], phrase - lu);
        w += phrase - lu;
        std::size_t fin = t.find('\n', p);
        if (fin == std::string::npos) fin = t.size();
        std::size_t debut = phrase;
        // Each piece is written before the next occurrence is looked for,
        // always at or before its old place.
        while (p != std::string::npos && p + l <= fin) {
            garder(debut, p);
            debut = p + l;
            p = t.find(mot, debut);
        }
        garder(debut, fin);
        lu = std::min(fin + 1, t.size());
    }
    std::memmove(&t[w], &t[lu], t.size() - lu);
    t.resize(w + t.size() - lu);
}

// The passes of the search, over a compacted text: each takes the best
// strings `choisir` gives while the library has room, and `retirer_choisi`
// takes each one out of the text.
template <class Choisir, class Retirer>
Bilan_mte passes_mte(std::string& texte, std::int16_t k, std::int16_t m, std::int32_t b, std::int32_t r,
                     const std::function<void(const Candidat&)>& prise, const std::function<void(int, int)>& passe,
                     Choisir choisir, Retirer retirer_choisi)
{
    Bilan_mte bilan;
    if (texte.empty()) {
        bilan.vide = true;
        return bilan;
    }
    std::int32_t u = 0;
    std::uint32_t total = 0;
    for (int numero = 1; k > 0 && u < b; ++numero) {
        if (passe) passe(numero, numero + k - 1);
        const std::vector<Candidat> choisis = choisir(texte, k, m, r);
        if (choisis.empty()) break;
        for (const Candidat& c : choisis) {
            if (k <= 0) break;
            const std::int32_t l = static_cast<std::int32_t>(c.texte.size());
            if (static_cast<std::int64_t>(u) + l + 1 > b) {
                // Too long for what is left of the library: later passes
                // look only at strings that still fit.
                m = static_cast<std::int16_t>(b - u - 1);
                break;
            }
            retirer_choisi(texte, c.texte);
            if (prise) prise(c);
            bilan.prises.push_back(c);
            total += static_cast<std::uint32_t>(c.score);
            --k;
            u += l + 1;
        }
        // No room for a string of r + 1 bytes and its terminating byte.
        if (static_cast<std::int64_t>(b) - u - 1 <= r) break;
    }
    bilan.score_total = static_cast<std::int32_t>(total);
    bilan.bibliotheque = u;
    return bilan;
}

}  // namespace

Bilan_mte chercher_mte(std::string texte, std::int16_t k, std::int16_t m, std::int32_t b, std::int32_t r,
                       const std::function<void(const Candidat&)>& prise,
                       const std::function<void(int, int)>& passe)
{
    compacter(texte);
    return passes_mte(texte, k, m, b, r, prise, passe, liste_choisie,
                      [](std::string& t, const std::string& c) { retirer(t, c); });
}

namespace {

// A compacted text cut into units, phrase by phrase: their starts (one past
// the last: the end of the last unit) and ids (-1: a byte the table lacks,
// which no string may hold; -2 after a phrase's last unit).
struct Unites {
    std::vector<std::uint32_t> debut;
    std::vector<std::int32_t> id;
};

Unites couper(const std::string& t, const Table_ext_ins& table)
{
    Unites u;
    std::unordered_map<std::string_view, std::int32_t> ids;
    const std::size_t W = std::max<std::uint32_t>(table.taille_max_texte(), 1);
    std::size_t p = 0;
    while (p < t.size()) {
        const std::size_t fin = std::min(t.find('\n', p), t.size());
        while (p < fin) {
            std::size_t k = 0;
            const Octets* code = table.code_du_plus_long_texte(t.data() + p, std::min(W, fin - p), k);
            if (code == nullptr) k = 1;
            u.debut.push_back(static_cast<std::uint32_t>(p));
            u.id.push_back(code ? ids.emplace(std::string_view(t.data() + p, k), static_cast<std::int32_t>(ids.size()))
                                      .first->second
                                : -1);
            p += k;
        }
        // The phrase's end, as a unit of its own that matches nothing.
        u.debut.push_back(static_cast<std::uint32_t>(fin));
        u.id.push_back(-2);
        p = fin + 1;
    }
    u.debut.push_back(static_cast<std::uint32_t>(t.size()));
    return u;
}

// Every unit that holds a line feed or a control byte, and every byte the
// table lacks, made a line feed, so that compacting leaves the phrases that
// the table can write.
void separer(std::string& t, const Table_ext_ins& table)
{
    const std::size_t W = std::max<std::uint32_t>(table.taille_max_texte(), 1);
    for (std::size_t p = 0; p < t.size();) {
        std::size_t k = 0;
        const Octets* code = t[p] == '\n' ? nullptr : table.code_du_plus_long_texte(t.data() + p, std::min(W, t.size() - p), k);
        if (code == nullptr) k = 1;
        const bool imprimables = code != nullptr && std::all_of(t.begin() + p, t.begin() + p + k, [](char c) {
            return static_cast<unsigned char>(c) > 0x1F;
        });
        if (!imprimables) std::fill(t.begin() + p, t.begin() + p + k, '\n');
        p += k;
    }
}

// Occurrences of mot that start and end on units, from the start and going
// on after each one, made line feeds; then the text compacted again.
void retirer_unites(std::string& t, const std::string& mot, const Table_ext_ins& table)
{
    const Unites u = couper(t, table);
    std::vector<bool> bord(t.size() + 1, false);
    for (const std::uint32_t d : u.debut) bord[d] = true;
    for (std::size_t p = mot.empty() ? std::string::npos : t.find(mot); p != std::string::npos;) {
        if (bord[p] && bord[p + mot.size()]) {
            std::fill(t.begin() + p, t.begin() + p + mot.size(), '\n');
            p = t.find(mot, p + mot.size());
        } else {
            p = t.find(mot, p + 1);
        }
    }
    compacter(t);
}

// One pass's candidates on units: every string of whole units inside a
// phrase, of r + 1 to m bytes, counted on the occurrences that start and end
// on units; best score first, then ascending bytes, as long as none overlaps
// an earlier one, at most k.
std::vector<Candidat> liste_choisie_unites(const std::string& texte, const Table_ext_ins& table, std::int16_t k,
                                          std::int16_t m, std::int32_t r)
{
    std::vector<Candidat> choisis;
    if (k < 1 || m <= r || texte.empty()) return choisis;
    const Unites u = couper(texte, table);
    const std::size_t n = u.id.size();
    const auto octets = [&](std::size_t pos, std::size_t l) { return u.debut[pos + l] - u.debut[pos]; };
    // How many units from i stay in the phrase, in whole units the table
    // knows, and within m bytes.
    std::vector<std::uint16_t> feuille(n, 0);
    for (std::size_t i = n; i-- > 0;) {
        if (u.id[i] < 0) continue;
        const std::size_t l = i + 1 < n && u.id[i + 1] >= 0 ? feuille[i + 1] + 1u : 1u;
        std::size_t f = std::min<std::size_t>(l, 65535);
        while (f > 0 && octets(i, f) > static_cast<std::size_t>(m)) --f;
        feuille[i] = static_cast<std::uint16_t>(f);
    }
    Suffixes s;
    for (std::size_t i = 0; i < n; ++i)
        if (feuille[i] > 0) s.sa.push_back(static_cast<std::int32_t>(i));
    const auto commun = [&](std::int32_t a, std::int32_t b) {
        const std::size_t l = std::min(feuille[static_cast<std::size_t>(a)], feuille[static_cast<std::size_t>(b)]);
        std::size_t h = 0;
        while (h < l && u.id[static_cast<std::size_t>(a) + h] == u.id[static_cast<std::size_t>(b) + h]) ++h;
        return h;
    };
    std::sort(s.sa.begin(), s.sa.end(), [&](std::int32_t a, std::int32_t b) {
        const std::size_t h = commun(a, b);
        const std::size_t la = feuille[static_cast<std::size_t>(a)], lb = feuille[static_cast<std::size_t>(b)];
        if (h == la || h == lb) return la != lb ? la < lb : a < b;
        return u.id[static_cast<std::size_t>(a) + h] < u.id[static_cast<std::size_t>(b) + h];
    });
    s.lcp.resize(s.sa.size());
    s.feuille.resize(s.sa.size());
    for (std::size_t j = 0; j < s.sa.size(); ++j) {
        s.lcp[j] = static_cast<std::uint16_t>(j > 0 ? commun(s.sa[j - 1], s.sa[j]) : 0);
        s.feuille[j] = feuille[static_cast<std::size_t>(s.sa[j])];
    }

    struct Tete {
        std::uint64_t score;
        std::int32_t pos, haut, bas, compte;
    };
    const auto chaine = [&](const Tete& e) {
        return std::string_view(texte.data() + u.debut[static_cast<std::size_t>(e.pos)],
                                octets(static_cast<std::size_t>(e.pos), static_cast<std::size_t>(e.haut)));
    };
    const auto avant = [&](const Tete& a, const Tete& b) {
        if (a.score != b.score) return a.score > b.score;
        return chaine(a) < chaine(b);
    };
    const auto note = [&](std::int32_t pos, std::int32_t l, std::int32_t compte) {
        return static_cast<std::uint64_t>(octets(static_cast<std::size_t>(pos), static_cast<std::size_t>(l)) - static_cast<std::size_t>(r)) *
               static_cast<std::uint64_t>(compte) & 0xFFFFFFFFu;
    };
    std::vector<Tete> tetes;
    intervalles(s, [&](std::int32_t h, std::int32_t parent, std::int32_t debut, std::int32_t compte) {
        const std::int32_t pos = s.sa[static_cast<std::size_t>(debut)];
        std::int32_t bas = parent + 1;
        while (bas <= h && octets(static_cast<std::size_t>(pos), static_cast<std::size_t>(bas)) <= static_cast<std::size_t>(r)) ++bas;
        if (bas > h) return;
        tetes.push_back({note(pos, h, compte), pos, h, bas, compte});
    });
    // The heads one after the other, best first, each followed by its
    // shorter strings once taken.
    const auto apres = [&](const Tete& a, const Tete& b) { return avant(b, a); };
    std::make_heap(tetes.begin(), tetes.end(), apres);
    const std::size_t q = static_cast<std::size_t>(k);
    while (!tetes.empty() && choisis.size() < q) {
        std::pop_heap(tetes.begin(), tetes.end(), apres);
        Tete e = tetes.back();
        tetes.pop_back();
        const std::string_view c = chaine(e);
        for (const Candidat& d : choisis)
            if (chevauchent(c, d.texte)) return choisis;
        choisis.push_back({std::string(c), e.compte, static_cast<std::int32_t>(e.score)});
        if (e.haut > e.bas) {
            --e.haut;
            e.score = note(e.pos, e.haut, e.compte);
            tetes.push_back(e);
            std::push_heap(tetes.begin(), tetes.end(), apres);
        }
    }
    return choisis;
}

}  // namespace

Bilan_mte chercher_mte_unites(std::string texte, const Table_ext_ins& table, std::int16_t k, std::int16_t m,
                              std::int32_t b, std::int32_t r, const std::function<void(const Candidat&)>& prise,
                              const std::function<void(int, int)>& passe)
{
    masquer_balises(texte);
    separer(texte, table);
    compacter(texte);
    return passes_mte(
        texte, k, m, b, r, prise, passe,
        [&](const std::string& t, std::int16_t k_, std::int16_t m_, std::int32_t r_) {
            return liste_choisie_unites(t, table, k_, m_, r_);
        },
        [&](std::string& t, const std::string& c) { retirer_unites(t, c, table); });
}

bool taille_mte_valide(std::int32_t r, Output& messages)
{
    if (r == 1 || r == 2) return true;
    messages << "Erreur, la taille de la mte dans la rom doit être 1 ou 2\n";
    return false;
}

bool optimiser_mte(const char* source, const char* destination, std::int16_t k, std::int16_t m,
                   std::int32_t b, std::int32_t r, const Table_ext_ins* table, Output& messages)
{
    if (!taille_mte_valide(r, messages)) return false;
    messages << "Taille mte : " << r << '\n';
    if (k < 1) {
        messages << "Erreur, le nombre de MTE indiqué est incorrect\n";
        return false;
    }
    if (m <= r) {
        messages << "Erreur, la taille maximale d'une MTE doit être supérieure à " << r << '\n';
        return false;
    }
    return rapporter_erreurs<fopen_error, fwrite_error>(messages, [&] {
        // The source is read whole before the destination is created, so
        // that the same name given twice does not empty the text first.
        std::string texte = Fichier(source, "rb").load_text();
        // Replaced only by a finished run: a failure leaves the old file.
        Remplacement out(destination, "w");
        Avancement avancement("optimiser_mte");
        const auto passe = [&](int numero, int sur) {
            avancement.montrer("passe " + std::to_string(numero) + " sur " + std::to_string(sur));
        };
        const auto prise = [&](const Candidat& c) {
            avancement.effacer();
            messages << "Taille : " << en_decimal(static_cast<int>(c.texte.size()), 8)
                     << "  Apparitions : " << en_decimal(c.apparitions, 8) << "  Score : " << en_decimal(c.score, 8)
                     << "   \"" << c.texte << "\"\n";
            const std::string ligne = c.texte + '\n';
            out.ecrire(ligne.data(), ligne.size());
        };
        const Bilan_mte bilan = table ? chercher_mte_unites(std::move(texte), *table, k, m, b, r, prise, passe)
                                      : chercher_mte(std::move(texte), k, m, b, r, prise, passe);
        avancement.effacer();
        if (bilan.vide) {
            messages << "Le texte est vide\n";
            out.valider();
            return true;
        }
        messages << "Score total : " << bilan.score_total << '\n';
        messages << "Taille bibliothèque : " << bilan.bibliotheque << '\n';
        out.valider();
        return true;
    });
}
