#include "format/dte.hpp"

bool optimiser_dte(const char*, const char*, std::int32_t)
{
    return false;
}
