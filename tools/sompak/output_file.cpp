#include "tools/sompak/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>

namespace sompak {

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The name a path stands for once its symbolic links are followed (as many
// as the system follows); a link that cannot be read is left to the open.
std::string resolved(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> link(st.st_size > 0 ? std::size_t(st.st_size) + 1 : PATH_MAX);
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || std::size_t(n) >= link.size()) return path;
        const std::string to(link.data(), std::size_t(n));
        path = to[0] == '/' ? to : folderOf(path) + "/" + to;
    }
    return path;
}

mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard()
{
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

bool OutputFile::open(const std::string& path)
{
    discard();
    failed_ = false;
    pending_.clear();
    target_ = resolved(path);
    struct stat st;
    const bool exists = lstat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return false;
    if (!exists || S_ISREG(st.st_mode)) {
        // A file the user may not write is not replaced either.
        if (exists && access(target_.c_str(), W_OK) != 0) return false;
        mode_ = exists ? st.st_mode & 07777 : newFileMode();
        std::string name = folderOf(target_) + "/.sompak-XXXXXX";
        const int fd = mkstemp(&name[0]);
        if (fd >= 0) {
            file_ = fdopen(fd, "wb");
            if (!file_) {
                const int error = errno;
                close(fd);
                unlink(name.c_str());
                errno = error;
                return false;
            }
            temporary_ = name;
            if (exists && fchown(fd, st.st_uid, st.st_gid) != 0) {
                // Another owner's file becomes this user's: nothing better to do.
            }
            return true;
        }
        // In a folder this user may not write to, the file itself is
        // rewritten in place at the commit.
        if (!exists) return false;
    }
    const int fd = ::open(target_.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0) return false;
    file_ = fdopen(fd, "wb");
    if (!file_) {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    return true;
}

bool OutputFile::seek(long offset)
{
    return file_ && std::fseek(file_, offset, SEEK_SET) == 0;
}

bool OutputFile::write(const void* bytes, std::size_t count)
{
    if (!file_ || failed_) return false;
    if (temporary_.empty()) {
        try {
            const auto* from = static_cast<const unsigned char*>(bytes);
            pending_.insert(pending_.end(), from, from + count);
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    } else if (std::fwrite(bytes, 1, count, file_) != count) {
        failed_ = true;
    }
    return !failed_;
}

bool OutputFile::commit()
{
    if (!file_) return false;
    const int fd = fileno(file_);
    bool ok = !failed_;
    if (temporary_.empty()) {
        // In place: a regular file (one in a folder closed to writing) is
        // emptied first; a device or a pipe only receives the bytes.
        struct stat st;
        if (ok && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ok = ftruncate(fd, 0) == 0;
        if (ok && !pending_.empty())
            ok = std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size();
        ok = std::fflush(file_) == 0 && !std::ferror(file_) && ok;
    } else {
        ok = ok && fchmod(fd, mode_) == 0;
        // On disk before it takes the old file's place, so that a crash
        // cannot lose both (EINVAL: a file system that cannot sync).
        ok = std::fflush(file_) == 0 && !std::ferror(file_) && ok;
        ok = ok && (fsync(fd) == 0 || errno == EINVAL);
    }
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    pending_.clear();
    pending_.shrink_to_fit();
    if (ok && !temporary_.empty()) {
        ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
        if (ok) temporary_.clear();
    }
    discard();
    return ok;
}

bool sameFile(const std::string& path, std::FILE* file)
{
    struct stat a, b;
    return stat(path.c_str(), &a) == 0 && fstat(fileno(file), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace sompak
