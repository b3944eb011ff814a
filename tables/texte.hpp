#pragma once
// Text helpers shared by the table loaders, the evaluator and the pointers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Unsigned value of the digits of base 10 or 16 (either case); wraps modulo
// 2^32. Any other character gives 0 with ok false; the empty text gives 0
// with ok true. No sign, prefix or space is accepted.
std::uint32_t lire_entier(std::string_view texte, int base, bool& ok);

// "$1F" or "0x1F" in hexadecimal, else decimal digits; the empty text, "$"
// and "0x" give 0. Wraps modulo 2^32. Throws error with the text followed by
// " n'est pas une valeur hexadécimale correcte\n" or " n'est pas une valeur
// correcte\n".
std::int32_t lire_valeur(std::string_view texte);

// The next field of texte[0..longueur) from position up to the separator
// (not copied). The position moves past the separator, or to longueur + 1
// when the text ran out; at or beyond longueur the field is empty.
std::string lire_ligne(const char* texte, char separateur, std::size_t longueur,
                       std::size_t& position);

// Backslash followed by n becomes a line feed; nothing else changes.
void decoder_sauts(char* texte);
void decoder_sauts(std::string& texte);

// v in decimal in at least largeur places: spaces before it, or with zeros
// zeros after the sign (as "%*d" and "%0*d" print it).
std::string en_decimal(std::int64_t v, int largeur = 0, bool zeros = false);

// v in upper-case hexadecimal, at least chiffres digits (as "%0*X").
std::string en_hexadecimal(std::uint64_t v, int chiffres = 1);

// The display form: each line feed becomes backslash and n.
std::string coder_sauts(std::string_view texte);

// Every tag of an extracted text (from '<' up to and including the next '>',
// or up to the end when no '>' follows) made line feeds, so that the word
// searches and the optimisers' counts pass over it; zero bytes are ordinary
// bytes.
void masquer_balises(std::string& texte);

// The length of the UTF-8 character at p, n bytes before the end: 2 to 4
// for a well-formed sequence (not overlong, not a surrogate, at most
// U+10FFFF), else 1 (a byte of ASCII, of another encoding, or a broken one).
inline std::size_t longueur_utf8(const char* texte, std::size_t n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(texte);
    if (n < 2 || p[0] < 0xC2 || p[0] > 0xF4) return 1;
    const std::size_t l = p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3 : 4;
    if (n < l) return 1;
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    const unsigned char bas = p[0] == 0xE0 ? 0xA0 : p[0] == 0xF0 ? 0x90 : 0x80;
    const unsigned char haut = p[0] == 0xED ? 0x9F : p[0] == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < bas || p[1] > haut) return 1;
    for (std::size_t i = 2; i < l; ++i)
        if ((p[i] & 0xC0) != 0x80) return 1;
    return l;
}

// The length of a window of n bytes at p, reaching `reste` bytes further at
// most, stretched to the end of a UTF-8 character that its end would cut.
inline std::size_t fenetre_utf8(const char* p, std::size_t n, std::size_t reste)
{
    std::size_t q = 0;
    while (q < n) q += longueur_utf8(p + q, reste - q);
    return q;
}

// The message of a character missing from a table, at t with `reste` bytes
// before the end: the whole UTF-8 character there, and a window of n bytes
// stretched to the end of the character it would cut (its line feeds shown as
// \n when `sauts` is set, as fixed-length words show them). `c` receives the
// character's length.
std::string message_inconnu(const char* t, std::size_t n, std::size_t reste, bool sauts, std::size_t& c);
