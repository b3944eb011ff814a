#include "text/fixe.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/error.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "data/rapport.hpp"
#include "data/remplacement.hpp"
#include "tables/table_ext_ins.hpp"
#include "tables/texte.hpp"
#include "text/ext_ins.hpp"
#include "text/lot.hpp"

namespace {

const char* const hors_rom = "Erreur, l'emplacement du texte est situé hors de la rom\n";

bool hors_de_la_rom(const Fichier& rom, std::int32_t offset)
{
    return offset < 0 || rom.taille_enregistree() < offset;
}

// A run refused before it begins; its text is printed with a line feed.
class Refus : public error {
public:
    using error::error;
};

bool refuser(Output& messages, const char* message)
{
    messages << message;
    return false;
}

// The units of the block, nombre words of taille units, one line per word.
// Matching looks at the bytes that follow, across word ends, but never past
// the block: once the block is used up no unit is made up.
void extraire_mots(const std::vector<std::uint8_t>& bloc, const Table_ext_ins& table, std::int32_t nombre,
                   std::int32_t taille, Lot& resultat, Output& messages)
{
    std::size_t q = 0;
    // Counted from 0 so that a count of 2^31 - 1 words ends (mot never overflows).
    for (std::int32_t fait = 0; fait < nombre; ++fait) {
        const std::int32_t mot = fait + 1;
        for (std::int32_t u = 0; u < taille; ++u) {
            if (q >= bloc.size()) {
                if (u > 0) resultat.ajouter('\n');
                messages << "Attention, le bloc est épuisé au mot " << mot
                         << " : les unités suivantes ne sont pas extraites\n";
                return;
            }
            q += extraire_element(table, bloc.data() + q, bloc.size() - q, resultat);
        }
        resultat.ajouter('\n');
    }
}

}  // namespace

bool extraire_fixe(const char* rom, const char* table, const char* texte, std::int32_t offset,
                   std::int32_t nombre, std::int32_t taille, Output& messages)
{
    return rapporter_erreurs<fopen_error, fwrite_error, Refus>(messages, [&] {
        Table_ext_ins t;
        t.ouvrir(table, Table_ext_ins::extraction_seule, messages);
        Fichier source(rom, "rb");
        // Written over its own input, the text would replace it.
        if (meme_fichier(texte, rom) || meme_fichier(texte, table))
            throw Refus(std::string("Erreur, le fichier \"") + texte + "\" serait à la fois lu et écrit");
        // The text replaces an older one only once the run has finished.
        Output_remplacement cible(texte, "w");

        if (hors_de_la_rom(source, offset)) return refuser(messages, hors_rom);
        if (nombre < 0) return refuser(messages, "Erreur, le nombre de mots est négatif\n");
        if (taille < 0) return refuser(messages, "Erreur, la taille des mots est négative\n");
        {
            const long long voulu = static_cast<long long>(nombre) * taille;
            const long long present = source.taille_enregistree() - static_cast<long long>(offset);
            if (voulu > present) {
                messages << "Attention, le bloc dépasse la fin de la rom : " << std::to_string(present)
                         << " octets lus au lieu de " << std::to_string(voulu) << "\n";
            }
            std::vector<std::uint8_t> bloc(static_cast<std::size_t>(std::min(voulu, present)));
            source.seek(offset, 0);
            bloc.resize(source.read_raw(bloc.data(), 1, bloc.size()));

            Lot resultat(cible);
            extraire_mots(bloc, t, nombre, taille, resultat, messages);
            resultat.vider();
            cible.valider();
        }
        return true;
    });
}

namespace {

// A block that would grow larger than the ROM itself, at word `mot`.
struct Bloc_trop_grand {
    std::int32_t mot;
};

// Encodes the fixed-length words of the text, word after word, into a block
// that is written only once it is whole; it may not grow beyond `limite`.
class Insertion_fixe {
public:
    Insertion_fixe(const Table_ext_ins& table, std::string_view texte, std::size_t limite, Output& messages)
        : table_(table), texte_(texte), limite_(limite), messages_(messages), M_(table.taille_max_texte()),
          bourrage_(table.chercher_code("_", 1))
    {
    }

    // Throws Bloc_trop_grand.
    const std::string& inserer(std::int32_t nombre, std::int32_t taille)
    {
        // A negative size writes no word: nothing would ever move.
        if (taille < 0) return octets_;
        std::size_t p = 0;
        for (std::int32_t fait = 0; fait < nombre && p < texte_.size(); ++fait) {
            mot_ = fait + 1;
            p = inserer_mot(p, mot_, taille);
        }
        return octets_;
    }

    // A word too long or a character unknown: part of the text is lost.
    bool perte() const { return perte_; }

private:
    std::size_t inserer_mot(std::size_t p, std::int32_t mot, std::int32_t taille)
    {
        std::int32_t u = 0;
        bool fin_de_ligne = false;
        while (u < taille && p < texte_.size()) {
            const std::size_t n = std::min<std::size_t>(M_, texte_.size() - p);
            std::size_t k = 0;
            const Octets* code = table_.code_du_plus_long_texte(texte_.data() + p, n, k);
            if ((code == nullptr || k < 2) && texte_[p] == '\n') {
                fin_de_ligne = true;
                break;
            }
            if (code) {
                ecrire(*code);
                p += k;
                p = parametres(*code, p);
            } else {
                // A whole UTF-8 character is one unit; the word keeps its
                // size in the ROM: a filler unit stands in.
                p += inconnu(p, n);
                bourrer();
            }
            ++u;
        }

        if (fin_de_ligne) {
            if (u < taille) {
                messages_ << "Le mot " << mot << " est trop court\n";
                // Refused at once when the filler units alone would not fit.
                const std::uint64_t unite = bourrage_ ? bourrage_->taille() : 1;
                if (std::uint64_t(taille - u) * unite > limite_ - octets_.size()) throw Bloc_trop_grand{mot_};
                for (; u < taille; ++u) bourrer();
            }
            return p + 1;
        }
        if (u == taille) {
            if (p >= texte_.size()) return p;
            if (texte_[p] == '\n') return p + 1;
            messages_ << "Le mot " << mot << " est trop long\n";
            perte_ = true;  // the end of the word is lost
            const std::size_t saut = texte_.find('\n', p);
            return saut == std::string_view::npos ? texte_.size() : saut + 1;
        }
        return p;  // the text ended inside the word
    }

    // A control code's label and the tags of its parameter bytes that
    // follow it make one unit: the bytes are written, p moves past them.
    std::size_t parametres(const Octets& code, std::size_t p)
    {
        for (int reste = table_.parametres(code); reste > 0 && est_balise_octet(p); --reste, p += 4) {
            const std::uint8_t octet = static_cast<std::uint8_t>(std::stoi(std::string(texte_.substr(p + 1, 2)), nullptr, 16));
            ajouter(&octet, 1);
        }
        return p;
    }

    // A raw-byte tag "<XX>" (upper-case digits) at p.
    bool est_balise_octet(std::size_t p) const
    {
        const auto chiffre = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
        return p + 4 <= texte_.size() && texte_[p] == '<' && chiffre(texte_[p + 1]) && chiffre(texte_[p + 2]) &&
               texte_[p + 3] == '>';
    }

    void ajouter(const void* p, std::size_t n)
    {
        if (n > limite_ - octets_.size()) throw Bloc_trop_grand{mot_};
        octets_.append(static_cast<const char*>(p), n);
    }

    void ecrire(const Octets& code) { ajouter(code.data(), code.taille()); }

    void bourrer()
    {
        if (bourrage_) {
            ecrire(*bourrage_);
        } else {
            messages_ << "Le caractère '_' n'est pas défini dans la table...\n";
            ajouter("", 1);
        }
    }

    // Reports the character at p, window n, as missing; returns its length.
    std::size_t inconnu(std::size_t p, std::size_t n)
    {
        std::size_t c = 0;
        const std::string message = message_inconnu(texte_.data() + p, n, texte_.size() - p, true, c);
        ecrire_tel_quel(messages_, message);
        perte_ = true;
        return c;
    }

    const Table_ext_ins& table_;
    std::string_view texte_;
    const std::size_t limite_;
    Output& messages_;
    bool perte_ = false;
    std::string octets_;
    std::int32_t mot_ = 0;
    const std::size_t M_;
    const Octets* bourrage_;
};

}  // namespace

bool inserer_fixe(const char* rom, const char* table, const char* texte, std::int32_t offset,
                  std::int32_t nombre, std::int32_t taille, Output& messages)
{
    return rapporter_erreurs<fopen_error, fwrite_error>(messages, [&] {
        Table_ext_ins t;
        t.ouvrir(table, Table_ext_ins::insertion_seule, messages);
        Fichier source(texte, "rb");
        // Opened for writing so that a ROM which may not be written is
        // refused at once; the new ROM is a whole file, made beside it.
        Fichier cible(rom, "rb+");

        if (hors_de_la_rom(cible, offset)) return refuser(messages, hors_rom);
        {
            const std::string mots = source.load_text();
            // The whole block is encoded before the ROM changes, and may not
            // run past its end, so that a refused one leaves it as it was.
            const std::size_t place = static_cast<std::size_t>(cible.taille_enregistree() - offset);
            Insertion_fixe insertion(t, mots, place, messages);
            try {
                const std::string& bloc = insertion.inserer(nombre, taille);
                std::vector<std::uint8_t> octets(static_cast<std::size_t>(cible.taille_enregistree()));
                cible.seek(0, 0);
                octets.resize(cible.read_raw(octets.data(), 1, octets.size()));
                const std::size_t debut = static_cast<std::size_t>(offset);
                if (octets.size() < debut + bloc.size()) octets.resize(debut + bloc.size());
                std::copy(bloc.begin(), bloc.end(), octets.begin() + static_cast<std::ptrdiff_t>(debut));
                cible.close();
                Remplacement nouvelle(rom);
                nouvelle.ecrire(octets.data(), octets.size());
                nouvelle.valider();
                return !insertion.perte();
            } catch (const Bloc_trop_grand& d) {
                messages << "Erreur, le bloc inséré dépasse la taille de la rom au mot " << d.mot << "\n";
                return false;
            }
        }
    });
}
