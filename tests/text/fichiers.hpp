#pragma once
// Whole-file reads and writes for the tests of the text tools.
#include <fstream>
#include <sstream>
#include <string>

inline std::string lire(const std::string& nom)
{
    std::ifstream f(nom, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void ecrire(const std::string& nom, const std::string& contenu)
{
    std::ofstream(nom, std::ios::binary) << contenu;
}
