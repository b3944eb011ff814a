// A character table with one entry of 10,000 bytes (code) and 10,000
// characters (text) whose first byte is the most common one of the ROM:
// extraction of a 1 MiB ROM, insertion of the text it gives, and the same
// through the fixed-length tools, each against the same run with the same
// table less that entry. The longest-match walks should cost what really
// matches, so each ratio should stay within 1.5.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "bench/mesure.hpp"
#include "data/output.hpp"
#include "tables/octets.hpp"
#include "text/ext_ins.hpp"
#include "text/fixe.hpp"

namespace {

using horloge = std::chrono::steady_clock;

template <class F>
double duree(F&& f)
{
    const auto debut = horloge::now();
    f();
    return std::chrono::duration<double>(horloge::now() - debut).count();
}

using bench::ecrire_fichier;

struct Temps {
    double extraction = 1e30, insertion = 1e30, fixe_extraction = 1e30, fixe_insertion = 1e30;
};

// One run of each walk over the table's lines, keeping the best times.
class Essai {
public:
    Essai(const std::string& lignes, const Buffer& rom, const std::string& prefixe)
        : lignes_(lignes), rom_(rom), rom_nom_(prefixe + ".rom"), table_nom_(prefixe + ".tbl"),
          texte_nom_(prefixe + ".txt")
    {
        table_.charger(lignes, 0, messages_);
        for (std::uint32_t i = 0; i < 1000; ++i) pointeurs_.ajouter(Pointeur(i, i * 1048u, 4));
        ecrire_fichier(table_nom_, lignes_);
    }
    ~Essai()
    {
        for (const std::string& n : {rom_nom_, table_nom_, texte_nom_}) std::remove(n.c_str());
    }

    void tour(Temps& t)
    {
        Output_buffer texte;
        t.extraction = std::min(t.extraction, duree([&] {
            Table_pointeurs p = pointeurs_;
            Ext_ins::extraire(rom_, table_, texte, p, *sortie);
        }));
        Output_buffer octets;
        t.insertion = std::min(t.insertion, duree([&] {
            Table_pointeurs p;
            Ext_ins::inserer(texte, table_, octets, p, messages_);
        }));
        if (octets.bytes().size() != rom_.bytes().size())
            std::printf("insertion gave %zu bytes, not %zu\n", octets.bytes().size(), rom_.bytes().size());

        // The fixed-length tools on files, 1024 words of 1024 units; their
        // start and end lines go nowhere, not among the results.
        ecrire_fichier(rom_nom_, std::string(reinterpret_cast<const char*>(rom_.data()), rom_.bytes().size()));
        std::fflush(stdout);
        const int console = ::dup(1);
        const int nul = ::open("/dev/null", O_WRONLY);
        ::dup2(nul, 1);
        ::close(nul);
        const char *r = rom_nom_.c_str(), *tb = table_nom_.c_str(), *tx = texte_nom_.c_str();
        const double e = duree([&] { extraire_fixe(r, tb, tx, 0, 1024, 1024, *sortie); });
        const double i = duree([&] { inserer_fixe(r, tb, tx, 0, 1024, 1024, *sortie); });
        std::fflush(stdout);
        ::dup2(console, 1);
        ::close(console);
        t.fixe_extraction = std::min(t.fixe_extraction, e);
        t.fixe_insertion = std::min(t.fixe_insertion, i);
    }

private:
    const std::string lignes_;
    const Buffer& rom_;
    const std::string rom_nom_, table_nom_, texte_nom_;
    Table_ext_ins table_;
    Output_buffer messages_;
    Table_pointeurs pointeurs_;
};

}  // namespace

int main()
{
    const std::string prefixe = "/tmp/bench_long_" + std::to_string(::getpid());
    std::mt19937 rng(11);

    // Every byte is a code; 0x00 (a quarter of the ROM) stands for "a".
    std::string lignes = "00=a\n";
    for (int b = 1; b < 256; ++b) {
        char l[16];
        std::snprintf(l, sizeof l, "%02X=%c%c\n", b, 'b' + b % 24, 'A' + b / 24);
        lignes += l;
    }
    // The long entry: its code begins with 0x00, its text with "a".
    std::string code(1, '\0'), texte(1, 'a');
    while (code.size() < 10000) code += static_cast<char>(1 + rng() % 255);
    while (texte.size() < 10000) texte += static_cast<char>('a' + rng() % 26);
    const std::string entree =
        Octets(reinterpret_cast<const std::uint8_t*>(code.data()), code.size()).en_hexa() + "=" + texte + "\n";

    Buffer rom;
    std::string octets;
    while (octets.size() < (1u << 20)) {
        if (rng() % 200000 == 0) octets += code;  // the entry matches a few times
        else octets += static_cast<char>(rng() % 4 == 0 ? 0 : rng() % 256);
    }
    octets.resize(1u << 20);
    rom.push(octets);

    // Runs with and without the entry alternate, so that a busy machine
    // weighs on both alike; the best of seven of each.
    Essai essai_sans(lignes, rom, prefixe + "_sans"), essai_avec(lignes + entree, rom, prefixe + "_avec");
    Temps sans, avec;
    for (int i = 0; i < 7; ++i) {
        essai_sans.tour(sans);
        essai_avec.tour(avec);
    }
    std::size_t fois = 0;
    for (std::size_t i = octets.find(code); i != std::string::npos; i = octets.find(code, i + 1)) ++fois;
    std::printf("ROM 1.0 MiB, 256 one-byte codes; the entry: %zu bytes, %zu characters, its first byte a quarter "
                "of the ROM, whole %zu times\n",
                code.size(), texte.size(), fois);
    const auto ligne = [](const char* nom, double a, double s) {
        std::printf("%-26s %.3f s with the entry, %.3f s without; ratio %.2f (goal <= 1.5)\n", nom, a, s, a / s);
    };
    ligne("extraction:", avec.extraction, sans.extraction);
    ligne("insertion:", avec.insertion, sans.insertion);
    ligne("fixed-length extraction:", avec.fixe_extraction, sans.fixe_extraction);
    ligne("fixed-length insertion:", avec.fixe_insertion, sans.fixe_insertion);
    return 0;
}
