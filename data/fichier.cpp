#include "data/fichier.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/attente.hpp"

namespace {

const char* const pas_ouvert = "Le fichier n'est pas ouvert";

// Bytes read ahead or held for writing. A transfer at least this large goes
// straight to the file.
constexpr std::size_t capacite = 1 << 16;

constexpr std::int64_t position_max = std::numeric_limits<std::int32_t>::max();

// Counts the writes of the whole process: bytes read ahead before another
// write (by any object, to any file) are read again.
std::uint64_t ecritures = 1;

}  // namespace

// Bytes read ahead before now are read again.
void Fichier::oublier_lectures()
{
    ++ecritures;
}

// ---- The system's side ----

std::size_t Fichier::systeme_lire(std::uint8_t* dest, std::size_t n, std::int64_t depuis)
{
    std::size_t fait = 0;
    while (fait < n) {
        const ssize_t r = positionnable_ ? ::pread(fd_, dest + fait, n - fait, depuis + std::int64_t(fait))
                                        : ::read(fd_, dest + fait, n - fait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        fait += static_cast<std::size_t>(r);
    }
    return fait;
}

// A file opened to append takes every write at its end, wherever it is sent.
std::size_t Fichier::systeme_ecrire(const std::uint8_t* src, std::size_t n, std::int64_t vers)
{
    ++ecritures;
    std::size_t fait = 0;
    while (fait < n) {
        const ssize_t r = positionnable_ && !ajout_ ? ::pwrite(fd_, src + fait, n - fait, vers + std::int64_t(fait))
                                                  : ::write(fd_, src + fait, n - fait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        fait += static_cast<std::size_t>(r);
    }
    return fait;
}

// The file's length as the system gives it, in one call; -1 for a stream
// without one (a pipe, a terminal). The end is asked by a seek rather than
// by the file's status: asking for the status (its times among them) makes
// the system stamp the next write anew, which costs more than the write. A
// length changed since the last look drops the bytes read ahead.
std::int64_t Fichier::taille_systeme()
{
    if (!positionnable_) return -1;
    const std::int64_t n = ::lseek(fd_, 0, SEEK_END);
    if (n != vu_taille_) {
        if (etat_ == Etat::lecture) etat_ = Etat::libre;
        vu_taille_ = n;
    }
    return n;
}

// ---- Opening and closing ----

void Fichier::open(const char* chemin, const char* mode)
{
    close();
    envoyer_fichiers();
    // A directory opens on some systems but reads nothing: refuse it here.
    // So is a mode with a character set (",ccs=" of the C library): files
    // are bytes here, and such a stream can even hang in its seeks.
    std::error_code ec;
    const bool refuse = std::strchr(mode, ',') != nullptr || std::filesystem::is_directory(chemin, ec);
    std::FILE* f = refuse ? nullptr : std::fopen(chemin, mode);
    if (f) {
        prendre(f, chemin);
        const std::int64_t n = taille_systeme();
        if (n > position_max) {
            // Too long for 32-bit positions.
            std::fclose(f);
            file = nullptr;
            path.clear();
            f = nullptr;
        } else {
            // A stream without a length (a pipe, a terminal) is taken as empty.
            size = static_cast<std::int32_t>(std::max<std::int64_t>(n, 0));
        }
    }
    if (!f)
        throw fopen_error::pour(chemin);
}

void Fichier::adopter(std::FILE* f, const std::string& nom)
{
    close();
    envoyer_fichiers();
    prendre(f, nom);
}

void Fichier::prendre(std::FILE* f, const std::string& nom)
{
    file = f;
    path = nom;
    size = 0;
    ecrit_ = false;
    perdu_ = false;
    fd_ = ::fileno(f);
    const int drapeaux = ::fcntl(fd_, F_GETFL);
    inscriptible_ = drapeaux >= 0 && (drapeaux & O_ACCMODE) != O_RDONLY;
    ajout_ = drapeaux >= 0 && (drapeaux & O_APPEND) != 0;
    struct stat st;
    regulier_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    positionnable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
    terminal_ = ::isatty(fd_) != 0;
    etat_ = Etat::libre;
    pos_ = 0;
    base_ = 0;
    plein_ = 0;
    vu_taille_ = -1;
    if (!tampon_) tampon_.reset(new std::uint8_t[capacite]);
}

void Fichier::close()
{
    if (!file) return;
    bool perte = false;
    try {
        ecrire_attente();
    } catch (const error&) {
        perte = true;
    }
    perte = (std::fclose(file) != 0 && ecrit_) || perte;
    file = nullptr;
    fd_ = -1;
    ecrit_ = false;
    etat_ = Etat::libre;
    const std::string nom = std::move(path);
    path.clear();
    if (perte) throw fwrite_error::pour(nom);
}

void Fichier::fermer_sans_erreur()
{
    try {
        close();
    } catch (const error&) {
    }
}

void Fichier::detacher()
{
    plein_ = 0;
    perdu_ = false;
    Attente::retirer(*this);
    file = nullptr;
    fd_ = -1;
    ecrit_ = false;
    etat_ = Etat::libre;
    path.clear();
}

void Fichier::exiger_ouvert() const
{
    if (!file) throw error(pas_ouvert);
}

// ---- The buffer ----

// The bytes of a failed write are reported once and dropped.
void Fichier::envoyer() noexcept
{
    if (etat_ == Etat::ecriture) {
        etat_ = Etat::libre;
        const std::size_t n = plein_;
        plein_ = 0;
        if (systeme_ecrire(tampon_.get(), n, base_) != n) perdu_ = true;
    }
    if (!perdu_) Attente::retirer(*this);
}

void Fichier::ecrire_attente()
{
    if (!file) {
        Attente::retirer(*this);
        return;
    }
    envoyer();
    if (perdu_) {
        perdu_ = false;
        Attente::retirer(*this);
        throw fwrite_error::pour(path);
    }
}

bool Fichier::fenetre_valide() const
{
    return etat_ == Etat::lecture && lu_a_ == ecritures && pos_ >= base_ && pos_ < base_ + std::int64_t(plein_);
}

// A stream not opened for writing refuses bytes at once, as the C library's would.
void Fichier::refuser_ecriture()
{
    throw fwrite_error::pour(path);
}

int Fichier::get()
{
    exiger_ouvert();
    if (fenetre_valide()) return tampon_[static_cast<std::size_t>(pos_++ - base_)];
    return get_lent();
}

int Fichier::get_lent()
{
    ecrire_attente();
    etat_ = Etat::lecture;
    base_ = pos_;
    plein_ = systeme_lire(tampon_.get(), capacite, pos_);
    lu_a_ = ecritures;
    if (plein_ == 0) return -1;
    return tampon_[static_cast<std::size_t>(pos_++ - base_)];
}

void Fichier::put(std::int32_t v)
{
    const std::uint8_t c = static_cast<std::uint8_t>(v & 0xFF);
    // The common case: within the bytes held, or right after them.
    if (file && etat_ == Etat::ecriture && !ajout_ && !terminal_ && pos_ >= base_ && pos_ <= base_ + std::int64_t(plein_) &&
        std::size_t(pos_ - base_) < capacite) {
        const std::size_t i = static_cast<std::size_t>(pos_++ - base_);
        tampon_[i] = c;
        if (i == plein_) ++plein_;
        return;
    }
    ecrire(&c, 1);
}

void Fichier::ecrire(const void* src, std::size_t n)
{
    exiger_ouvert();
    if (n == 0) return;
    if (!inscriptible_) refuser_ecriture();
    ecrit_ = true;
    const std::uint8_t* p = static_cast<const std::uint8_t*>(src);
    // Within what the buffer holds, or right after it, while it has room.
    const std::int64_t fin = base_ + std::int64_t(plein_);
    if (etat_ == Etat::ecriture && !perdu_ && pos_ >= base_ && pos_ <= fin && (!ajout_ || pos_ == fin) &&
        std::size_t(pos_ - base_) + n <= capacite) {
        std::memcpy(tampon_.get() + (pos_ - base_), p, n);
        pos_ += std::int64_t(n);
        plein_ = std::max(plein_, std::size_t(pos_ - base_));
        if (terminal_) finir_ligne(p, n);
        return;
    }
    ecrire_attente();
    etat_ = Etat::libre;
    if (ajout_) pos_ = std::max<std::int64_t>(taille_systeme(), 0);
    if (n >= capacite) {
        const std::size_t fait = systeme_ecrire(p, n, pos_);
        pos_ += std::int64_t(fait);
        if (fait != n) throw fwrite_error::pour(path);
        return;
    }
    std::memcpy(tampon_.get(), p, n);
    etat_ = Etat::ecriture;
    base_ = pos_;
    plein_ = n;
    pos_ += std::int64_t(n);
    Attente::inscrire(*this);
    if (terminal_) finir_ligne(p, n);
}

// A terminal shows each line as it ends, as the C library's streams do.
void Fichier::finir_ligne(const std::uint8_t* p, std::size_t n)
{
    if (std::memchr(p, '\n', n)) ecrire_attente();
}

std::size_t Fichier::write_raw(const void* src, std::size_t elem, std::size_t count)
{
    exiger_ouvert();
    if (elem == 0 || count == 0) return 0;
    if (!inscriptible_) return 0;
    ecrit_ = true;
    try {
        ecrire_attente();
    } catch (const error&) {
        return 0;
    }
    etat_ = Etat::libre;
    if (ajout_) pos_ = std::max<std::int64_t>(taille_systeme(), 0);
    const std::size_t fait = systeme_ecrire(static_cast<const std::uint8_t*>(src), elem * count, pos_);
    pos_ += std::int64_t(fait);
    return fait / elem;
}

// Up to n bytes from the current position: first what was read ahead, then
// straight into dest for a large rest, or through the buffer.
std::size_t Fichier::lire(std::uint8_t* dest, std::size_t n)
{
    std::size_t fait = 0;
    if (fenetre_valide()) {
        fait = std::min(n, std::size_t(base_ + std::int64_t(plein_) - pos_));
        std::memcpy(dest, tampon_.get() + (pos_ - base_), fait);
        pos_ += std::int64_t(fait);
        if (fait == n) return fait;
    } else {
        ecrire_attente();
    }
    if (n - fait >= capacite) {
        etat_ = Etat::libre;
        const std::size_t k = systeme_lire(dest + fait, n - fait, pos_);
        pos_ += std::int64_t(k);
        return fait + k;
    }
    etat_ = Etat::lecture;
    base_ = pos_;
    plein_ = systeme_lire(tampon_.get(), capacite, pos_);
    lu_a_ = ecritures;
    const std::size_t k = std::min(n - fait, plein_);
    std::memcpy(dest + fait, tampon_.get(), k);
    pos_ += std::int64_t(k);
    return fait + k;
}

std::size_t Fichier::read_raw(void* dest, std::size_t elem, std::size_t count)
{
    exiger_ouvert();
    if (elem == 0 || count == 0) return 0;
    if (count > std::numeric_limits<std::size_t>::max() / elem) count = std::numeric_limits<std::size_t>::max() / elem;
    // Whole elements only, as fread counts them; a part read is kept in the
    // destination and the position is after it, as with fread.
    return lire(static_cast<std::uint8_t*>(dest), elem * count) / elem;
}

// ---- Positions ----

std::int32_t Fichier::tell()
{
    exiger_ouvert();
    return static_cast<std::int32_t>(pos_);
}

std::int32_t Fichier::refresh_size()
{
    exiger_ouvert();
    std::int64_t n = taille_systeme();
    if (n >= 0) {
        if (etat_ == Etat::ecriture) n = std::max(n, base_ + std::int64_t(plein_));
        if (n <= position_max) size = static_cast<std::int32_t>(n);
    }
    return size;
}

void Fichier::seek(std::int32_t offset, int origin)
{
    exiger_ouvert();
    // A device or a pipe is a stream: what it was given goes out first.
    if (!regulier_ || perdu_) ecrire_attente();
    const std::int64_t p = pos_;
    refresh_size();
    std::int64_t cible;
    switch (origin) {
    case 0: cible = offset; break;
    case 1: cible = p + offset; break;
    case 2: cible = std::int64_t(size) + offset; break;
    default: throw fseek_error("fseek_error : La position d'origine est incorrecte");
    }
    if (cible < 0 || cible > size)
        throw fseek_error("fseek_error : Impossible d'atteindre la position demandée dans le fichier \"" + path + "\"");
    if (positionnable_) pos_ = cible;
}

bool Fichier::at_end()
{
    return tell() >= size;
}

// ---- Blocks ----

std::int32_t Fichier::read(Buffer& b, std::int32_t count)
{
    const std::int64_t disponible = std::int64_t(size) - tell();
    const std::int64_t n = count < disponible ? count : disponible;
    if (n <= 0) return 0;
    auto& v = b.bytes();
    const std::size_t avant = v.size();
    v.resize(avant + static_cast<std::size_t>(n));
    // A file cut shorter since it was opened gives fewer bytes: keep only those read.
    const std::size_t lus = lire(v.data() + avant, static_cast<std::size_t>(n));
    v.resize(avant + lus);
    return static_cast<std::int32_t>(lus);
}

std::int32_t Fichier::write(const Buffer& b, std::int32_t count)
{
    exiger_ouvert();
    std::size_t n = b.bytes().size();
    if (count != -1) n = count < 0 ? 0 : std::min<std::size_t>(n, static_cast<std::size_t>(count));
    ecrire(b.data(), n);
    return b.size();
}

std::string Fichier::load_text()
{
    exiger_ouvert();
    ecrire_attente();
    etat_ = Etat::libre;
    const std::int64_t n = taille_systeme();
    std::string brut;
    if (n >= 0) {
        brut.resize(static_cast<std::size_t>(n));
        brut.resize(systeme_lire(reinterpret_cast<std::uint8_t*>(&brut[0]), brut.size(), 0));
    } else {
        // A stream without a length: all that it gives.
        std::size_t k;
        do {
            const std::size_t avant = brut.size();
            brut.resize(avant + capacite);
            k = systeme_lire(reinterpret_cast<std::uint8_t*>(&brut[avant]), capacite, 0);
            brut.resize(avant + k);
        } while (k > 0);
    }
    pos_ = std::int64_t(brut.size());
    // The byte-order mark that Windows editors put before UTF-8 text is no
    // part of the text (its bytes would become the first key's digits).
    if (brut.compare(0, 3, "\xEF\xBB\xBF") == 0) brut.erase(0, 3);

    // The first line end of the file decides the convention.
    enum { LF, CRLF, CR } convention = LF;
    for (std::size_t i = 0; i < brut.size(); ++i) {
        if (brut[i] == '\n') break;
        if (brut[i] == '\r') {
            if (i + 1 < brut.size()) convention = brut[i + 1] == '\n' ? CRLF : CR;
            break;
        }
    }

    std::string texte;
    if (convention == LF) {
        texte = std::move(brut);
    } else {
        texte.reserve(brut.size());
        for (std::size_t i = 0; i < brut.size(); ++i) {
            const char c = brut[i];
            if (c != '\r') {
                texte.push_back(c);
            } else if (convention == CR) {
                texte.push_back('\n');
            } else if (i + 1 < brut.size()) {
                // CRLF: the carriage return goes, the byte after it stays whatever it is.
                texte.push_back(brut[++i]);
            }
            // A carriage return that ends the file is dropped.
        }
    }
    return texte;
}

char* Fichier::load_text(std::int32_t& count)
{
    const std::string texte = load_text();
    char* bloc = static_cast<char*>(std::malloc(texte.size() + 1));
    if (!bloc) throw std::bad_alloc();
    std::memcpy(bloc, texte.data(), texte.size());
    bloc[texte.size()] = '\0';
    count = static_cast<std::int32_t>(texte.size());
    return bloc;
}

void Fichier::load_text(Buffer& b)
{
    const std::string texte = load_text();
    b.push(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
}

void Fichier::printf(const char* format, ...)
{
    exiger_ouvert();
    char court[256];
    va_list args;
    va_start(args, format);
    va_list copie;
    va_copy(copie, args);
    const int n = std::vsnprintf(court, sizeof court, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copie);
        throw fwrite_error::pour(path);
    }
    if (static_cast<std::size_t>(n) < sizeof court) {
        va_end(copie);
        ecrire(court, static_cast<std::size_t>(n));
        return;
    }
    std::string grand(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(&grand[0], grand.size(), format, copie);
    va_end(copie);
    ecrire(grand.data(), static_cast<std::size_t>(n));
}
