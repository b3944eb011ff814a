// A table's encoder and decoder on 1 MiB against the insertion and the
// extraction of the same bytes (a table of one- and two-byte codes and a few
// control codes with parameters): t:encoder and t:decoder make the same walk
// without pointers, so each ratio should stay within 2.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "bench/mesure.hpp"
#include "data/output.hpp"
#include "text/ext_ins.hpp"

namespace {

// The best of 5 runs.
template <class F>
double meilleur(F&& f)
{
    return bench::meilleur(5, f);
}

}  // namespace

int main()
{
    std::string lignes;
    char l[48];
    for (int b = 0; b < 0xE0; ++b) {
        std::snprintf(l, sizeof l, "%02X=%c%c\n", b, 'a' + b % 26, 'A' + b / 26);
        lignes += l;
    }
    for (int b = 0xE0; b < 0xF0; ++b)
        for (int s = 0; s < 256; ++s) {
            std::snprintf(l, sizeof l, "%02X%02X=#%02X%02X\n", b, s, b, s);
            lignes += l;
        }
    for (int b = 0xF0; b <= 0xFF; ++b) {
        std::snprintf(l, sizeof l, "$%02X=<c%02X>,%d\n", b, b, b % 3);
        lignes += l;
    }
    Table_ext_ins table;
    Output_buffer messages;
    table.charger(lignes, 0, messages);

    std::mt19937 rng(20);
    Buffer rom;
    for (int i = 0; i < (1 << 20); ++i) rom.push(static_cast<std::uint8_t>(rng() % 256));

    Output_buffer extrait;
    const double t_extraire = meilleur([&] {
        extrait.clear();
        Table_pointeurs p;
        Ext_ins::extraire(rom, table, extrait, p, *sortie);
    });
    std::string decode;
    const double t_decoder = meilleur([&] {
        decode.clear();
        table.decoder(rom.data(), rom.bytes().size(), decode);
    });

    Output_buffer insere;
    const double t_inserer = meilleur([&] {
        insere.clear();
        Table_pointeurs p;
        Ext_ins::inserer(extrait, table, insere, p, messages);
    });
    std::string encode;
    const double t_encoder = meilleur([&] {
        encode.clear();
        table.encoder(decode, encode, messages);
    });

    const double mio = 1024.0 * 1024.0;
    std::printf("ROM 1.0 MiB, text %.1f MiB, %zu table lines\n", extrait.bytes().size() / mio,
                static_cast<std::size_t>(std::count(lignes.begin(), lignes.end(), '\n')));
    std::printf("decoder: %.4f s, extraire %.4f s; ratio %.2f (goal <= 2)\n", t_decoder, t_extraire,
                t_decoder / t_extraire);
    std::printf("encoder: %.4f s, inserer  %.4f s; ratio %.2f (goal <= 2)\n", t_encoder, t_inserer,
                t_encoder / t_inserer);
    std::printf("same results: %s\n",
                decode == std::string(extrait.bytes().begin(), extrait.bytes().end()) &&
                        encode == std::string(insere.bytes().begin(), insere.bytes().end())
                    ? "yes"
                    : "no");
    return 0;
}
