// Any bytes after "BPS1" as a patch applied to a file: no crash, and a
// refused patch leaves the file exactly as it was.
#include "data/bps.hpp"
#include "fuzz/application.hpp"

namespace {

// "BPS1", the bytes, and the CRC of both.
std::string avec_crc(const std::uint8_t* d, std::size_t n)
{
    std::string p = "BPS1" + std::string(reinterpret_cast<const char*>(d), n);
    const std::uint32_t c = crc32(reinterpret_cast<const std::uint8_t*>(p.data()), p.size());
    for (int k = 0; k < 4; ++k) p += static_cast<char>(c >> (8 * k));
    return p;
}

}  // namespace

// The fuzzer's bytes are a patch without its first 4 and last 4 bytes.
std::vector<std::string> fuzz::graines()
{
    std::vector<std::string> g;
    for (const std::string& p : patchs_du_projet("p.bps")) g.push_back(p.substr(4, p.size() - 8));
    return g;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    // The patch's own CRC would refuse nearly every input: the fuzzer's
    // bytes get a right one, so that the checks behind it are reached too.
    fuzz::appliquer(avec_crc(d, n), "patch.bps");
    return 0;
}
