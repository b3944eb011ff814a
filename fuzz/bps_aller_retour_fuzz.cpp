// Two byte strings from one input: the BPS patch encoded from them, applied
// to the first, gives the second. All in memory: the file work around the
// codec is the application targets' business, and the disk would cost most
// of each run.
#include <algorithm>
#include <cstdlib>

#include "data/bps.hpp"
#include "fuzz/aller_retour.hpp"

std::vector<std::string> fuzz::graines() { return graines_aller_retour(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    std::string source, modifie;
    fuzz::couper(d, n, source, modifie);
    const auto octets = [](const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); };
    const std::vector<std::uint8_t> patch = encoder_bps(octets(source), source.size(), octets(modifie), modifie.size());
    const Application_bps a = appliquer_bps(patch, octets(source), source.size());
    if (a.issue != Application_bps::reussie || a.resultat.size() != modifie.size() ||
        !std::equal(a.resultat.begin(), a.resultat.end(), octets(modifie)))
        std::abort();
    return 0;
}
