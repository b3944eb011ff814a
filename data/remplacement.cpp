/*
 * Bytes go through the stream that a Fichier_entier opens and the Fichier base borrows; both
 * endings detach that stream before the Fichier_entier keeps or drops the new file.
 */
#include "data/remplacement.hpp"

#include <cerrno>

#include <unistd.h>

void Remplacement::ouvrir(const char* chemin, const char* mode)
{
    // Reopening drops a run not yet ended by valider.
    abandonner();
    nom_ = chemin;
    switch (nouveau_.ouvrir(chemin, mode)) {
    case Fichier_entier::ouverte: adopter(nouveau_.flux(), nom_); return;
    case Fichier_entier::sans_temporaire:
        throw fopen_error(std::string("Impossible de créer un fichier temporaire à côté de \"") + chemin + "\"");
    case Fichier_entier::impossible: break;
    }
    throw fopen_error::pour(chemin);
}

bool Remplacement::relire(void* dest, std::size_t n, std::size_t position)
{
    if (!is_open() || nouveau_.direct()) return false;
    // pread sees only what has reached the descriptor, and it leaves the write position where it
    // was.
    ecrire_attente();
    const int fd = ::fileno(flux());
    auto* o = static_cast<char*>(dest);
    while (n > 0) {
        const ssize_t k = ::pread(fd, o, n, static_cast<off_t>(position));
        if (k < 0 && errno == EINTR) continue;
        // End of file before n bytes also gives false, with dest perhaps partly filled.
        if (k <= 0) return false;
        o += k;
        n -= static_cast<std::size_t>(k);
        position += static_cast<std::size_t>(k);
    }
    return true;
}

void Remplacement::valider()
{
    if (!is_open()) return;
    try {
        ecrire_attente();
    } catch (...) {
        abandonner();
        throw;
    }
    // The stream is the rule's own: it closes it.
    detacher();
    if (!nouveau_.valider()) throw fwrite_error::pour(nom_);
}

void Remplacement::abandonner()
{
    detacher();
    nouveau_.abandonner();
}

bool Remplacement::meme_fichier(const char* autre) const
{
    // Neither ending clears the name, so this still answers after the run.
    return !nom_.empty() && ::meme_fichier(nom_.c_str(), autre);
}
