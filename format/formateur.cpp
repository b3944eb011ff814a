#include "format/formateur.hpp"

#include <algorithm>

#include "data/buffer.hpp"
#include "data/error.hpp"
#include "data/fichier.hpp"
#include "data/rapport.hpp"
#include "data/remplacement.hpp"
#include "tables/texte.hpp"

std::size_t longueur_fenetre(const Table_format& table)
{
    return std::max<std::size_t>(table.longueur_max(), 9);
}

namespace {

// The unit at p[0..n) that no one-byte shortcut knows: the longest key
// within the window, or a pointer marker of any length when it is at least
// as long (pointer numbers from 10000 on make markers longer than nine
// characters). Its length, 0 when no key matches (a missing character).
inline std::size_t unite(const char* p, std::size_t n, const Table_format& table, std::size_t fenetre, Entree& e)
{
    e = Entree{};
    std::size_t l = table.plus_long(p, std::min(fenetre, n), e);
    if (*p == '<') {
        std::int32_t numero = 0;
        const std::size_t marque = longueur_marque(p, n, numero);
        if (marque != 0 && marque >= l) {
            l = marque;
            e = Entree{POINTEUR, numero};
        }
    }
    return l;
}

// A missing character adds no width but is read as a character, so that a
// tag right after it stays a tag.
void signaler_inconnu(const char* p, std::size_t n, std::size_t fenetre, Output& messages)
{
    messages << "Le caractère '" << static_cast<std::int32_t>(static_cast<unsigned char>(*p)) << "' est inconnu (\""
             << coder_sauts(std::string_view(p, std::min(fenetre, n))) << "\")\n";
}

// The run of ordinary characters at p[0..n) that a look at a table per
// unit reads, its widths added to largeur: one-byte characters, and those
// of two bytes too when the window holds them.
inline std::size_t course(const char* p, std::size_t n, const Table_format& table, std::size_t fenetre,
                          std::int64_t& largeur)
{
    return fenetre >= 2 ? table.course_longue(p, n, largeur) : table.course(p, n, largeur);
}

// lire_mot, inline for the formatter's loop. Most characters are one byte
// that begins no other key, or two that begin none: their entry is known
// without a walk, and a run of them is taken at once (not with an empty
// window, where every byte but a marker is missing).
inline void lire_en(const char* texte, std::size_t reste, const Table_format& table, std::size_t fenetre,
                 Output& messages, Mot& mot)
{
    const bool vite = fenetre != 0;
    mot.largeur = 0;
    mot.numero = 0;
    std::size_t lu = vite ? course(texte, reste, table, fenetre, mot.largeur) : 0;
    if (lu == 0) {
        // The leading unit: a control item makes the word on its own.
        Entree e = vite ? table.seule(static_cast<unsigned char>(*texte)) : Entree{};
        std::size_t l = 1;
        if (e.type == ERREUR) l = unite(texte, reste, table, fenetre, e);
        if (l == 0) {
            signaler_inconnu(texte, reste, fenetre, messages);
            lu = 1;
        } else if (e.type == LARGEUR) {
            mot.largeur += e.valeur;
            lu = l;
        } else {
            // A marker longer than the window is still a marker, as the
            // lookup of its whole text would say.
            if (e.type == POINTEUR) mot.numero = e.valeur;
            if (e.type == ESPACE) mot.largeur += e.valeur;
            mot.texte = std::string_view(texte, l);
            mot.type = e.type;
            return;
        }
    }
    // Ordinary characters up to the next control item.
    for (;;) {
        if (vite) lu += course(texte + lu, reste - lu, table, fenetre, mot.largeur);
        if (lu == reste) break;
        const char* p = texte + lu;
        Entree e = vite ? table.seule(static_cast<unsigned char>(*p)) : Entree{};
        if (e.type != ERREUR) break;  // a one-byte control item: the run stopped before it
        const std::size_t l = unite(p, reste - lu, table, fenetre, e);
        if (l == 0) {
            signaler_inconnu(p, reste - lu, fenetre, messages);
            ++lu;
            continue;
        }
        if (e.type != LARGEUR) break;  // the control item starts the next word
        mot.largeur += e.valeur;
        lu += l;
    }
    mot.texte = std::string_view(texte, lu);
    // The word's kind is that of its whole text: several units within the
    // window are no key, or the first match would have been the whole
    // text, and one unit is an ordinary character. Only a text longer than
    // the window is looked up.
    mot.type = LARGEUR;
    if (lu > fenetre) {
        const std::optional<Entree> type = table.chercher(mot.texte);
        if (type) mot.type = type->type;
    }
}

}  // namespace

Mot lire_mot(const char* texte, std::size_t reste, const Table_format& table, std::size_t fenetre,
             Output& messages)
{
    Mot mot;
    mot.texte = std::string_view(texte, 0);
    if (reste != 0) lire_en(texte, reste, table, fenetre, messages, mot);
    return mot;
}

std::vector<Mot> decouper(const char* texte, std::size_t longueur, const Table_format& table, Output& messages)
{
    const std::size_t fenetre = longueur_fenetre(table);
    std::vector<Mot> mots;
    mots.reserve(longueur / 4 + 1);
    std::size_t position = 0;
    while (position < longueur) {
        mots.push_back(lire_mot(texte + position, longueur - position, table, fenetre, messages));
        position += mots.back().texte.size();
    }
    return mots;
}

namespace {

// The run over the blocks of one text. The words are read as the blocks
// go, one ahead: the words of the text follow one another without a gap,
// so the words held back for centring are the stretch of the source from
// the first of them, and the words written as they stand are copied in
// stretches too. The notices of the blocks are given once the whole text
// has been read, after those of the missing characters, as when the words
// are all cut first.
class Formateur {
public:
    Formateur(const char* texte, std::size_t longueur, const Table_format& table, std::int32_t largeur_max,
              std::int32_t lignes, Output& messages)
        : texte_(texte), longueur_(longueur), table_(table), fenetre_(longueur_fenetre(table)),
          nouvelle_boite_(table.entree_new_defaut()), saut_(table.entree_linebreak()), largeur_max_(largeur_max),
          lignes_(lignes), messages_(messages)
    {
        const std::optional<Entree> espace = table.chercher(" ");
        largeur_espace_ = espace ? espace->valeur : 0;
    }

    std::string executer()
    {
        resultat_.reserve(longueur_ + longueur_ / 8);
        Mot t;
        while (prendre(t))
            if (t.type == POINTEUR) bloc(t);
        vider_copie();
        messages_ << notes_;
        return std::move(resultat_);
    }

private:
    // The next word of the text; false at its end.
    bool prendre(Mot& t)
    {
        if (suivant_pret_) {
            suivant_pret_ = false;
            t = suivant_;
            return true;
        }
        if (position_ >= longueur_) return false;
        lire(t);
        return true;
    }

    // The word at position_, which it passes.
    void lire(Mot& t)
    {
        lire_en(texte_ + position_, longueur_ - position_, table_, fenetre_, messages_, t);
        position_ += t.texte.size();
    }

    // The width of the word after the current one; 0 after the last word.
    std::int64_t largeur_suivante()
    {
        if (!suivant_pret_) {
            if (position_ >= longueur_) return 0;
            lire(suivant_);
            suivant_pret_ = true;
        }
        return suivant_.largeur;
    }

    std::size_t debut(const Mot& t) const { return static_cast<std::size_t>(t.texte.data() - texte_); }
    std::size_t fin(const Mot& t) const { return debut(t) + t.texte.size(); }

    // The block of the marker t, up to its end word or the end of the text.
    void bloc(const Mot& marque)
    {
        copier(marque);
        numero_bloc_ = marque.numero;
        largeur_ligne_ = 0;
        ligne_ = 1;
        centrage_ = false;
        Mot t;
        for (;;) {
            if (!suivant_pret_) courir();
            if (!prendre(t)) break;
            if (mot(t)) return;
        }
        // The words held back for centring are written, not lost.
        if (centrage_) vider(longueur_);
        notes_ += "Attention, le bloc du pointeur " + std::to_string(numero_bloc_) + " n'a pas de balise de fin.\n";
    }

    // Handles the word t; true when it ends the block.
    bool mot(const Mot& t)
    {
        // Words and spaces first: they are nearly all the words of a text.
        if (t.type == LARGEUR) {
            ordinaire(debut(t), fin(t), t.largeur);
            return false;
        }
        if (t.type == ESPACE) {
            espace(debut(t), t.largeur, largeur_suivante());
            return false;
        }
        switch (t.type) {
        case CENTRER:
            // A passage still open is written before the new one starts.
            if (centrage_) vider(debut(t));
            ouvrir_passage(fin(t));
            break;
        case POINTEUR:
            notes_ += "Attention, le pointeur numéro " + std::to_string(t.numero) +
                      " a été détecté dans le bloc du pointeur " + std::to_string(numero_bloc_) + "...\n";
            if (!centrage_) copier(t);
            break;
        case LINEBREAK:
            largeur_ligne_ = 0;
            if (centrage_) vider(debut(t));
            if (ligne_ == lignes_) {
                ligne_ = 1;
                ecrire(nouvelle_boite_);
            } else {
                ++ligne_;
                copier(t);
            }
            centrage_ = false;
            break;
        case NEW:
        case NEW_DEFAUT:
            if (centrage_) vider(debut(t));
            copier(t);
            largeur_ligne_ = 0;
            ligne_ = 1;
            centrage_ = false;
            break;
        case FIN:
            if (centrage_) vider(debut(t));
            copier(t);
            return true;
        default:
            break;
        }
        return false;
    }

    // The ordinary word at [a, b), of width w.
    void ordinaire(std::size_t a, std::size_t b, std::int64_t w)
    {
        largeur_ligne_ += w;
        if (centrage_)
            largeur_centree_ += w;
        else
            copier(a, b);
    }

    // The space at a, of width w, before a word of width suivante.
    void espace(std::size_t a, std::int64_t w, std::int64_t suivante)
    {
        if (largeur_ligne_ + w + suivante > largeur_max_) {
            couper(a);
        } else {
            largeur_ligne_ += w;
            if (centrage_)
                largeur_centree_ += w;
            else
                copier(a, a + 1);  // the space itself
        }
    }

    // The words from position_ on that need no lookup beyond a table per
    // unit: runs of ordinary characters that end before a control item of
    // one byte or at the end of the text, and spaces. They are handled as
    // mot would handle them, without a Mot each: the widths are added up in
    // a local sum, and the source is given to copier in one stretch up to
    // each break (a passage being centred stays open throughout, as couper
    // opens the next one). The loop stops before the first other word, or
    // with the word after a space read ahead as largeur_suivante reads it.
    void courir()
    {
        const unsigned char* o = reinterpret_cast<const unsigned char*>(texte_);
        const std::size_t n = longueur_;
        std::size_t p = position_;
        std::size_t tenu = p;  // the start of what is read and not yet copied
        std::int64_t ligne = largeur_ligne_, depuis = ligne;
        // The widths summed go to the line and to the passage.
        const auto rendre = [&] {
            largeur_ligne_ = ligne;
            if (centrage_) largeur_centree_ += ligne - depuis;
            else copier(tenu, p);
        };
        {
            std::int64_t l = 0;
            const std::size_t k = table_.course_longue(texte_ + p, n - p, l);
            if (k != 0) {
                if (!fin_de_course(p + k)) return;
                ligne += l;
                p += k;
            }
        }
        // p is at the end of the text or at a control item of one byte.
        while (p != n) {
            const unsigned char c = o[p];
            if (table_.classe(c) != Table_format::CONTROLE) break;
            const Entree& e = table_.seule(c);
            if (e.type != ESPACE) break;
            // The width of the word after the space.
            const std::size_t q = p + 1;
            std::int64_t suivante = 0;
            std::size_t k = 0;
            if (q != n) {
                k = table_.course_longue(texte_ + q, n - q, suivante);
                bool net = k != 0 && fin_de_course(q + k);
                if (k == 0 && table_.classe(o[q]) == Table_format::CONTROLE) {
                    const Entree& f = table_.seule(o[q]);
                    if (f.type == ESPACE) suivante = f.valeur;
                    net = true;
                }
                if (!net) {
                    // Anything else is read as the general loop reads it.
                    rendre();
                    position_ = q;
                    lire(suivant_);
                    suivant_pret_ = true;
                    espace(p, e.valeur, suivant_.largeur);
                    return;
                }
            }
            if (ligne + e.valeur + suivante > largeur_max_) {
                rendre();
                couper(p);
                tenu = q;
                ligne = depuis = largeur_ligne_;
            } else {
                ligne += e.valeur;
            }
            ligne += suivante * (k != 0);  // the word read ahead, passed
            p = q + k;
        }
        rendre();
        position_ = p;
    }

    // True when a run that stops at q ends its word there: at the end of
    // the text or before a control item of one byte. Elsewhere a longer key
    // or a missing character may continue the word.
    bool fin_de_course(std::size_t q) const
    {
        return q == longueur_ || table_.classe(static_cast<unsigned char>(texte_[q])) == Table_format::CONTROLE;
    }

    // The line breaks at the space at a, which is not written.
    void couper(std::size_t a)
    {
        largeur_ligne_ = 0;
        const std::string* separateur = &saut_;
        if (ligne_ == lignes_) {
            ligne_ = 1;
            separateur = &nouvelle_boite_;
        } else {
            ++ligne_;
        }
        if (centrage_) {
            // The next line is centred too.
            vider(a);
            ouvrir_passage(a + 1);
        }
        ecrire(*separateur);
    }

    // A centred passage that starts at a.
    void ouvrir_passage(std::size_t a)
    {
        centrage_ = true;
        largeur_centree_ = 0;
        debut_centre_ = a;
    }

    // Writes the words held back, the source up to position a, after the
    // indent that centres them.
    void vider(std::size_t a)
    {
        if (largeur_espace_ != 0) {
            // A passage of a negative width (widths past 2^31 wrap) is
            // indented as an empty one, not by up to a billion spaces.
            const std::int64_t centree = std::max<std::int64_t>(largeur_centree_, 0);
            const std::int64_t retrait = (largeur_max_ - centree) / (2 * std::int64_t{largeur_espace_});
            if (retrait > 0) {
                vider_copie();
                resultat_.append(static_cast<std::size_t>(retrait), ' ');
            }
        }
        copier(debut_centre_, a);
    }

    // The source from a to b goes to the output; stretches that follow one
    // another are copied at once.
    void copier(std::size_t a, std::size_t b)
    {
        if (a == b) return;
        if (a != copie_fin_) {
            vider_copie();
            copie_debut_ = a;
        }
        copie_fin_ = b;
    }
    void copier(const Mot& t) { copier(debut(t), fin(t)); }
    void vider_copie()
    {
        resultat_.append(texte_ + copie_debut_, copie_fin_ - copie_debut_);
        copie_debut_ = copie_fin_ = 0;
    }
    void ecrire(const std::string& s)
    {
        vider_copie();
        resultat_ += s;
    }

    const char* const texte_;
    const std::size_t longueur_;
    const Table_format& table_;
    const std::size_t fenetre_;
    const std::string& nouvelle_boite_;
    const std::string& saut_;
    const std::int64_t largeur_max_;
    const std::int32_t lignes_;
    Output& messages_;
    std::int32_t largeur_espace_ = 0;

    std::size_t position_ = 0;  // where the next word starts
    Mot suivant_;
    bool suivant_pret_ = false;

    std::string resultat_, notes_;
    std::size_t copie_debut_ = 0, copie_fin_ = 0;

    std::int32_t numero_bloc_ = 0;
    std::int64_t largeur_ligne_ = 0;
    std::int32_t ligne_ = 1;
    bool centrage_ = false;
    std::int64_t largeur_centree_ = 0;
    std::size_t debut_centre_ = 0;
};

}  // namespace

std::string formater(const char* texte, std::size_t longueur, const Table_format& table, std::int32_t largeur_max,
                     std::int32_t lignes, Output& messages)
{
    return Formateur(texte, longueur, table, largeur_max, lignes, messages).executer();
}

bool mettre_en_forme(const char* source, const char* destination, const char* table, std::int32_t largeur_max,
                     std::int32_t lignes, Output& messages)
{
    return rapporter_erreurs<error>(messages, [&] {
        Table_format t;
        const bool utilisable = t.charger(table, messages);
        // The new text takes the destination's place only once it is all
        // written: a run that fails leaves the old file as it was, and a
        // destination named like the source is read before it is replaced.
        Remplacement fichier(destination, "w");
        if (!utilisable) return false;
        const std::string texte = Fichier(source, "rb").load_text();
        const std::string resultat = formater(texte.data(), texte.size(), t, largeur_max, lignes, messages);
        fichier.ecrire(resultat.data(), resultat.size());
        fichier.valider();
        return true;
    });
}
