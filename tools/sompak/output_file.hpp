#pragma once
// Files written whole: a run that fails leaves the old file as it was.
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace sompak {

// A regular file, or a name not taken yet, is written to a temporary file
// beside it that replaces it only at `commit`, with the old file's mode (a
// new file gets 0666 less the umask); a symbolic link is followed to its
// file. Anything else (a device such as /dev/null, a pipe) is written in
// place, but only at `commit`, so that a failed run writes nothing to it.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Without a commit the temporary file is removed.
    ~OutputFile();

    // False when the file cannot be written (errno says why).
    bool open(const std::string& path);
    // Where the next bytes go, from the start of the new contents.
    bool seek(long offset);
    bool write(const void* bytes, std::size_t count);
    // Puts the new contents in place; false (and the old file untouched,
    // when it is replaced) when anything failed.
    bool commit();

private:
    void discard();

    std::FILE* file_ = nullptr;
    std::string temporary_;  // empty: written in place
    std::string target_;     // the file the temporary one replaces
    mode_t mode_ = 0;
    bool failed_ = false;
    std::vector<unsigned char> pending_;  // in place: held until the commit
};

// Whether `path` names the file open as `file` (same device and inode).
bool sameFile(const std::string& path, std::FILE* file);

}  // namespace sompak
