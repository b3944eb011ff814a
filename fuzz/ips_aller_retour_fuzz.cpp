// Two files from one input: the IPS patch made from them turns the first
// into the second.
#include "fuzz/aller_retour.hpp"

std::vector<std::string> fuzz::graines() { return graines_aller_retour(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    fuzz::aller_retour(d, n, "aller.ips");
    return 0;
}
