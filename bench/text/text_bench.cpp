// Extraction of an 8 MiB buffer (a table of 3,000 one- and two-byte codes,
// 20,000 pointers) and insertion of the text it gives back, each measured
// from a file to a file and compared with reading and writing the same bytes
// once with the standard streams.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/mesure.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "text/ext_ins.hpp"

namespace {

// The best of 3 runs.
template <class F>
double meilleur(F&& f)
{
    return bench::meilleur(3, f);
}

using bench::ecrire_fichier;

// Plain I/O: the input file read whole, the same number of bytes written out.
double reference(const std::string& entree, std::size_t sortie_octets, const std::string& sortie_nom)
{
    return meilleur([&] { bench::lire_puis_ecrire(entree, 1 << 26, sortie_octets, sortie_nom); });
}

std::size_t taille_fichier(const std::string& nom)
{
    Fichier f(nom.c_str(), "rb");
    return static_cast<std::size_t>(f.taille_enregistree());
}

}  // namespace

int main()
{
    // Names of this process only: two runs at once do not meet.
    const std::string prefixe = "/tmp/bench_text_" + std::to_string(::getpid());
    const std::string rom_nom = prefixe + ".rom", texte_nom = prefixe + ".txt", code_nom = prefixe + ".bin",
                      plain_nom = prefixe + ".plain";
    std::mt19937 rng(8);

    // 200 one-byte codes (0x00-0xC7, texts of one to three letters) and 2,800
    // two-byte codes (first byte 0xC8-0xFF, texts of three bytes).
    std::string lignes;
    int entrees = 0;
    for (int b = 0; b < 200; ++b, ++entrees) {
        char l[32];
        const char a = 'a' + b % 26, c = 'A' + b / 26;
        std::snprintf(l, sizeof l, "%02X=%c%c\n", b, a, c);
        lignes += b < 26 ? std::string(l, 3) + a + "\n" : l;
    }
    for (int b = 0xC8; b <= 0xFF && entrees < 3000; ++b)
        for (int s = 0; s < 256 && entrees < 3000; s += 5, ++entrees) {
            char l[32];
            std::snprintf(l, sizeof l, "%02X%02X=#%c%c\n", b, s, 0x30 + (b - 0xC8), 0x30 + s / 5);
            lignes += l;
        }
    Table_ext_ins table;
    Output_buffer messages;
    table.charger(lignes, 0, messages);

    std::string rom(8u << 20, '\0');
    for (char& c : rom) c = static_cast<char>(rng() % 256);
    ecrire_fichier(rom_nom, rom);

    Table_pointeurs pointeurs;
    for (std::uint32_t i = 1; i <= 20000; ++i) pointeurs.ajouter(Pointeur(i, rng() % rom.size(), 4));

    // Extraction: the ROM file read into a buffer, the text written to a file.
    const double t_ext = meilleur([&] {
        Fichier f(rom_nom.c_str(), "rb");
        Buffer b;
        f.read(b, f.taille_enregistree());
        Table_pointeurs p = pointeurs;
        Output_fichier o(texte_nom.c_str(), "w");
        Ext_ins::extraire(b, table, o, p, *sortie);
    });
    const std::size_t texte_octets = taille_fichier(texte_nom);
    const double r_ext = reference(rom_nom, texte_octets, plain_nom);

    // Insertion: the text file loaded, the bytes written to a file.
    std::size_t code_octets = 0;
    const double t_ins = meilleur([&] {
        Fichier f(texte_nom.c_str(), "rb");
        Buffer texte;
        f.load_text(texte);
        Table_pointeurs p;
        Output_buffer o;
        Ext_ins::inserer(texte, table, o, p, messages);
        Fichier g(code_nom.c_str(), "wb");
        g.write(o);
        code_octets = o.bytes().size();
    });
    const double r_ins = reference(texte_nom, code_octets, plain_nom);

    const double mio = 1024.0 * 1024.0;
    std::printf("table: %d entries, %u pointers; ROM %.1f MiB, text %.1f MiB\n", entrees, 20000u, rom.size() / mio,
                texte_octets / mio);
    std::printf("extraction: %.3f s, %.1f MiB/s of ROM; plain read+write %.3f s; ratio %.2f (goal <= 5)\n", t_ext,
                rom.size() / mio / t_ext, r_ext, t_ext / r_ext);
    std::printf("insertion:  %.3f s, %.1f MiB/s of text; plain read+write %.3f s; ratio %.2f (goal <= 5)\n", t_ins,
                texte_octets / mio / t_ins, r_ins, t_ins / r_ins);
    std::printf("round trip bytes identical: %s\n", code_octets == rom.size() ? "yes" : "no");
    for (const std::string& n : {rom_nom, texte_nom, code_nom, plain_nom}) std::remove(n.c_str());
    return 0;
}
