/*
 * Works out a second answer for the tests to compare with the formatter's. formater has decouper
 * cut the whole text first, then walks over the words block by block; decouper calls lire_mot at
 * the end of the previous word, and lire_mot asks chercher about one piece of text at a time.
 * Nothing is kept between calls. Notices are appended to the caller's string, which must be
 * emptied between runs that are compared separately.
 */
#pragma once
// A literal model of the formatter, for the tests: the longest match tries
// every length of the window from the longest down, each looked up in a
// plain map; the block rules follow the description word for word.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "format/table_format.hpp"

namespace modele {

// Filled in by the caller. formater needs an entry for the space, since cles.at throws without
// one; lire_mot gets by with cles alone.
struct Table {
    std::map<std::string, Entree> cles;  // decoded keys, the space as ESPACE, "<Centrer>" included
    std::string linebreak, new_defaut;
    std::size_t longueur_max = 0;        // of the keys of the file
};

// Accepts <PT, digits, then a bracket and a line feed: six bytes at least. numero is written only
// on success.
inline bool marque(const std::string& s, std::int32_t& numero)
{
    if (s.size() < 6 || s.compare(0, 3, "<PT") != 0 || s.compare(s.size() - 2, 2, ">\n") != 0) return false;
    const std::string chiffres = s.substr(3, s.size() - 5);
    if (chiffres.empty() || chiffres.size() > 50) return false;
    // Unsigned, so a number that is too large wraps instead of overflowing: 4294967297 becomes 1.
    std::uint32_t v = 0;
    for (char c : chiffres) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    numero = static_cast<std::int32_t>(v);
    return true;
}

// Looks up s as a whole, not its beginning. The marker test comes first, so a key shaped like a
// marker never hides it.
inline std::optional<Entree> chercher(const Table& t, const std::string& s)
{
    std::int32_t n = 0;
    if (marque(s, n)) return Entree{POINTEUR, n};
    const auto c = t.cles.find(s);
    if (c == t.cles.end()) return std::nullopt;
    return c->second;
}

struct Mot {
    std::string texte;
    std::int64_t largeur = 0;
    Type_entree type = LARGEUR;
    std::int32_t numero = 0;
};

inline std::string sauts_visibles(const std::string& s)
{
    std::string r;
    for (char c : s) r += c == '\n' ? std::string("\\n") : std::string(1, c);
    return r;
}

// Reads one word from debut: either a single space or tag, or a run of widths and unknown bytes
// that stops before the next space or tag. At least one byte is taken when debut is inside the
// text, which lets decouper move on.
inline Mot lire_mot(const Table& t, const std::string& texte, std::size_t debut, std::size_t fenetre,
                    std::string& messages)
{
    Mot mot;
    bool en_tete = true, ferme = false;
    std::size_t q = debut;
    const std::size_t n = texte.size();
    while (q < n && !ferme) {
        const std::size_t f = std::min(fenetre, n - q);
        std::size_t trouve = 0;
        Entree e;
        for (std::size_t l = f; l >= 1 && trouve == 0; --l)
            if (const auto r = chercher(t, texte.substr(q, l))) {
                trouve = l;
                e = *r;
            }
        // Markers are recognised at any length past the window as well.
        for (std::size_t l = f + 1; l <= n - q && l <= 60 && texte.compare(q, 3, "<PT") == 0; ++l) {
            // Digits up to one closing bracket can fit at one length only, so the loop needs no
            // early exit.
            std::int32_t num = 0;
            if (marque(texte.substr(q, l), num)) {
                trouve = l;
                e = Entree{POINTEUR, num};
            }
        }
        if (trouve == 0) {
            messages += "Le caractère '" + std::to_string(static_cast<unsigned char>(texte[q])) + "' est inconnu (\"" +
                        sauts_visibles(texte.substr(q, f)) + "\")\n";
            // One byte at a time, and the word now has contents: a tag that follows ends it.
            q += 1;
            en_tete = false;
        } else if (e.type == LARGEUR) {
            q += trouve;
            mot.largeur += e.valeur;
            en_tete = false;
        } else if (!en_tete) {
            // The tag is not consumed; the next word starts with it.
            ferme = true;
        } else {
            q += trouve;
            if (e.type == POINTEUR) mot.numero = e.valeur;
            if (e.type == ESPACE) mot.largeur += e.valeur;
            ferme = true;
        }
    }
    mot.texte = texte.substr(debut, q - debut);
    // The type comes from the whole word. With a window shorter than a key, pieces that together
    // spell that key take its type, though the width remains their sum.
    const auto type = chercher(t, mot.texte);
    mot.type = type ? type->type : LARGEUR;
    return mot;
}

inline std::vector<Mot> decouper(const Table& t, const std::string& texte, std::string& messages)
{
    // Nine also covers <Centrer>, which longueur_max does not count.
    const std::size_t fenetre = std::max<std::size_t>(t.longueur_max, 9);
    std::vector<Mot> mots;
    for (std::size_t p = 0; p < texte.size(); p += mots.back().texte.size())
        mots.push_back(lire_mot(t, texte, p, fenetre, messages));
    return mots;
}

inline std::string formater(const Table& t, const std::string& texte, std::int64_t W, std::int32_t L,
                            std::string& messages)
{
    const std::vector<Mot> mots = decouper(t, texte, messages);
    const std::int64_t espace = t.cles.at(" ").valeur;
    std::string sortie;
    std::size_t i = 0;
    while (true) {
        while (i < mots.size() && mots[i].type != POINTEUR) ++i;
        if (i >= mots.size()) break;
        sortie += mots[i].texte;
        const std::int32_t bloc = mots[i].numero;
        // The first counts the whole current line, the second just the words held back for
        // centring.
        std::int64_t largeur_ligne = 0, largeur_centree = 0;
        std::int32_t ligne = 1;
        bool centrage = false, fin = false;
        std::size_t debut_centre = 0, k = i + 1;
        // The words held back from the centred start up to e, included.
        auto vider = [&](std::size_t e) {
            // A negative width (a table width past 2^31) counts as none.
            const std::int64_t centree = largeur_centree < 0 ? 0 : largeur_centree;
            // Rounded towards zero; a passage wider than W gives zero or less, and the loop adds
            // nothing.
            std::int64_t retrait = espace == 0 ? 0 : (W - centree) / (2 * espace);
            for (std::int64_t r = 0; r < retrait; ++r) sortie += ' ';
            for (std::size_t j = debut_centre; j <= e; ++j) sortie += mots[j].texte;
        };
        // A line ends at word k: what to write there (sinon, or the default
        // new-box tag after the box's last line), the centred words written first.
        auto finir_ligne = [&](const std::string& sinon) {
            // The tag is returned, not written: the call appends the held words to sortie first,
            // and the caller's += puts the tag after them.
            largeur_ligne = 0;
            std::string a_ecrire;
            if (ligne == L) {
                ligne = 1;
                a_ecrire = t.new_defaut;
            } else {
                ligne += 1;
                a_ecrire = sinon;
            }
            if (centrage) {
                vider(k - 1);
                largeur_centree = 0;
                // Centring goes on for the next line; word k, replaced by the break, is left out.
                debut_centre = k + 1;
            }
            return a_ecrire;
        };
        while (k < mots.size() && !fin) {
            const Mot& m = mots[k];
            if (m.type == LARGEUR) {
                largeur_ligne += m.largeur;
                if (centrage)
                    largeur_centree += m.largeur;
                else
                    sortie += m.texte;
            } else if (m.type == ESPACE) {
                // A space looks one word ahead. For aaaa bb at W = 20, 16 + 4 + 8 is too wide, so
                // the break takes the place of the space.
                const std::int64_t suivant = k + 1 < mots.size() ? mots[k + 1].largeur : 0;
                if (largeur_ligne + m.largeur + suivant > W) {
                    sortie += finir_ligne(t.linebreak);
                } else {
                    largeur_ligne += m.largeur;
                    if (centrage)
                        largeur_centree += m.largeur;
                    else
                        sortie += " ";
                }
            } else if (m.type == CENTRER) {
                if (centrage) vider(k - 1);
                centrage = true;
                largeur_centree = 0;
                debut_centre = k + 1;
            } else if (m.type == POINTEUR) {
                messages += "Attention, le pointeur numéro " + std::to_string(m.numero) +
                            " a été détecté dans le bloc du pointeur " + std::to_string(bloc) + "...\n";
                // While centring, the marker is inside the held range and vider writes it later;
                // writing it here would double it.
                if (!centrage) sortie += m.texte;
            } else if (m.type == LINEBREAK) {
                sortie += finir_ligne(m.texte);
                // Cleared after finir_ligne, which needs the flag to write the held words.
                centrage = false;
            } else if (m.type == NEW || m.type == NEW_DEFAUT) {
                if (centrage) vider(k - 1);
                sortie += m.texte;
                largeur_ligne = 0;
                ligne = 1;
                centrage = false;
            } else if (m.type == FIN) {
                if (centrage) vider(k - 1);
                sortie += m.texte;
                fin = true;
            }
            k += 1;
        }
        if (!fin) {
            if (centrage) vider(k - 1);
            messages += "Attention, le bloc du pointeur " + std::to_string(bloc) + " n'a pas de balise de fin.\n";
        }
        // k is already past the end tag, so the search for the next marker resumes there.
        i = k;
    }
    return sortie;
}

}  // namespace modele
