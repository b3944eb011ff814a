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
