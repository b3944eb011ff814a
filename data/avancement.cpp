/*
 * Redraws one line on standard error, padding over what a longer one left. affichee_, the byte
 * length on screen, ties drawing to clearing: zero means nothing to erase.
 */
#include "data/avancement.hpp"

#include <cstdio>

#include <unistd.h>

namespace {

constexpr std::chrono::seconds delai(2);

void ecrire_erreur(const std::string& s)
{
    std::size_t fait = 0;
    while (fait < s.size()) {
        const ssize_t n = ::write(2, s.data() + fait, s.size() - fait);
        if (n <= 0) return;  // a screen that refuses the line is no reason to stop the work
        fait += static_cast<std::size_t>(n);
    }
}

}  // namespace

Avancement::Avancement(const char* nom)
    : nom_(nom), terminal_(::isatty(2) == 1), debut_(std::chrono::steady_clock::now())
{
}

Avancement::~Avancement() { effacer(); }

void Avancement::pourcentage(std::uint64_t fait, std::uint64_t total)
{
    if (!terminal_) return;
    // 1 of 3 gives 33; a zero total, or fait beyond it, gives 100.
    const std::uint64_t p = total == 0 ? 100 : fait >= total ? 100 : fait * 100 / total;
    montrer(std::to_string(p) + " %");
}

void Avancement::montrer(const std::string& texte)
{
    if (!terminal_) return;
    const std::string ligne = nom_ + " : " + texte;
    // Text held back by the delay leaves affichee_ at 0, so repeating it later still draws it.
    if (ligne == ligne_ && affichee_ > 0) return;
    ligne_ = ligne;
    if (affichee_ == 0 && std::chrono::steady_clock::now() - debut_ < delai) return;
    // What the programs wrote on standard output comes first on the screen.
    std::fflush(stdout);
    std::string s = "\r" + ligne;
    // From 12 bytes to 9, three spaces cover the tail, then a second drawing leaves the cursor at
    // the text's end.
    if (ligne.size() < affichee_) s += std::string(affichee_ - ligne.size(), ' ') + "\r" + ligne;
    ecrire_erreur(s);
    affichee_ = ligne.size();
}

void Avancement::effacer()
{
    if (affichee_ == 0) return;
    ecrire_erreur("\r" + std::string(affichee_, ' ') + "\r");
    affichee_ = 0;
}
