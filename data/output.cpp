/*
 * Each insertion is reduced to a run of bytes and handed to the sink's virtual deposer, which
 * sends it to stdout, to a file while it is open, or to the end of a buffer. Output_buffer
 * overrides the string and Buffer insertions, so zero bytes inside a string are kept there.
 */
#include "data/output.hpp"

#include <cstdio>
#include <cstring>

namespace {

Output_std console;

}  // namespace

Output* const sortie = &console;

Output& operator<<(Output& o, const error& e)
{
    return o << e.message();
}

Output& Output_flux::operator<<(std::int32_t n)
{
    // The longest value, -2147483648, takes 11 characters plus the terminating zero, so 16 bytes
    // hold any n.
    char texte[16];
    const int len = std::snprintf(texte, sizeof texte, "%d", n);
    deposer(texte, static_cast<std::size_t>(len));
    return *this;
}

Output& Output_flux::operator<<(char c)
{
    deposer(&c, 1);
    return *this;
}

Output& Output_flux::operator<<(const char* texte)
{
    deposer(texte, std::strlen(texte));
    return *this;
}

Output& Output_flux::operator<<(const std::string& s)
{
    // A string of 5 bytes with a zero at index 2 sends 2 bytes; without a zero, all 5.
    const void* zero = std::memchr(s.data(), 0, s.size());
    deposer(s.data(), zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - s.data()) : s.size());
    return *this;
}

Output& Output_flux::operator<<(const Buffer& b)
{
    deposer(reinterpret_cast<const char*>(b.data()), b.bytes().size());
    return *this;
}

void Output_std::deposer(const char* p, std::size_t n)
{
    if (n) std::fwrite(p, 1, n, stdout);
}

// Nothing is written once the file is closed.
void Output_fichier::deposer(const char* p, std::size_t n)
{
    if (is_open()) ecrire(p, n);
}

void Output_remplacement::deposer(const char* p, std::size_t n)
{
    if (is_open()) ecrire(p, n);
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

void Output_buffer::deposer(const char* p, std::size_t n) { push(reinterpret_cast<const std::uint8_t*>(p), n); }
