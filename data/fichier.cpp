#include "data/fichier.hpp"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include <stdio_ext.h>

namespace {

const char* const pas_ouvert = "Le fichier n'est pas ouvert";

// Length of the stream by seeking to its end; the position is restored.
// -1 when the stream has none (a pipe, a terminal), -2 when it is too long
// for 32-bit positions.
long longueur(std::FILE* f)
{
    const long p = std::ftell(f);
    if (p < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long n = std::ftell(f);
    std::fseek(f, p, SEEK_SET);
    if (n < 0) return -1;
    if (n > std::numeric_limits<std::int32_t>::max()) return -2;
    return n;
}

}  // namespace

void Fichier::open(const char* chemin_, const char* mode)
{
    close();
    // A directory opens on some systems but reads nothing: refuse it here.
    // So is a mode with a character set (",ccs=" of the C library): files
    // are bytes here, and such a stream can even hang in its seeks.
    std::error_code ec;
    const bool refuse = std::strchr(mode, ',') != nullptr || std::filesystem::is_directory(chemin_, ec);
    std::FILE* f = refuse ? nullptr : std::fopen(chemin_, mode);
    long n = 0;
    if (f) {
        n = longueur(f);
        if (n == -2) {
            std::fclose(f);
            f = nullptr;
        }
        // A stream without a length (a pipe, a terminal) is taken as empty.
        if (n < 0) n = 0;
    }
    if (!f)
        throw fopen_error(std::string("fopen_error : Impossible d'ouvrir le fichier \"") + chemin_ + "\"");
    file = f;
    path = chemin_;
    size = static_cast<std::int32_t>(n);
    std::fseek(file, 0, SEEK_SET);
}

void Fichier::adopter(std::FILE* f, const std::string& nom)
{
    close();
    file = f;
    path = nom;
    size = 0;
    ecrit = false;
}

void Fichier::close()
{
    if (!file) return;
    const bool perdu = std::fclose(file) != 0 && ecrit;
    file = nullptr;
    ecrit = false;
    if (perdu) {
        const std::string nom = std::move(path);
        path.clear();
        throw fwrite_error::pour(nom);
    }
    path.clear();
}

void Fichier::fermer_sans_erreur()
{
    try {
        close();
    } catch (const error&) {
    }
}

// The bytes that did not reach the file are reported once and dropped, so
// that the stream can seek and be closed again.
void Fichier::echec_ecriture()
{
    __fpurge(file);
    std::clearerr(file);
    ecrit = false;
    throw fwrite_error::pour(path);
}

void Fichier::vider()
{
    if (!file || !ecrit) return;
    ecrit = false;
    if (std::fflush(file) != 0) echec_ecriture();
}

void Fichier::require_open() const
{
    if (!file) throw error(pas_ouvert);
}

int Fichier::get()
{
    require_open();
    const int c = std::getc(file);
    return c == EOF ? -1 : c;
}

void Fichier::put(std::int32_t v)
{
    require_open();
    ecrit = true;
    if (std::putc(static_cast<unsigned char>(v & 0xFF), file) == EOF) echec_ecriture();
}

std::int32_t Fichier::tell()
{
    require_open();
    return static_cast<std::int32_t>(std::ftell(file));
}

std::int32_t Fichier::refresh_size()
{
    require_open();
    vider();
    const long n = longueur(file);
    if (n >= 0) size = static_cast<std::int32_t>(n);
    return size;
}

void Fichier::seek(std::int32_t offset, int origin)
{
    require_open();
    vider();
    const std::int64_t p = std::ftell(file);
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
    std::fseek(file, static_cast<long>(cible), SEEK_SET);
}

bool Fichier::at_end()
{
    return tell() >= size;
}

std::size_t Fichier::read_raw(void* dest, std::size_t elem, std::size_t count)
{
    require_open();
    return std::fread(dest, elem, count, file);
}

std::size_t Fichier::write_raw(const void* src, std::size_t elem, std::size_t count)
{
    require_open();
    ecrit = true;
    return std::fwrite(src, elem, count, file);
}

void Fichier::ecrire(const void* src, std::size_t n)
{
    if (n > 0 && write_raw(src, 1, n) != n) echec_ecriture();
}

std::int32_t Fichier::read(Buffer& b, std::int32_t count)
{
    const std::int64_t disponible = std::int64_t(size) - tell();
    const std::int64_t n = count < disponible ? count : disponible;
    if (n <= 0) return 0;
    auto& v = b.bytes();
    const std::size_t avant = v.size();
    v.resize(avant + static_cast<std::size_t>(n));
    // A file cut shorter since it was opened gives fewer bytes: keep only those read.
    const std::size_t lus = std::fread(v.data() + avant, 1, static_cast<std::size_t>(n), file);
    v.resize(avant + lus);
    return static_cast<std::int32_t>(lus);
}

std::int32_t Fichier::write(const Buffer& b, std::int32_t count)
{
    require_open();
    std::size_t n = b.length();
    if (count != -1) n = count < 0 ? 0 : std::min<std::size_t>(n, static_cast<std::size_t>(count));
    ecrire(b.data(), n);
    return b.size();
}

std::string Fichier::load_normalised()
{
    require_open();
    vider();
    const long n = longueur(file);
    std::fseek(file, 0, SEEK_SET);
    std::string brut(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    brut.resize(std::fread(&brut[0], 1, brut.size(), file));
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
    std::fseek(file, 0, SEEK_END);
    return texte;
}

char* Fichier::load_text(std::int32_t& count)
{
    const std::string texte = load_normalised();
    char* bloc = static_cast<char*>(std::malloc(texte.size() + 1));
    if (!bloc) throw std::bad_alloc();
    std::memcpy(bloc, texte.data(), texte.size());
    bloc[texte.size()] = '\0';
    count = static_cast<std::int32_t>(texte.size());
    return bloc;
}

void Fichier::load_text(Buffer& b)
{
    const std::string texte = load_normalised();
    b.push(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
}

void Fichier::printf(const char* format, ...)
{
    require_open();
    va_list args;
    va_start(args, format);
    ecrit = true;
    const int n = std::vfprintf(file, format, args);
    va_end(args);
    if (n < 0) echec_ecriture();
}
