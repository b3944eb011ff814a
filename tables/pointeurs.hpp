#pragma once
// Pointers (value, number, size in bytes) and ordered tables of them with a
// common size and the marker format that insertion reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/fichier.hpp"
#include "data/output.hpp"

// A value cut to a pointer size keeps its low bytes: 1, 2 or 3 bytes keep
// the low 8, 16 or 24 bits; any other size keeps the whole value.
std::uint32_t couper(std::uint32_t valeur, std::int32_t taille);

// The marker number of texte under format (see Table_pointeurs::lire_marque), or -1.
std::int32_t lire_marque(std::string_view format, std::string_view texte);

// Sizes a pointer may have in a file: 1 to 4 bytes.
inline bool taille_valide(std::int32_t taille) { return taille >= 1 && taille <= 4; }

class Pointeur {
public:
    Pointeur() = default;
    // Number n, value v cut to t bytes, size t.
    Pointeur(std::uint32_t n, std::uint32_t v, std::int32_t t) : valeur(couper(v, t)), numero(n), taille(t) {}

    // taille bytes of valeur, most significant first, at the file's position.
    // Throws error when taille is not 1 to 4 (nothing written).
    void ecrire(Fichier& f) const;
    bool est_a(std::uint32_t position) const { return valeur == couper(position, taille); }
    bool est_avant(std::uint32_t position) const { return valeur < couper(position, taille); }

    std::uint32_t valeur = 0;
    std::uint32_t numero = 0;
    std::int32_t taille = 4;
};

class Table_pointeurs {
public:
    std::size_t nb_pt() const { return pointeurs_.size(); }
    Pointeur& pointeur(std::size_t i) { return pointeurs_[i]; }
    const Pointeur& pointeur(std::size_t i) const { return pointeurs_[i]; }
    const std::vector<Pointeur>& pointeurs() const { return pointeurs_; }

    std::int32_t taille_pt() const { return taille_pt_; }
    // Sets the size, cuts every value to it and gives it to every pointer.
    // Throws error for a size outside 1 to 4 (nothing changed).
    void fixer_taille_pt(std::int32_t taille);

    // Appends a copy, given the table's size (its value cut) when it differs.
    void ajouter(const Pointeur& p);
    // Throws error "Index invalide (i)" outside the table (nothing changed).
    void retirer(std::int32_t i);
    void vider() { pointeurs_.clear(); }

    // Appends nombre pointers of taille bytes (most significant first) read
    // at offset, numbered from 1; the file's position is kept. Throws error
    // for a bad size or count or pointers past the end of the file, and
    // fseek_error for an offset outside it, before anything is appended.
    void charger(Fichier& f, std::int32_t offset, std::int32_t nombre, std::int32_t taille);

    // Positions for calculer and inverser: both -1 means all pointers, last
    // -1 means first alone; otherwise first to last included. Positions
    // outside the table throw error "Index invalide (i)" (nothing changed).
    //
    // Each value of the range becomes evaluer(formule, value); a math_error
    // leaves that value and prints "Pointeur n (indice p) : message" on
    // messages. Then every pointer is cut to taille_pt and given that size.
    // Returns the number of values refused so.
    std::size_t calculer(std::string_view formule, std::int32_t premier, std::int32_t dernier,
                         Output& messages);
    // Reverses the byte order within each pointer's own size (2, 3 or 4).
    void inverser(std::int32_t premier = -1, std::int32_t dernier = -1);

    // Ascending, unsigned; the order of equal keys is not specified.
    void trier_num();
    void trier_val();

    const std::string& lire_format() const { return format_; }
    void fixer_format(const std::string& format) { format_ = format; }

    // "Numéro\tValeur\n", then one line per pointer.
    void afficher(Output& o) const;

    // The pointer number the whole text stands for as a marker of format
    // (each "%d" a run of 1 to 50 digits, the number from the last one), or -1.
    std::int32_t lire_marque(std::string_view texte) const;

private:
    // The range [debut, fin) of premier/dernier, or throws.
    void plage(std::int32_t premier, std::int32_t dernier, std::size_t& debut, std::size_t& fin) const;

    std::vector<Pointeur> pointeurs_;
    std::string format_ = "<PT%d>\n";
    std::int32_t taille_pt_ = 4;
};
