// Loads a generated character table of 20,000 lines (one-byte codes, two-byte
// codes for a large character set, three-byte dictionary entries of several
// characters) and makes a million lookups on each side. Prints the load time
// as a ratio to reading the file once, and the lookups against a plain
// ordered-map search of the same sides.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/mesure.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "tables/table_ext_ins.hpp"

namespace {

using bench::meilleur;

// A UTF-8 character of three bytes, as a large character set holds them.
std::string caractere(unsigned n)
{
    const unsigned cp = 0x4E00 + n;
    std::string s;
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

std::string generer(std::mt19937& alea)
{
    std::string t;
    char cle[16];
    for (unsigned b = 0x20; b < 0x7F; ++b) {
        std::snprintf(cle, sizeof cle, "%02X=", b);
        t += cle;
        t += static_cast<char>(b);
        t += '\n';
    }
    unsigned lignes = 0x7F - 0x20;
    // Two-byte codes 8140.., each its own character.
    for (unsigned n = 0; lignes < 16000; ++n, ++lignes) {
        std::snprintf(cle, sizeof cle, "%04X=", 0x8140 + n);
        t += cle + caractere(n) + "\n";
    }
    // Dictionary entries: three-byte codes for words of two to six characters.
    for (unsigned n = 0; lignes < 20000; ++n, ++lignes) {
        std::snprintf(cle, sizeof cle, "%06X=", 0xF00000 + n);
        t += cle;
        const unsigned longueur = 2 + alea() % 5;
        for (unsigned k = 0; k < longueur; ++k) t += caractere(16000 + n * 7 + k);
        t += "\n";
    }
    return t;
}

}  // namespace

int main()
{
    std::mt19937 alea(7);
    const std::string contenu = generer(alea);
    char chemin[] = "/tmp/tables_benchXXXXXX";
    const int fd = mkstemp(chemin);
    if (fd < 0) return 1;
    std::FILE* f = fdopen(fd, "wb");
    std::fwrite(contenu.data(), 1, contenu.size(), f);
    std::fclose(f);

    const double lecture = meilleur(5, [&] {
        Fichier fi(chemin, "rb");
        Buffer b;
        fi.read(b, fi.taille_enregistree());
    });
    std::size_t entrees = 0;
    const double chargement = meilleur(5, [&] {
        Table_ext_ins t;
        Output_buffer messages;
        t.ouvrir(chemin, 0, messages);
        entrees = t.extraction().size();
    });

    Table_ext_ins table;
    Output_buffer messages;
    table.ouvrir(chemin, 0, messages);
    std::remove(chemin);

    // A million keys of each side, one in eight absent (as the longest-match
    // walks mostly try windows that begin no code).
    const int n = 1000000;
    std::vector<Octets> codes;
    std::vector<std::string> textes;
    for (const auto& e : table.extraction()) codes.push_back(e.first);
    for (const auto& i : table.insertion()) textes.push_back(i.first);
    std::vector<Octets> cles_codes;
    std::vector<std::string> cles_textes;
    for (int i = 0; i < n; ++i) {
        if (i % 8 == 0) {
            const std::uint8_t absent[] = {0xFE, static_cast<std::uint8_t>(i), 0x01};
            cles_codes.emplace_back(absent, 1 + i % 3);
            cles_textes.push_back(caractere(60000 + i % 1000));
        } else {
            cles_codes.push_back(codes[alea() % codes.size()]);
            cles_textes.push_back(textes[alea() % textes.size()]);
        }
    }

    std::size_t trouves = 0;
    const double code_index = meilleur(3, [&] {
        for (const Octets& c : cles_codes) trouves += table.chercher_texte(c.data(), c.taille()) != nullptr;
    });
    const double code_map = meilleur(3, [&] {
        for (const Octets& c : cles_codes) trouves += table.extraction().find(c) != table.extraction().end();
    });
    const double texte_index = meilleur(3, [&] {
        for (const std::string& s : cles_textes) trouves += table.chercher_code(s.data(), s.size()) != nullptr;
    });
    const double texte_map = meilleur(3, [&] {
        for (const std::string& s : cles_textes) trouves += table.insertion().find(s) != table.insertion().end();
    });

    std::printf("table: %zu lines, %zu bytes, %zu extraction and %zu insertion entries\n", std::size_t(20000),
                contenu.size(), entrees, table.insertion().size());
    std::printf("load: %.2f ms, %.1f x reading the file once (%.3f ms)\n", chargement * 1e3, chargement / lecture,
                lecture * 1e3);
    std::printf("%d lookups code->text: %.1f ns each, %.2f x the ordered map (%.1f ns)\n", n, code_index / n * 1e9,
                code_index / code_map, code_map / n * 1e9);
    std::printf("%d lookups text->code: %.1f ns each, %.2f x the ordered map (%.1f ns)\n", n, texte_index / n * 1e9,
                texte_index / texte_map, texte_map / n * 1e9);
    std::printf("(%zu found)\n", trouves);
    return 0;
}
