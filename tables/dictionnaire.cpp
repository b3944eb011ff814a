// A game's DTE or MTE dictionary read into a character table, and the
// dictionary a translation chose written back from it.
#include <algorithm>
#include <cstring>

#include "tables/table_ext_ins.hpp"
#include "tables/texte.hpp"

namespace {

// The codes premier, premier + 1, ... (big-endian, as many bytes as premier);
// false when the last one would need more bytes.
bool codes_suivants(const Octets& premier, std::uint32_t nombre, std::vector<Octets>& codes)
{
    std::vector<std::uint8_t> c(premier.data(), premier.data() + premier.taille());
    codes.clear();
    codes.reserve(nombre);
    for (std::uint32_t i = 0; i < nombre; ++i) {
        if (i > 0) {
            std::size_t k = c.size();
            while (k > 0 && ++c[k - 1] == 0) --k;
            if (k == 0) return false;
        }
        codes.emplace_back(c.data(), c.size());
    }
    return true;
}

void trop_de_codes(Output& messages, const Octets& premier, std::uint32_t nombre)
{
    messages << "Les " << static_cast<std::int32_t>(nombre) << " codes du dictionnaire ne tiennent pas en "
             << static_cast<std::int32_t>(premier.taille()) << " octets à partir de " << premier.en_hexa() << "\n";
}

// The texts of the dictionary's entries, each expanded once: its own codes
// through the entries they stand for, everything else through the table.
class Expansion {
public:
    Expansion(const Table_ext_ins& table, const std::vector<std::string_view>& entrees, const Octets& premier,
              bool recursif)
        : table_(table), entrees_(entrees), premier_(premier), recursif_(recursif), etat_(entrees.size(), 0),
          textes_(entrees.size())
    {
    }

    // False on a loop; boucle then holds the entry of its lowest code.
    bool developper(std::size_t i)
    {
        if (etat_[i] == 2) return true;
        if (etat_[i] == 1) {
            // Back on an entry being expanded: the loop is the path from it.
            const auto debut = std::find(pile_.begin(), pile_.end(), i);
            boucle = *std::min_element(debut, pile_.end());
            return false;
        }
        etat_[i] = 1;
        pile_.push_back(i);
        std::string texte;
        const std::string_view octets = entrees_[i];
        const auto* p = reinterpret_cast<const std::uint8_t*>(octets.data());
        const std::size_t n = octets.size();
        const std::size_t L = premier_.taille();
        for (std::size_t q = 0; q < n;) {
            std::size_t k = 0;
            table_.texte_du_plus_long_code(p + q, n - q, k);
            const std::size_t j = recursif_ && n - q >= L ? rang(p + q) : entrees_.size();
            // A code of the dictionary wins over the table's codes of its length or shorter.
            if (j < entrees_.size() && k <= L) {
                if (!developper(j)) return false;
                texte += textes_[j];
                q += L;
                continue;
            }
            q += table_.decoder_element(
                p + q, n - q, [&](const std::string& t) { texte += t; },
                [&](const char* b, std::size_t m) { texte.append(b, m); });
        }
        textes_[i] = std::move(texte);
        pile_.pop_back();
        etat_[i] = 2;
        return true;
    }

    const std::string& texte(std::size_t i) const { return textes_[i]; }
    std::size_t boucle = 0;

private:
    // The entry whose code the bytes at p are (codes of at most 4 bytes),
    // or entrees_.size().
    std::size_t rang(const std::uint8_t* p) const
    {
        std::uint64_t v = 0, base = 0;
        for (std::size_t k = 0; k < premier_.taille(); ++k) {
            v = v << 8 | p[k];
            base = base << 8 | premier_.octet(k);
        }
        if (v < base || v - base >= entrees_.size()) return entrees_.size();
        return static_cast<std::size_t>(v - base);
    }

    const Table_ext_ins& table_;
    const std::vector<std::string_view>& entrees_;
    const Octets& premier_;
    const bool recursif_;
    std::vector<char> etat_;  // 0 not seen, 1 being expanded, 2 done
    std::vector<std::string> textes_;
    std::vector<std::size_t> pile_;
};

}  // namespace

bool Table_ext_ins::lire_dictionnaire(const std::uint8_t* p, std::size_t n, const Octets& premier,
                                      std::uint32_t nombre, std::uint32_t taille, int fin, bool recursif,
                                      Output& messages)
{
    std::vector<Octets> codes;
    if (!codes_suivants(premier, nombre, codes)) {
        trop_de_codes(messages, premier, nombre);
        return false;
    }
    // The entries' bytes, cut out of the buffer.
    std::vector<std::string_view> entrees;
    entrees.reserve(nombre);
    const char* d = reinterpret_cast<const char*>(p);
    std::size_t q = 0;
    for (std::uint32_t i = 0; i < nombre; ++i) {
        std::string_view e;
        if (taille > 0) {
            if (n - q < taille) break;
            e = std::string_view(d + q, taille);
            q += taille;
            if (fin >= 0) e = e.substr(0, std::min(e.size(), e.find(static_cast<char>(fin))));
        } else {
            const void* f = q < n ? std::memchr(d + q, fin, n - q) : nullptr;
            if (f == nullptr) break;
            const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(f) - d);
            e = std::string_view(d + q, k - q);
            q = k + 1;
        }
        entrees.push_back(e);
    }
    if (entrees.size() < nombre) {
        messages << "Le dictionnaire est plus court que ses " << static_cast<std::int32_t>(nombre) << " entrées\n";
        return false;
    }

    Expansion x(*this, entrees, premier, recursif);
    for (std::size_t i = 0; i < entrees.size(); ++i)
        if (!x.developper(i)) {
            messages << "Le dictionnaire se référence lui-même (code " << codes[x.boucle].en_hexa() << ")\n";
            return false;
        }
    modifiee();
    for (std::size_t i = 0; i < entrees.size(); ++i) {
        const std::string& texte = x.texte(i);
        if (texte.empty()) {
            messages << "Une entrée vide a été detectée (" << codes[i].en_hexa() << "=)\n";
            continue;
        }
        stocker(codes[i], texte, -1, codes[i].en_hexa() + "=" + coder_sauts(texte), deux_sens, messages);
    }
    return true;
}

bool Table_ext_ins::ecrire_dictionnaire(std::string_view chaines, const Octets& premier, std::uint32_t taille,
                                        std::uint8_t remplissage, std::string& octets, Output& messages)
{
    // The strings and the numbers of their lines.
    std::vector<std::pair<std::string, std::size_t>> lignes;
    std::size_t position = 0, numero = 0;
    while (position < chaines.size()) {
        std::string l = lire_ligne(chaines.data(), '\n', chaines.size(), position);
        ++numero;
        // The DTE optimiser's filler, when nothing was left to pair.
        if (l.empty() || l == std::string(2, '\0')) continue;
        lignes.emplace_back(std::move(l), numero);
    }
    std::vector<Octets> codes;
    if (!codes_suivants(premier, static_cast<std::uint32_t>(lignes.size()), codes)) {
        trop_de_codes(messages, premier, static_cast<std::uint32_t>(lignes.size()));
        return false;
    }

    Retraits retraits;
    retirer_codes(codes, &retraits);
    std::string resultat;
    for (const auto& [chaine, ligne] : lignes) {
        std::string code;
        Output_buffer ignores;
        const bool complet = encoder(chaine, code, ignores) == 0;
        if (!complet || (taille > 0 && code.size() > taille)) {
            remettre(retraits);
            messages << "La chaîne de la ligne " << std::to_string(ligne) << " ne peut pas entrer dans le dictionnaire ("
                     << std::to_string(complet ? code.size() : std::size_t(0)) << " octets pour "
                     << std::to_string(static_cast<unsigned>(taille)) << ")\n";
            return false;
        }
        resultat += code;
        if (taille > 0)
            resultat.append(taille - code.size(), static_cast<char>(remplissage));
        else
            resultat += static_cast<char>(remplissage);
    }
    // Lenient on both sides: each new code replaces an older one for its text.
    for (std::size_t i = 0; i < lignes.size(); ++i)
        stocker(codes[i], lignes[i].first, -1, std::string(), 3, messages);
    octets += resultat;
    return true;
}
