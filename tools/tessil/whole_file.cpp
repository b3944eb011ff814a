#include "tools/tessil/whole_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tessil {

namespace {

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// `path` with every symbolic link of its last part followed, so that the
// file is replaced and the link stays; a link to a file that does not exist
// yet gives that file's name.
std::string follow_links(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        if (n < 0 || static_cast<std::size_t>(n) >= text.size()) return path;
        std::string to(text.data(), static_cast<std::size_t>(n));
        path = to[0] == '/' ? to : folder_of(path) + "/" + to;
    }
    return path;  // a loop: the open fails on it
}

unsigned creation_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

Whole_file::Whole_file(std::string n) : name(std::move(n)) {}

Whole_file::~Whole_file()
{
    discard();
}

void Whole_file::discard()
{
    if (file) std::fclose(file);
    file = nullptr;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
}

std::FILE* Whole_file::open()
{
    struct stat st;
    if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // Devices and pipes cannot be replaced; a directory fails here.
        file = std::fopen(name.c_str(), "wb");
        return file;
    }
    target = follow_links(name);
    existed = ::stat(target.c_str(), &st) == 0;
    if (existed) {
        // Replacing would get round a file that may not be written.
        if (::access(target.c_str(), W_OK) != 0) return nullptr;
        mode = st.st_mode & 07777;
        owner = st.st_uid;
        group = st.st_gid;
    } else if (errno == ENOENT) {
        mode = creation_mode();
    } else {
        return nullptr;  // a name too long, a loop of links: it could not be made
    }
    std::string pattern = folder_of(target) + "/.tessil.XXXXXX";
    const int fd = ::mkstemp(&pattern[0]);
    if (fd < 0) {
        // A folder closed to writing holds no temporary file: a file that
        // may be written there is written in place, as it always was.
        if (!existed) return nullptr;
        file = std::fopen(name.c_str(), "wb");
        return file;
    }
    temporary = pattern;
    file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        discard();
    }
    return file;
}

bool Whole_file::commit(bool written)
{
    std::FILE* f = file;
    file = nullptr;
    if (temporary.empty()) return std::fclose(f) == 0 && written;
    const int fd = fileno(f);
    bool ok = written && std::fflush(f) == 0;
    // Only root may give a file to another owner: a refusal keeps the
    // file, with its mode.
    if (ok && existed && ::fchown(fd, owner, group) != 0) errno = 0;
    // A file system that cannot sync (EINVAL) has nothing more to give.
    ok = ok && ::fchmod(fd, mode) == 0 && (::fsync(fd) == 0 || errno == EINVAL);
    ok = std::fclose(f) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (ok) temporary.clear();
    discard();
    return ok;
}

bool same_file(const std::string& name, std::FILE* f)
{
    struct stat a, b;
    return ::stat(name.c_str(), &a) == 0 && ::fstat(fileno(f), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace tessil
