#include "format/formateur.hpp"

bool mettre_en_forme(const char*, const char*, const char*, std::int32_t, std::int32_t)
{
    return false;
}
