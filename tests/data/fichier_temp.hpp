#pragma once
#include <string>

#include "tests/support.hpp"

// A fresh file of the test's folder, holding the given bytes.
inline std::string fichier_temp(const std::string& nom, const std::string& contenu)
{
    const std::string chemin = chemin_test(nom);
    ecrire(chemin, contenu);
    return chemin;
}
