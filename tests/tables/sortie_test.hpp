#pragma once
// What a sink of bytes received, as a string.
#include <string>

#include "data/output.hpp"

inline std::string texte_de(const Output_buffer& o)
{
    return std::string(reinterpret_cast<const char*>(o.data()), o.bytes().size());
}
