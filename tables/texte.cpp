/*
 * Converts numbers to and from text, cuts text into fields, and rewrites line feeds and tags for
 * display or searching. Reading a number goes through one digit test: lire_valeur picks the base
 * from the prefix, checks every digit, then leaves the sum to lire_entier. The functions share no
 * state; what a caller must carry between calls, such as the position of lire_ligne, passes
 * through reference parameters.
 */
#include "tables/texte.hpp"

#include <cstring>

#include "data/error.hpp"

namespace {

int chiffre(char c, int base)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16) {
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    }
    return -1;
}

bool chiffres_seuls(std::string_view texte, int base)
{
    for (char c : texte)
        if (chiffre(c, base) < 0) return false;
    return true;
}

}  // namespace

std::uint32_t lire_entier(std::string_view texte, int base, bool& ok)
{
    std::uint32_t valeur = 0;
    // Any base other than 16 is read as decimal.
    const std::uint32_t b = base == 16 ? 16 : 10;
    // Stays false through the early return, so a 0 from a bad character differs from a real 0.
    ok = false;
    for (char c : texte) {
        const int d = chiffre(c, static_cast<int>(b));
        if (d < 0) return 0;
        valeur = valeur * b + static_cast<std::uint32_t>(d);
    }
    ok = true;
    return valeur;
}

std::int32_t lire_valeur(std::string_view texte)
{
    std::string_view chiffres = texte;
    int base = 10;
    if (!texte.empty() && texte[0] == '$') {
        chiffres.remove_prefix(1);
        base = 16;
    } else if (texte.size() >= 2 && texte[0] == '0' && texte[1] == 'x') {
        chiffres.remove_prefix(2);
        base = 16;
    }
    // Checked before the conversion, so ok needs no test afterwards. The final cast keeps the 32
    // bits: "$FFFFFFFF" gives -1.
    if (!chiffres_seuls(chiffres, base))
        throw error(std::string(texte) + (base == 16 ? " n'est pas une valeur hexadécimale correcte\n"
                                                     : " n'est pas une valeur correcte\n"));
    bool ok;
    return static_cast<std::int32_t>(lire_entier(chiffres, base, ok));
}

std::string lire_ligne(const char* texte, char separateur, std::size_t longueur,
                       std::size_t& position)
{
    std::string champ;
    // With "ab,c" and length 4, the calls give "ab" (position 3), then "c" (position 5); further
    // calls stop here and leave the position alone.
    if (position >= longueur) return champ;
    const std::size_t debut = position;
    std::size_t fin = debut;
    while (fin < longueur && texte[fin] != separateur) ++fin;
    champ.assign(texte + debut, fin - debut);
    // Past the separator, or one past the length when the text ran out.
    position = fin + 1;
    return champ;
}

void decoder_sauts(char* texte)
{
    // Rewriting in place works because two characters become one, so dest never passes p.
    char* dest = texte;
    for (const char* p = texte; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            *dest++ = '\n';
            ++p;
        } else {
            *dest++ = *p;
        }
    }
    *dest = '\0';
}

void decoder_sauts(std::string& texte)
{
    std::size_t dest = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        // A backslash that ends the text has no successor to test and is copied as it is.
        if (texte[i] == '\\' && i + 1 < texte.size() && texte[i + 1] == 'n') {
            texte[dest++] = '\n';
            ++i;
        } else {
            texte[dest++] = texte[i];
        }
    }
    texte.resize(dest);
}

std::string coder_sauts(std::string_view texte)
{
    std::string r;
    r.reserve(texte.size());
    for (char c : texte) {
        if (c == '\n')
            r += "\\n";
        else
            r += c;
    }
    return r;
}

void masquer_balises(std::string& texte)
{
    std::size_t i = 0;
    while ((i = texte.find('<', i)) != std::string::npos) {
        std::size_t fin = texte.find('>', i);
        // npos is handled apart because npos + 1 would wrap to 0. The text keeps its length, so
        // offsets into it still hold.
        fin = fin == std::string::npos ? texte.size() : fin + 1;
        std::memset(&texte[i], '\n', fin - i);
        i = fin;
    }
}

std::string en_decimal(std::int64_t v, int largeur, bool zeros)
{
    // Negated as unsigned, since the lowest 64-bit value has no positive signed counterpart.
    std::uint64_t reste = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string chiffres;
    do {
        chiffres.insert(chiffres.begin(), static_cast<char>('0' + reste % 10));
        reste /= 10;
    } while (reste);
    const std::size_t signe = v < 0 ? 1 : 0;
    // The sign counts in the width: -5 in 4 places lacks 2, giving "-005" with zeros, else two
    // spaces and "-5".
    const std::size_t manque =
        largeur > 0 && static_cast<std::size_t>(largeur) > chiffres.size() + signe
            ? static_cast<std::size_t>(largeur) - chiffres.size() - signe
            : 0;
    if (zeros) return std::string(signe, '-') + std::string(manque, '0') + chiffres;
    return std::string(manque, ' ') + std::string(signe, '-') + chiffres;
}

std::string en_hexadecimal(std::uint64_t v, int chiffres)
{
    std::string s;
    do {
        s.insert(s.begin(), "0123456789ABCDEF"[v & 15]);
        v >>= 4;
    } while (v);
    // Only pads; a longer number is never cut.
    if (chiffres > 0 && static_cast<std::size_t>(chiffres) > s.size()) s.insert(0, static_cast<std::size_t>(chiffres) - s.size(), '0');
    return s;
}

std::string message_inconnu(const char* t, std::size_t n, std::size_t reste, bool sauts, std::size_t& c)
{
    // At least 1 even when reste is 0, so the caller must have a character at t; n must not exceed
    // reste.
    c = longueur_utf8(t, reste);
    const std::string_view fenetre(t, fenetre_utf8(t, n, reste));
    std::string message = "Le caractère \"";
    message += coder_sauts(std::string_view(t, c));
    message += "\" est inconnu (\"";
    if (sauts)
        message += coder_sauts(fenetre);
    else
        message += fenetre;
    message += "\")...\n";
    return message;
}
