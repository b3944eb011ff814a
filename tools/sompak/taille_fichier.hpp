#pragma once
#include <cstdio>

namespace sompak {

// Size of an open file, its position left where it was; -1 when the stream
// cannot be measured (a pipe, for instance).
long myFileSize(std::FILE* file);

}  // namespace sompak
