#pragma once
// The lines of a table file that give each of the bytes listed a code of its
// own: the byte itself ("41=A" for A). Plain C++, for the tests and the fuzz
// targets alike.
#include <cstdio>
#include <string>

inline std::string lignes_par_octet(const std::string& octets)
{
    std::string l;
    for (unsigned char c : octets) {
        char s[16];
        std::snprintf(s, sizeof s, "%02X=", c);
        l += s;
        l += static_cast<char>(c);
        l += '\n';
    }
    return l;
}
