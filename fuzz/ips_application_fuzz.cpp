// Any bytes as an IPS patch applied to a file: no crash, and a refused patch
// leaves the file exactly as it was.
#include "fuzz/application.hpp"

std::vector<std::string> fuzz::graines() { return patchs_du_projet("p.ips"); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    fuzz::appliquer(std::string(reinterpret_cast<const char*>(d), n), "patch.ips");
    return 0;
}
