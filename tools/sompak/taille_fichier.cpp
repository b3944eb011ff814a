/*
 * Measures an open file by seeking to its end, then back.
 */
#include "tools/sompak/taille_fichier.hpp"

namespace sompak {

long myFileSize(std::FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0) return -1;
    // Still -1 here when the second ftell failed.
    return size;
}

}  // namespace sompak
