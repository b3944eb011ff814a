#include "data/remplacement.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
// is no link). A loop gives up on a link, which is then written in place
// and fails to open as it would anyway.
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

mode_t masque()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

}  // namespace

bool meme_fichier(const char* a, const char* b)
{
    struct stat sa, sb;
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
    return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void Remplacement::ouvrir(const char* chemin, const char* mode) { preparer(chemin, mode, true); }

bool Remplacement::ouvrir_a_cote(const char* chemin, const char* mode) { return preparer(chemin, mode, false); }

bool Remplacement::preparer(const char* chemin, const char* mode, bool en_place_permis)
{
    abandonner();
    nom_ = chemin;
    reel_ = suivre_liens(chemin);
    struct stat st;
    const bool existe = ::lstat(reel_.c_str(), &st) == 0;
    // A name that cannot be a file (empty, ending with a slash) fails to open as it is.
    if ((existe && !S_ISREG(st.st_mode)) || reel_.empty() || reel_.back() == '/') {
        // A device, a pipe, a directory, a loop of links: as the name is.
        if (!en_place_permis) return false;
        open(chemin, mode);
        return true;
    }
    // A file that cannot be written is refused as opening it would be.
    if (existe && ::access(reel_.c_str(), W_OK) != 0)
        throw fopen_error::pour(chemin);

    std::string modele = dossier(reel_) + ".tavrel-XXXXXX";
    const int fd = ::mkstemp(&modele[0]);
    if (fd < 0) {
        // No room for a file beside it (a folder that does not exist or
        // cannot be written): the target itself, as before.
        if (!en_place_permis) return false;
        open(chemin, mode);
        return true;
    }
    if (existe) {
        ::fchmod(fd, st.st_mode & 07777);
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            // Kept where allowed; a file of another owner is simply ours afterwards.
            [[maybe_unused]] const int r = ::fchown(fd, st.st_uid, st.st_gid);
        }
    } else {
        ::fchmod(fd, 0666 & ~masque());
    }
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        ::close(fd);
        ::unlink(modele.c_str());
        throw fopen_error::pour(chemin);
    }
    temporaire_ = modele;
    adopter(f, nom_);
    return true;
}

bool Remplacement::relire(void* dest, std::size_t n, std::size_t position)
{
    if (!is_open() || temporaire_.empty()) return false;
    vider();
    const int fd = ::fileno(flux());
    auto* o = static_cast<char*>(dest);
    while (n > 0) {
        const ssize_t k = ::pread(fd, o, n, static_cast<off_t>(position));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        o += k;
        n -= static_cast<std::size_t>(k);
        position += static_cast<std::size_t>(k);
    }
    return true;
}

void Remplacement::valider()
{
    try {
        if (is_open()) {
            vider();
            // On the disk before it takes the old file's place. The rename
            // alone keeps the promise against a failed run, not against a
            // crash or a power cut: most file systems may put the new name
            // on the disk before the new bytes (XFS, ext4 mounted without
            // its rename heuristic, FAT and exFAT on removable drives, network
            // shares), and the file would then come back empty or filled
            // with zeros, the old one gone too. The cost is the writing of
            // the bytes that a program which does not wait pays later: a few
            // milliseconds for a ROM, as the benchmarks show beside a copy
            // that does not wait.
            if (!temporaire_.empty() && ::fsync(::fileno(flux())) != 0 && errno != EINVAL)
                throw fwrite_error::pour(nom_);
            close();
        }
        if (!temporaire_.empty()) {
            if (std::rename(temporaire_.c_str(), reel_.c_str()) != 0) throw fwrite_error::pour(nom_);
            temporaire_.clear();
        }
    } catch (...) {
        abandonner();
        throw;
    }
}

void Remplacement::abandonner()
{
    fermer_sans_erreur();
    if (!temporaire_.empty()) {
        ::unlink(temporaire_.c_str());
        temporaire_.clear();
    }
}

void Remplacement::effacer()
{
    abandonner();
    if (!nom_.empty()) effacer_fichier(nom_.c_str());
}

void effacer_fichier(const char* chemin)
{
    struct stat st;
    if (::stat(chemin, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(chemin);
}

bool Remplacement::meme_fichier(const char* autre) const
{
    return !nom_.empty() && ::meme_fichier(nom_.c_str(), autre);
}
