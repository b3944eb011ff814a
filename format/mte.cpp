#include "format/mte.hpp"

bool optimiser_mte(const char*, const char*, std::int16_t, std::int16_t, std::int32_t, std::int32_t)
{
    return false;
}
