/*
 * A record is erased only under its own kind, so repeating retirer returns false.
 */
#include "data/registre.hpp"

Registre registre;

bool Registre::retirer(const void* objet, Genre genre)
{
    auto it = fiches_.find(objet);
    if (it == fiches_.end() || it->second != genre) return false;
    fiches_.erase(it);
    return true;
}
