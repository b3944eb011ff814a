// dessiner_boites on 10,000 boxes of 144 x 3 lines (5,000 strings of two
// boxes, lines of 18 letters in a font of 12 x 12 glyphs) at scale 1 into
// a BMP, from the files to the files, against writing as many bytes with
// the standard streams. Beside the whole run, its parts: the layout of the
// boxes in memory and the painting of the picture into a writer that
// keeps nothing, so that a reader sees where the time goes. The goal: the
// whole run under 2 s.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/mesure.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "format/boites.hpp"
#include "format/police.hpp"
#include "format/table_format.hpp"
#include "tables/table_ext_ins.hpp"

namespace {

using bench::meilleur;

using bench::ecrire_fichier;

// A one-bit font of 128 glyphs of 12 x 12, 16 to a row, as tessil writes it.
std::string police()
{
    const int largeur = 192, hauteur = 96, pas = 24;
    std::string o(62 + pas * hauteur, '\0');
    auto p32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) o[at + i] = static_cast<char>(v >> (8 * i));
    };
    o[0] = 'B';
    o[1] = 'M';
    p32(2, static_cast<std::uint32_t>(o.size()));
    p32(10, 62);
    p32(14, 40);
    p32(18, largeur);
    p32(22, hauteur);
    o[26] = 1;
    o[28] = 1;
    o[58] = o[59] = o[60] = static_cast<char>(255);
    std::mt19937 aleas(7);
    for (std::size_t i = 62; i < o.size(); ++i) o[i] = static_cast<char>(aleas());
    return o;
}

}  // namespace

int main()
{
    const std::string dossier = "/tmp/boites_bench_" + std::to_string(::getpid());
    std::filesystem::create_directories(dossier);
    const std::string texte = dossier + "/texte.txt", table = dossier + "/jeu.tbl", format = dossier + "/jeu.fmt",
                      fonte = dossier + "/police.bmp", image = dossier + "/boites.bmp";
    std::string t, f = " =4\n\\n=LINEBREAK\n<BOITE>\\n=NEW_DEFAUT\n<FIN>\\n=FIN\n";
    for (int c = 0; c < 26; ++c) {
        f += std::string(1, static_cast<char>('a' + c)) + "=8\n";
        char code[8];
        std::snprintf(code, sizeof code, "%02X", 0x41 + c);
        t += std::string(code) + "=" + static_cast<char>('a' + c) + "\n";
    }
    t += "20= \n";
    std::mt19937 aleas(3);
    std::string s;
    for (int n = 0; n < 5000; ++n) {
        char marque[16];
        std::snprintf(marque, sizeof marque, "<PT%04d>\n", n);
        s += marque;
        for (int b = 0; b < 2; ++b) {
            for (int l = 0; l < 3; ++l) {
                for (int k = 0; k < 18; ++k) s += k % 6 == 5 ? ' ' : static_cast<char>('a' + aleas() % 26);
                if (l < 2) s += '\n';
            }
            s += b == 0 ? "<BOITE>\n" : "<FIN>\n";
        }
    }
    ecrire_fichier(texte, s);
    ecrire_fichier(table, t);
    ecrire_fichier(format, f);
    ecrire_fichier(fonte, police());

    Options_boites o;
    o.largeur = 144;
    o.lignes = 3;
    o.echelle = 1;
    Output_buffer messages;
    bool dessine = true;
    const double tout = meilleur(3, [&] {
        dessine = dessiner_boites(texte.c_str(), nullptr, table.c_str(), format.c_str(), fonte.c_str(), image.c_str(),
                                  o, messages) &&
                  dessine;
    });
    if (!dessine) {
        std::printf("échec : %s\n", std::string(reinterpret_cast<const char*>(messages.data()), messages.size()).c_str());
        return 1;
    }
    std::FILE* g = std::fopen(image.c_str(), "rb");
    std::fseek(g, 0, SEEK_END);
    const long octets = std::ftell(g);
    std::fclose(g);

    Table_ext_ins te;
    te.ouvrir(table.c_str(), Table_ext_ins::insertion_seule, messages);
    Table_format tf;
    tf.charger(format.c_str(), messages);
    Police p;
    p.charger(fonte.c_str());
    const Glyphes gl(p, 12, 12, fonte);
    Dessin d;
    const double disposition = meilleur(5, [&] { d = disposer(s.data(), s.size(), te, tf, gl, o); });
    struct Rien : Ecrivain_image {
        bool de_bas_en_haut() const override { return true; }
        void ligne(const std::uint8_t*) override {}
        void finir() override {}
    } rien;
    const double peinture = meilleur(5, [&] { peindre(d, gl, p, o, rien); });
    std::vector<char> v(static_cast<std::size_t>(octets), 'x');
    const std::string brut = dossier + "/brut.bin";
    const double reference = meilleur(3, [&] {
        std::FILE* h = std::fopen(brut.c_str(), "wb");
        std::fwrite(v.data(), 1, v.size(), h);
        std::fflush(h);
        ::fsync(fileno(h));
        std::fclose(h);
    });
    std::printf("dessiner_boites: %zu boxes, %ld bytes of BMP\n", static_cast<std::size_t>(d.nb_boites), octets);
    std::printf("  whole run      %8.3f s (goal: under 2 s)\n", tout);
    std::printf("  layout         %8.3f s\n", disposition);
    std::printf("  painting       %8.3f s\n", peinture);
    std::printf("  plain write    %8.3f s (with a sync)\n", reference);
    std::printf("  run / plain write: %.2f\n", tout / reference);
    std::filesystem::remove_all(dossier);
    return 0;
}
