// The placement of an inserted text into a ROM's free space: 20,000 strings
// of dialogue (a tenth of them repeated) into 50 areas, against the
// Ext_ins::inserer call that made them (goal: under 1/10). The table is a
// translator's: letters, accented letters in UTF-8, punctuation, a line
// code, the end code and 160 DTE pairs. Both sides write their bytes into
// memory: the text into a buffer, the ROM on a memory file system when there
// is one. The same with 5,000 strings shows how the cost grows: about 4
// times for 4 times the strings, nowhere near 16 (strings times areas, or
// strings squared).
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/mesure.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "text/espace_libre.hpp"
#include "text/ext_ins.hpp"

namespace {

using horloge = std::chrono::steady_clock;

// The best of `fois` runs: the machine's noise only ever adds time.
constexpr int fois = 15;

using bench::ecrire_fichier;

struct Mesure {
    std::size_t chaines = 0, octets = 0;
    double insertion = 0, placement = 0, ecriture = 0;
};

const char* const mots[] = {"le", "la", "les", "de", "des", "un", "une", "et", "est", "vous", "nous", "il",
                            "elle", "pas", "que", "qui", "dans", "pour", "avec", "sur", "château", "épée",
                            "héros", "trésor", "forêt", "village", "roi", "reine", "porte", "clé", "magie",
                            "monstre", "potion", "voyage", "très", "déjà", "où", "là", "ça", "être", "avoir",
                            "chercher", "trouvé", "ouvrir", "combattre", "courage", "Bienvenue", "Attention"};
const char* const ponctuation[] = {".", ",", " !", " ?", "..."};

// n strings of 2 to 14 words, now and then on two lines, ended by <FIN>,
// inserted then placed with the options given, into 50 areas holding a
// fifth more than the text.
Mesure mesurer(const Table_ext_ins& table, std::size_t n, const Espace_libre::Options& options,
               const std::string& rom_nom)
{
    std::mt19937 rng(20);
    std::vector<std::string> chaines;
    std::string texte;
    for (std::size_t i = 1; i <= n; ++i) {
        std::string c;
        if (i > 1 && rng() % 10 == 0) {
            c = chaines[rng() % chaines.size()];
        } else {
            const std::size_t nombre = 2 + rng() % 13;
            for (std::size_t k = 0; k < nombre; ++k) {
                if (k) c += k == nombre / 2 && rng() % 2 ? "<LIGNE>\n" : " ";
                c += mots[rng() % (sizeof mots / sizeof *mots)];
            }
            c += ponctuation[rng() % (sizeof ponctuation / sizeof *ponctuation)];
            chaines.push_back(c);
        }
        char marque[32];
        std::snprintf(marque, sizeof marque, "<PT%04zu>\n", i);
        texte += marque + c + "<FIN>\n";
    }
    Buffer source;
    source.push(texte);

    Mesure m;
    m.chaines = n;
    Output_buffer code;
    Table_pointeurs pointeurs;
    Output_buffer messages;
    auto inserer = [&] {
        code.clear();
        pointeurs.vider();
        Ext_ins::inserer(source, table, code, pointeurs, messages);
    };
    inserer();
    m.octets = code.bytes().size();

    const std::size_t zone = m.octets * 6 / 5 / 50 + 64, ecart = 256;
    ecrire_fichier(rom_nom, std::string(50 * (zone + ecart), '\0'));
    // Paired runs: each round inserts the text, then places what it made (the
    // placer call and the close that sends its last bytes to the file; the
    // free space and the copy of the pointers are made before). The best of
    // each side is kept, so that the machine's load weighs on both alike.
    m.insertion = m.placement = 1e30;
    for (int i = 0; i < fois; ++i) {
        m.insertion = std::min(m.insertion, bench::meilleur(1, inserer));
        Espace_libre e;
        for (std::size_t a = 0; a < 50; ++a) {
            const std::int64_t debut = std::int64_t(a * (zone + ecart));
            e.ajouter(debut, debut + std::int64_t(zone));
        }
        Table_pointeurs p = pointeurs;
        Fichier rom(rom_nom.c_str(), "rb+");
        const auto debut = horloge::now();
        if (!e.placer(code, p, rom, options, messages)) std::printf("not placed!\n");
        rom.close();
        m.placement = std::min(m.placement, std::chrono::duration<double>(horloge::now() - debut).count());
    }
    // The file work alone: the same bytes written area by area.
    m.ecriture = 1e30;
    for (int i = 0; i < fois; ++i) {
        Fichier rom(rom_nom.c_str(), "rb+");
        const auto debut_ecriture = horloge::now();
        for (std::size_t a = 0; a < 50; ++a) {
            const std::size_t debut = std::min(m.octets, a * (m.octets / 50 + 1));
            const std::size_t fin = std::min(m.octets, debut + m.octets / 50 + 1);
            rom.seek(static_cast<std::int32_t>(a * (zone + ecart)), 0);
            rom.ecrire(code.bytes().data() + debut, fin - debut);
        }
        rom.close();
        m.ecriture = std::min(m.ecriture, std::chrono::duration<double>(horloge::now() - debut_ecriture).count());
    }
    return m;
}

}  // namespace

int main()
{
    // In memory when the system has a memory file system, as the inserted text is.
    const std::string dossier = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
    const std::string rom_nom = dossier + "bench_espace_libre_" + std::to_string(::getpid()) + ".rom";
    // Letters, accented letters, punctuation, the line and end codes; then
    // DTE pairs of the text's most common letters.
    std::string lignes = "20= \n2E=.\n2C=,\n21=!\n3F=?\n27='\nFE=<LIGNE>\\n\nFF=<FIN>\\n\n";
    const char* const accents[] = {"é", "è", "ê", "à", "â", "ô", "ù", "ç", "î"};
    int code = 0x01;
    auto entree = [&](const std::string& t) {
        char l[16];
        std::snprintf(l, sizeof l, "%02X=", code++);
        lignes += l + t + "\n";
    };
    for (const char* a : accents) entree(a);
    for (char c = 'a'; c <= 'z'; ++c) entree(std::string(1, c));
    for (char c = 'A'; c <= 'Z'; ++c) entree(std::string(1, c));
    const char paires[] = "eesaenrtuilonsdcmpvqèfgbhé";
    for (int i = 0; i < 160 && code < 0xFE; ++i) {
        if (code == 0x20 || code == 0x21 || code == 0x27 || code == 0x2C || code == 0x2E || code == 0x3F) {
            ++code;
            continue;
        }
        std::string paire;
        paire += paires[i % 13];
        paire += paires[(i / 13 + i) % 13 + 1];
        entree(paire);
    }
    Table_ext_ins table;
    Output_buffer messages;
    table.charger(lignes, 0, messages);

    struct Variante {
        const char* nom;
        Espace_libre::Options options;
    };
    std::vector<Variante> variantes(3);
    variantes[0].nom = "end code";
    variantes[0].options.code_fin = Espace_libre::code_fin("FF");
    variantes[1].nom = "end code, aligned to 2, no filler (many writes)";
    variantes[1].options = variantes[0].options;
    variantes[1].options.alignement = 2;
    variantes[2].nom = "runs between pointers, filler";
    variantes[2].options.remplissage = 0xFF;

    for (const Variante& v : variantes) {
        const Mesure petit = mesurer(table, 5000, v.options, rom_nom);
        const Mesure grand = mesurer(table, 20000, v.options, rom_nom);
        std::printf("%s (ROM in %s):\n", v.nom, dossier.c_str());
        std::printf("  %zu strings, %zu bytes into 50 areas: placement %.4f s, insertion %.4f s; ratio %.3f (goal < 0.1)\n",
                    grand.chaines, grand.octets, grand.placement, grand.insertion, grand.placement / grand.insertion);
        std::printf("  of which the file work (the same bytes written area by area) %.4f s; the rest %.3f of the insertion\n",
                    grand.ecriture, (grand.placement - grand.ecriture) / grand.insertion);
        std::printf("  %zu strings: placement %.4f s; growth for 4 times the strings %.2f (linear 4, quadratic 16)\n",
                    petit.chaines, petit.placement, grand.placement / petit.placement);
    }
    std::remove(rom_nom.c_str());
    return 0;
}
