#include "data/output.hpp"

#include <cstdio>
#include <cstring>

namespace {

Output_std console;

void ecrire(std::FILE* f, const char* p, std::size_t n)
{
    if (f && n) std::fwrite(p, 1, n, f);
}

// Console and file sinks write standard strings as "%s" would: up to the first zero byte.
std::size_t jusqu_au_zero(const std::string& s)
{
    const void* z = std::memchr(s.data(), 0, s.size());
    return z ? static_cast<const char*>(z) - s.data() : s.size();
}

}  // namespace

Output* const sortie = &console;

Output& operator<<(Output& o, const error& e)
{
    return o << e.message();
}

Output& Output_std::operator<<(std::int32_t n)
{
    std::printf("%d", n);
    return *this;
}

Output& Output_std::operator<<(char c)
{
    std::putchar(static_cast<unsigned char>(c));
    return *this;
}

Output& Output_std::operator<<(const char* texte)
{
    std::fputs(texte, stdout);
    return *this;
}

Output& Output_std::operator<<(const std::string& s)
{
    ecrire(stdout, s.data(), jusqu_au_zero(s));
    return *this;
}

Output& Output_std::operator<<(const Buffer& b)
{
    ecrire(stdout, reinterpret_cast<const char*>(b.data()), b.length());
    return *this;
}

// The file sinks' insertions; nothing is written once the file is closed.
namespace {

void inserer(Fichier& f, std::int32_t n)
{
    if (f.is_open()) f.printf("%d", n);
}

void inserer(Fichier& f, const char* p, std::size_t n)
{
    if (f.is_open()) f.ecrire(p, n);
}

}  // namespace

Output& Output_fichier::operator<<(std::int32_t n)
{
    inserer(*this, n);
    return *this;
}

Output& Output_fichier::operator<<(char c)
{
    inserer(*this, &c, 1);
    return *this;
}

Output& Output_fichier::operator<<(const char* texte)
{
    inserer(*this, texte, std::strlen(texte));
    return *this;
}

Output& Output_fichier::operator<<(const std::string& s)
{
    inserer(*this, s.data(), jusqu_au_zero(s));
    return *this;
}

Output& Output_fichier::operator<<(const Buffer& b)
{
    inserer(*this, reinterpret_cast<const char*>(b.data()), b.length());
    return *this;
}

Output& Output_remplacement::operator<<(std::int32_t n)
{
    inserer(*this, n);
    return *this;
}

Output& Output_remplacement::operator<<(char c)
{
    inserer(*this, &c, 1);
    return *this;
}

Output& Output_remplacement::operator<<(const char* texte)
{
    inserer(*this, texte, std::strlen(texte));
    return *this;
}

Output& Output_remplacement::operator<<(const std::string& s)
{
    inserer(*this, s.data(), jusqu_au_zero(s));
    return *this;
}

Output& Output_remplacement::operator<<(const Buffer& b)
{
    inserer(*this, reinterpret_cast<const char*>(b.data()), b.length());
    return *this;
}

Output& Output_buffer::operator<<(std::int32_t n)
{
    char texte[16];
    const int len = std::snprintf(texte, sizeof texte, "%d", n);
    push(reinterpret_cast<const std::uint8_t*>(texte), static_cast<std::size_t>(len));
    return *this;
}

Output& Output_buffer::operator<<(char c)
{
    push(static_cast<std::uint8_t>(c));
    return *this;
}

Output& Output_buffer::operator<<(const char* texte)
{
    push(reinterpret_cast<const std::uint8_t*>(texte), std::strlen(texte));
    return *this;
}

Output& Output_buffer::operator<<(const std::string& s)
{
    Buffer::push(s);
    return *this;
}

Output& Output_buffer::operator<<(const Buffer& b)
{
    Buffer::push(b);
    return *this;
}
