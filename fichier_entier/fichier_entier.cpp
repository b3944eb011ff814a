#include "fichier_entier/fichier_entier.hpp"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder part of a path, with its final slash; empty for a bare name.
std::string dossier(const std::string& chemin)
{
    const std::size_t k = chemin.rfind('/');
    return k == std::string::npos ? std::string() : chemin.substr(0, k + 1);
}

// The file that a chain of symbolic links ends on (the name itself when it
// is no link); a link to a file not there yet gives that file's name. A
// loop gives up on a link, which then fails to open as it would anyway.
std::string suivre_liens(std::string chemin)
{
    for (int sauts = 0; sauts < 40; ++sauts) {
        struct stat st;
        if (::lstat(chemin.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return chemin;
        std::vector<char> lien(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 256);
        for (;;) {
            const ssize_t n = ::readlink(chemin.c_str(), lien.data(), lien.size());
            if (n < 0) return chemin;
            if (static_cast<std::size_t>(n) < lien.size()) {
                lien.resize(static_cast<std::size_t>(n));
                break;
            }
            lien.resize(lien.size() * 2);
        }
        const std::string cible(lien.begin(), lien.end());
        chemin = !cible.empty() && cible[0] == '/' ? cible : dossier(chemin) + cible;
    }
    return chemin;
}

mode_t mode_neuf()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return 0666 & ~m;
}

}  // namespace

Fichier_entier::Ouverture Fichier_entier::ouvrir(const std::string& nom, const char* mode)
{
    abandonner();
    cible_ = suivre_liens(nom);
    struct stat st;
    const bool existe = ::lstat(cible_.c_str(), &st) == 0;
    // A device, a pipe, a directory, or a name that cannot be a file (empty,
    // ending with a slash): opened as it is, which fails where it must.
    if ((existe && !S_ISREG(st.st_mode)) || cible_.empty() || cible_.back() == '/') {
        flux_ = std::fopen(nom.c_str(), mode);
        return flux_ ? ouverte : impossible;
    }
    // Not there, and not because it is missing (a name too long, a folder
    // that is a file): it could not be made either.
    if (!existe && errno != ENOENT) return impossible;
    // Replacing would get round a file that may not be written.
    if (existe && ::access(cible_.c_str(), W_OK) != 0) return impossible;

    std::string modele = dossier(cible_) + prefixe_ + "XXXXXX";
    const int fd = ::mkstemp(&modele[0]);
    if (fd < 0) return existe ? sans_temporaire : impossible;
    if (existe) {
        ::fchmod(fd, st.st_mode & 07777);
        // Only root may give a file to another owner: elsewhere the new
        // file is simply this user's, with the old mode.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            [[maybe_unused]] const int r = ::fchown(fd, st.st_uid, st.st_gid);
        }
    } else {
        ::fchmod(fd, mode_neuf());
    }
    flux_ = ::fdopen(fd, mode);
    if (!flux_) {
        const int e = errno;
        ::close(fd);
        ::unlink(modele.c_str());
        errno = e;
        return impossible;
    }
    temporaire_ = modele;
    return ouverte;
}

bool Fichier_entier::recopier(std::FILE* source, long long n)
{
    if (!flux_) return false;
    std::vector<unsigned char> bloc(1 << 16);
    while (n != 0) {
        const std::size_t voulu = n < 0 || n > static_cast<long long>(bloc.size()) ? bloc.size() : std::size_t(n);
        const std::size_t lu = std::fread(bloc.data(), 1, voulu, source);
        if (lu < voulu && (n > 0 || std::ferror(source))) return false;
        if (std::fwrite(bloc.data(), 1, lu, flux_) != lu) return false;
        if (lu < voulu) break;
        if (n > 0) n -= static_cast<long long>(lu);
    }
    return true;
}

bool Fichier_entier::pousser()
{
    if (!flux_ || std::fflush(flux_) != 0) return false;
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a start: the pages go to the disk while the program goes on.
    if (!temporaire_.empty()) ::sync_file_range(::fileno(flux_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return true;
}

bool Fichier_entier::valider()
{
    if (!flux_) return false;
    std::FILE* f = flux_;
    flux_ = nullptr;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    // On the disk before it takes the old file's place. The rename alone
    // keeps the promise against a failed run, not against a crash or a
    // power cut: most file systems may put the new name on the disk before
    // the new bytes (XFS, ext4 without its rename heuristic, FAT on
    // removable drives, network shares), and both versions would be lost.
    // EINVAL: a file system that cannot sync has nothing more to give.
    if (ok && !temporaire_.empty()) ok = ::fsync(::fileno(f)) == 0 || errno == EINVAL;
    ok = std::fclose(f) == 0 && ok;
    if (ok && !temporaire_.empty()) {
        ok = std::rename(temporaire_.c_str(), cible_.c_str()) == 0;
        if (ok) temporaire_.clear();
    }
    abandonner();
    return ok;
}

void Fichier_entier::abandonner()
{
    if (flux_) std::fclose(flux_);
    flux_ = nullptr;
    if (!temporaire_.empty()) ::unlink(temporaire_.c_str());
    temporaire_.clear();
}

bool meme_fichier(const char* a, const char* b)
{
    struct stat sa, sb;
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
    return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool meme_fichier(const char* nom, int fd)
{
    struct stat a, b;
    return ::stat(nom, &a) == 0 && ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
