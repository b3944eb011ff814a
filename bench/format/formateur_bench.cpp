// The formatter on generated scripts of 1 MiB and 4 MiB (words of a
// French-like vocabulary, accented letters of two bytes, tags, centred
// passages, pointer markers of four and five digits, line feeds), measured
// from a file to a file and compared with reading the same file whole and
// writing as many bytes with the standard streams. Beside the whole run, its
// parts: the formatting in memory, the loading of the text, and the writing
// of the result through the replacing output (a temporary file, flushed to
// the disk, renamed over the target), so that a reader sees where the time
// goes. Every figure is the best of many runs, the machine's noise aside.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/mesure.hpp"
#include "data/buffer.hpp"
#include "data/fichier.hpp"
#include "data/output.hpp"
#include "data/remplacement.hpp"
#include "format/formateur.hpp"
#include "format/table_format.hpp"

namespace {

using horloge = std::chrono::steady_clock;

// The best time of at least 15 runs, and of as many more as fit in a
// quarter of a second.
template <class F>
double meilleur(F&& f)
{
    double t = 1e30;
    const auto depart = horloge::now();
    for (int i = 0; i < 15 || (i < 1000 && horloge::now() - depart < std::chrono::milliseconds(250)); ++i) {
        const auto debut = horloge::now();
        f();
        t = std::min(t, std::chrono::duration<double>(horloge::now() - debut).count());
    }
    return t;
}

using bench::ecrire_fichier;

std::size_t taille(const std::string& nom)
{
    std::FILE* f = std::fopen(nom.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Plain I/O: the input read whole, as many bytes as the formatter wrote written out.
double reference(const std::string& entree, std::size_t octets, const std::string& sortie)
{
    return meilleur([&] { bench::lire_puis_ecrire(entree, taille(entree) + 1, octets, sortie); });
}

const char* const lettres[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                               "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
                               "\xc3\xa9", "\xc3\xa8", "\xc3\xa0", "\xc3\xaa", "\xc3\xa7"};

// The formatter's table: every letter (and its capital), the accented
// letters, punctuation, the tags of the script.
std::string table(std::mt19937& alea)
{
    std::string t;
    for (const char* l : lettres) {
        t += std::string(l) + "=" + std::to_string(4 + alea() % 5) + "\n";
        if (l[1] == 0) t += std::string(1, static_cast<char>(l[0] - 32)) + "=" + std::to_string(6 + alea() % 3) + "\n";
    }
    for (const char* p : {".", ",", "!", "?", "'", "-", ":"}) t += std::string(p) + "=2\n";
    t += " =4\n\\n=LINEBREAK\n<BOITE>\\n=NEW_DEFAUT\n<FIN>\\n=FIN\n<HEROS>=48\n<PAUSE>=0\n<ROYAUME_DU_NORD>=60\n";
    return t;
}

std::vector<std::string> vocabulaire(std::mt19937& alea)
{
    const char* const attaques[] = {"b", "ch", "d", "f", "l", "m", "n", "p", "qu", "r", "s", "t", "v", "tr", "pr", ""};
    const char* const voyelles[] = {"a", "e", "i", "o", "u", "ou", "ai", "\xc3\xa9", "\xc3\xa8", "eau", "an", "on"};
    std::vector<std::string> mots;
    for (int i = 0; i < 3000; ++i) {
        std::string m;
        const int syllabes = 1 + static_cast<int>(alea() % 3 + alea() % 2);
        for (int s = 0; s < syllabes; ++s) {
            m += attaques[alea() % (sizeof attaques / sizeof *attaques)];
            m += voyelles[alea() % (sizeof voyelles / sizeof *voyelles)];
        }
        if (alea() % 4 == 0) m += "s";
        mots.push_back(m);
    }
    return mots;
}

std::string script(std::mt19937& alea, const std::vector<std::string>& mots, std::size_t octets)
{
    std::string s;
    s.reserve(octets + 256);
    for (unsigned n = 0; s.size() < octets; ++n) {
        char m[32];
        std::snprintf(m, sizeof m, "<PT%04u>\n", n);
        s += m;
        if (alea() % 8 == 0) s += "<Centrer>";
        const int phrases = 1 + static_cast<int>(alea() % 4);
        for (int p = 0; p < phrases; ++p) {
            const int longueur = 3 + static_cast<int>(alea() % 12);
            for (int w = 0; w < longueur; ++w) {
                const unsigned r = alea() % 100;
                if (r < 3)
                    s += "<HEROS>";
                else if (r < 4)
                    s += "<ROYAUME_DU_NORD>";
                else {
                    std::string mot = mots[alea() % mots.size()];
                    if (w == 0 && mot[0] >= 'a' && mot[0] <= 'z') mot[0] = static_cast<char>(mot[0] - 32);
                    s += mot;
                }
                if (w + 1 < longueur) s += alea() % 10 == 0 ? ", " : " ";
            }
            s += ".!?"[alea() % 3];
            if (alea() % 6 == 0) s += "<PAUSE>";
            s += p + 1 < phrases ? (alea() % 3 == 0 ? "\n" : " ") : "";
        }
        s += "<FIN>\n\n";
    }
    return s;
}

void mesurer(const std::string& dossier, std::size_t octets, const std::string& table_nom,
             const std::vector<std::string>& mots, std::mt19937& alea)
{
    const std::string source = dossier + "script.txt", sortie = dossier + "forme.txt", plain = dossier + "plain.txt";
    ecrire_fichier(source, script(alea, mots, octets));
    bool ok = true;
    const double t = meilleur([&] { ok = mettre_en_forme(source.c_str(), sortie.c_str(), table_nom.c_str(), 160, 3, *::sortie) && ok; });
    const std::size_t ecrits = taille(sortie);
    const double r = reference(source, ecrits, plain);

    // The parts of the run.
    Table_format table;
    Output_buffer notices;
    ok = table.charger(table_nom.c_str(), notices) && ok;
    Buffer texte;
    const double lecture = meilleur([&] {
        Buffer b;
        Fichier f(source.c_str(), "rb");
        f.load_text(b);
        texte = std::move(b);
    });
    std::string resultat;
    const double forme = meilleur([&] {
        Output_buffer m;
        resultat = formater(reinterpret_cast<const char*>(texte.data()), static_cast<std::size_t>(texte.size()), table, 160, 3, m);
    });
    const double ecriture = meilleur([&] {
        Remplacement f(sortie.c_str(), "w");
        f.ecrire(resultat.data(), resultat.size());
        f.valider();
    });
    ok = ok && resultat.size() == ecrits;

    std::printf("script of %zu bytes -> %zu bytes%s:\n", taille(source), ecrits, ok ? "" : " (FAILED)");
    std::printf("  formatter, file to file %.2f ms, plain read and write %.2f ms: ratio %.1fx (goal: within 10x)\n",
                t * 1e3, r * 1e3, t / r);
    std::printf("  its parts: formatting in memory %.2f ms (%.1fx the plain read and write, %.2f ms per MiB),\n",
                forme * 1e3, forme / r, forme * 1e3 * (1 << 20) / static_cast<double>(texte.size()));
    std::printf("             loading the text %.2f ms, replacing output (write, flush to disk, rename) %.2f ms\n",
                lecture * 1e3, ecriture * 1e3);
    std::remove(source.c_str());
    std::remove(sortie.c_str());
    std::remove(plain.c_str());
}

}  // namespace

int main()
{
    const std::string dossier = "/tmp/tavrel_bench_formateur_" + std::to_string(::getpid()) + "_";
    std::mt19937 alea(5);
    const std::string table_nom = dossier + "jeu.fmt";
    ecrire_fichier(table_nom, table(alea));
    const std::vector<std::string> mots = vocabulaire(alea);
    mesurer(dossier, std::size_t{1} << 20, table_nom, mots, alea);
    mesurer(dossier, std::size_t{4} << 20, table_nom, mots, alea);
    std::remove(table_nom.c_str());
    return 0;
}
