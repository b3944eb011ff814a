#pragma once
// A file written whole, which a failed run leaves as it was.

#include <cstdio>
#include <string>

namespace tessil {

// The bytes go to a temporary file beside the target, which replaces the
// target only once every byte is written: a run that fails leaves the old
// file byte for byte and no temporary file. A symbolic link is followed to
// its file; anything else that is not a regular file (a device such as
// /dev/null or /dev/full, a pipe) is written in place.
class Whole_file {
public:
    explicit Whole_file(std::string name);
    Whole_file(const Whole_file&) = delete;
    Whole_file& operator=(const Whole_file&) = delete;
    ~Whole_file();  // without commit(): the temporary file goes

    // Opens the stream the bytes go to; nullptr when the file cannot be
    // written (a missing folder, a directory, a file without write access).
    std::FILE* open();

    // Puts the file in place; `written` says whether every write went well.
    // False when it did not or when the file cannot be completed, and the
    // target is then untouched.
    bool commit(bool written);

private:
    void discard();

    std::string name;        // as the user gave it
    std::string target;      // the file replaced: `name` with links followed
    std::string temporary;   // empty when writing in place
    std::FILE* file = nullptr;
    bool existed = false;    // the target was there: its mode and owner stay
    unsigned mode = 0;
    unsigned owner = 0, group = 0;
};

// Whether the file `name` (links followed) is the one open as `f`.
bool same_file(const std::string& name, std::FILE* f);

}  // namespace tessil
