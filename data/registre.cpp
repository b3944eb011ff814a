#include "data/registre.hpp"

Registre registre;

bool Registre::retirer(const void* objet, Genre genre)
{
    auto it = records_.find(objet);
    if (it == records_.end() || it->second != genre) return false;
    records_.erase(it);
    return true;
}
