// Two files from one input: the BPS patch made from them turns the first
// into the second.
#include "data/ips.hpp"
#include "fuzz/fuzz.hpp"

std::vector<std::string> fuzz::graines()
{
    return {std::string("\x80") + "abcdefgh" + "abXdefgh", std::string("\x40") + "court" + "beaucoup plus long",
            std::string("\xC0") + std::string(300, 'a') + std::string(100, 'b'),
            std::string("\x80") + "une deux trois quatre" + "une! deux!! trois quatre?"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    std::string source, modifie;
    fuzz::couper(d, n, source, modifie);
    const std::string s = fuzz::chemin("source"), m = fuzz::chemin("modifie"), p = fuzz::chemin("aller.bps"),
                      c = fuzz::chemin("copie");
    fuzz::ecrire(s, source);
    fuzz::ecrire(m, modifie);
    fuzz::ecrire(c, source);
    if (!creer_patch(s.c_str(), m.c_str(), p.c_str())) std::abort();
    if (!patcher(c.c_str(), p.c_str())) std::abort();
    if (fuzz::lire(c) != modifie) std::abort();
    return 0;
}
