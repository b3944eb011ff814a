#include "format/formateur.hpp"

#include <algorithm>

#include "data/buffer.hpp"
#include "data/echec.hpp"
#include "data/error.hpp"
#include "data/fichier.hpp"
#include "tables/texte.hpp"

std::size_t longueur_fenetre(const Table_format& table)
{
    return std::max<std::size_t>(table.longueur_max(), 9);
}

Mot lire_mot(const char* texte, std::size_t reste, const Table_format& table, std::size_t fenetre,
             Output& messages)
{
    Mot mot;
    std::size_t lu = 0;
    bool en_tete = true;  // no ordinary character read yet
    while (lu < reste) {
        const char* p = texte + lu;
        const std::size_t n = reste - lu, vue = std::min(fenetre, n);
        Entree e;
        std::size_t l = table.plus_long(p, vue, e);
        // A marker is looked for beyond the window too: pointer numbers from
        // 10000 on make markers longer than nine characters.
        std::int32_t numero = 0;
        const std::size_t marque = longueur_marque(p, n, numero);
        if (marque != 0 && marque >= l) {
            l = marque;
            e = Entree{POINTEUR, numero};
        }
        if (l == 0) {
            // A missing character adds no width but is read as a character,
            // so that a tag right after it stays a tag.
            messages << "Le caractère '" << static_cast<std::int32_t>(static_cast<unsigned char>(*p))
                     << "' est inconnu (\"" << coder_sauts(std::string_view(p, vue)) << "\")\n";
            ++lu;
            en_tete = false;
            continue;
        }
        if (e.type == LARGEUR) {
            lu += l;
            mot.largeur += e.valeur;
            en_tete = false;
            continue;
        }
        if (!en_tete) break;  // the control item starts the next word
        lu += l;
        if (e.type == POINTEUR) mot.numero = e.valeur;
        if (e.type == ESPACE) mot.largeur += e.valeur;
        break;
    }
    mot.texte = std::string_view(texte, lu);
    const std::optional<Entree> type = table.chercher(mot.texte);
    mot.type = type ? type->type : LARGEUR;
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

// The run over the blocks of one word list.
class Formateur {
public:
    Formateur(const std::vector<Mot>& mots, const Table_format& table, std::int32_t largeur_max,
              std::int32_t lignes, Output& messages)
        : mots_(mots), nouvelle_boite_(table.entree_new_defaut()), saut_(table.entree_linebreak()),
          largeur_max_(largeur_max), lignes_(lignes), messages_(messages)
    {
        const std::optional<Entree> espace = table.chercher(" ");
        largeur_espace_ = espace ? espace->valeur : 0;
    }

    std::string executer(std::size_t taille_source)
    {
        sortie_.reserve(taille_source + taille_source / 8);
        std::size_t i = 0;
        for (;;) {
            while (i < mots_.size() && mots_[i].type != POINTEUR) ++i;
            if (i >= mots_.size()) break;
            i = bloc(i);
        }
        return std::move(sortie_);
    }

private:
    // The block of the marker at i; returns the index after its last word.
    std::size_t bloc(std::size_t i)
    {
        sortie_ += mots_[i].texte;
        numero_bloc_ = mots_[i].numero;
        largeur_ligne_ = 0;
        ligne_ = 1;
        centrage_ = false;
        bool fin = false;
        std::size_t k = i + 1;
        for (; k < mots_.size() && !fin; ++k) fin = mot(k);
        if (!fin) {
            // The words held back for centring are written, not lost.
            if (centrage_) vider(k);
            messages_ << "Attention, le bloc du pointeur " << numero_bloc_ << " n'a pas de balise de fin.\n";
        }
        return k;
    }

    // Handles the word at k; true when it ends the block.
    bool mot(std::size_t k)
    {
        const Mot& t = mots_[k];
        switch (t.type) {
        case LARGEUR:
            largeur_ligne_ += t.largeur;
            if (centrage_)
                largeur_centree_ += t.largeur;
            else
                sortie_ += t.texte;
            break;
        case ESPACE: {
            // A space that ends the text has no word after it: width 0.
            const std::int64_t suivant = k + 1 < mots_.size() ? mots_[k + 1].largeur : 0;
            if (largeur_ligne_ + t.largeur + suivant > largeur_max_) {
                couper(k);
            } else {
                largeur_ligne_ += t.largeur;
                if (centrage_)
                    largeur_centree_ += t.largeur;
                else
                    sortie_ += ' ';
            }
            break;
        }
        case CENTRER:
            // A passage still open is written before the new one starts.
            if (centrage_) vider(k);
            ouvrir_passage(k);
            break;
        case POINTEUR:
            messages_ << "Attention, le pointeur numéro " << t.numero << " a été détecté dans le bloc du pointeur "
                      << numero_bloc_ << "...\n";
            if (!centrage_) sortie_ += t.texte;
            break;
        case LINEBREAK: {
            largeur_ligne_ = 0;
            std::string_view texte = t.texte;
            if (ligne_ == lignes_) {
                ligne_ = 1;
                texte = nouvelle_boite_;
            } else {
                ++ligne_;
            }
            if (centrage_) vider(k);
            sortie_ += texte;
            centrage_ = false;
            break;
        }
        case NEW:
        case NEW_DEFAUT:
            if (centrage_) vider(k);
            sortie_ += t.texte;
            largeur_ligne_ = 0;
            ligne_ = 1;
            centrage_ = false;
            break;
        case FIN:
            if (centrage_) vider(k);
            sortie_ += t.texte;
            return true;
        default:
            break;
        }
        return false;
    }

    // The line breaks at the space k, which is not written.
    void couper(std::size_t k)
    {
        largeur_ligne_ = 0;
        std::string_view separateur = saut_;
        if (ligne_ == lignes_) {
            ligne_ = 1;
            separateur = nouvelle_boite_;
        } else {
            ++ligne_;
        }
        if (centrage_) {
            // The next line is centred too.
            vider(k);
            ouvrir_passage(k);
        }
        sortie_ += separateur;
    }

    void ouvrir_passage(std::size_t k)
    {
        centrage_ = true;
        largeur_centree_ = 0;
        debut_centre_ = k + 1;
    }

    // Writes the held words before index fin, after the indent that centres them.
    void vider(std::size_t fin)
    {
        if (largeur_espace_ != 0) {
            const std::int64_t retrait = (largeur_max_ - largeur_centree_) / (2 * std::int64_t{largeur_espace_});
            if (retrait > 0) sortie_.append(static_cast<std::size_t>(retrait), ' ');
        }
        for (std::size_t j = debut_centre_; j < fin; ++j) sortie_ += mots_[j].texte;
    }

    const std::vector<Mot>& mots_;
    const std::string& nouvelle_boite_;
    const std::string& saut_;
    const std::int64_t largeur_max_;
    const std::int32_t lignes_;
    Output& messages_;
    std::int32_t largeur_espace_ = 0;
    std::string sortie_;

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
    const std::vector<Mot> mots = decouper(texte, longueur, table, messages);
    return Formateur(mots, table, largeur_max, lignes, messages).executer(longueur);
}

bool mettre_en_forme(const char* source, const char* destination, const char* table, std::int32_t largeur_max,
                     std::int32_t lignes)
{
    try {
        Table_format t;
        const bool utilisable = t.charger(table);
        Fichier sortie_texte(destination, "w");
        if (!utilisable) {
            sortie_texte.close();
            signaler_echec();
            return false;
        }
        Buffer texte;
        {
            Fichier f(source, "rb");
            f.load_text(texte);
        }
        const std::string resultat =
            formater(reinterpret_cast<const char*>(texte.data()), texte.length(), t, largeur_max, lignes);
        sortie_texte.ecrire(resultat.data(), resultat.size());
        sortie_texte.close();
        return true;
    } catch (const error& e) {
        *sortie << e << "\n";
        signaler_echec();
        return false;
    }
}
