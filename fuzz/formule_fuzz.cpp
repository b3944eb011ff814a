// Any text as a pointer formula, for a few values of X.
#include "fuzz/fuzz.hpp"
#include "tables/evaluateur.hpp"

std::vector<std::string> fuzz::graines()
{
    return {"X-$8000", "2*(X+(3-1))", "$10*2+X", "X/0", "X+(2", "X/$10000*$8000+X%$10000-$8000", "0x10-010"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    const std::string_view f(reinterpret_cast<const char*>(d), n);
    for (std::int32_t x : {0, 1, 0x8000, -1, 0x7FFFFFFF}) {
        try {
            evaluer(f, x);
        } catch (const math_error&) {
        }
    }
    return 0;
}
