// Any text as a pointer formula, for a few values of X; read once as a
// Formule, it gives the same values, one X at a time and by pieces.
#include <cstdlib>
#include <memory>

#include "fuzz/fuzz.hpp"
#include "tables/evaluateur.hpp"

std::vector<std::string> fuzz::graines()
{
    return {"X-$8000", "2*(X+(3-1))", "$10*2+X", "X/0", "X+(2", "X/$10000*$8000+X%$10000-$8000", "0x10-010"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    const std::string_view f(reinterpret_cast<const char*>(d), n);
    std::unique_ptr<Formule> formule;
    try {
        formule = std::make_unique<Formule>(f);
    } catch (const math_error&) {
    }
    for (std::int32_t x : {0, 1, 0x8000, -1, 0x7FFFFFFF}) {
        bool ok = true;
        std::int32_t v = 0;
        try {
            v = evaluer(f, x);
        } catch (const math_error&) {
            ok = false;
        }
        std::int32_t w = 0;
        if (formule && (formule->valeur(x, w) != ok || (ok && w != v))) std::abort();
    }
    if (!formule) return 0;
    for (std::uint32_t debut : {0u, 0x7FF0u, 0x7FFFFF00u}) {
        for (const Morceau& m : formule->morceaux(debut, debut + 0x40, 0x40))
            for (std::uint32_t t = 0; t < m.longueur; ++t) {
                bool ok = true;
                std::int32_t v = 0;
                try {
                    v = evaluer(f, static_cast<std::int32_t>(m.debut + t));
                } catch (const math_error&) {
                    ok = false;
                }
                if (ok != m.valide || (ok && static_cast<std::uint32_t>(v) != m.base + m.pente * t)) std::abort();
            }
    }
    return 0;
}
