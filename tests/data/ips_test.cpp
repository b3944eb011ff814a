/*
 * Checks the patches that creer_patch writes, byte for byte, and that applying them gives the
 * modified file back. creer writes both inputs to files, runs the creation and reads the patch;
 * aller_retour compares that patch with modele_creer, then applies it with the file code, the
 * model reader and the codec in memory. The first test holds both writers to bytes written by
 * hand, which lets the random and large pairs rely on the model. The rest covers the offset that
 * reads as the trailer, the reach of three-byte offsets, and failures to open or write.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/error.hpp"
#include "tests/data/ips_modele.hpp"

using namespace modele_ips;

// ---- Creating: exact bytes ----

TEST(Ips, CreatedPatchBytes)
{
    const Octets_bruts zeros32 = repete(32, 0);
    Octets_bruts un_octet = repete(32, 0);
    un_octet[0x10] = 0xAB;
    Octets_bruts serie = zeros32;
    // Positions 4 to 23. Twenty equal bytes make 19 equal neighbour pairs, and the RLE count is
    // the number of pairs: 19 (0x13) from position 4, which leaves the last byte at 23 (0x17) for
    // a literal.
    std::fill(serie.begin() + 4, serie.begin() + 24, 0xFF);
    // The equal bytes between the two differences are 12..16 in ecart5 and 12..17 in ecart6. Up to
    // five are absorbed into one record, as many bytes as the offset and size of a second record
    // would take.
    Octets_bruts ecart5 = zeros32, ecart6 = zeros32;
    for (int i : {10, 11, 17, 18}) ecart5[i] = 1;
    for (int i : {10, 11, 18, 19}) ecart6[i] = 1;
    Octets_bruts court = texte("abcdefgh");
    Octets_bruts court_mod = texte("aXcd");

    const Octets_bruts grand_src = repete(70010, 0);
    // sans_serie gives values from 2 to 252, so all 70000 bytes differ from the zeros of the
    // source and form a single range from 5 to 70004. It splits into 65535 bytes at 5 and 4465 at
    // 65540.
    const Octets_bruts grand_mod = Octets_bruts{0, 0, 0, 0, 0} + sans_serie(70000) + repete(5, 0);
    const Octets_bruts corps = sans_serie(70000);

    // An RLE needs more than 8 equal pairs. Nine equal bytes have 8 and stay literal; ten have 9,
    // so the run at 3..12 becomes an RLE of 9 at 3, and its last byte opens the literal at 12.
    // With 70000 equal bytes, the 69999 pairs split into 65535 and 4464.
    struct Cas {
        const char* nom;
        Octets_bruts source, modifie, patch;
    } cas[] = {
        {"identical", zeros32, zeros32, debut + eof},
        {"empty files", {}, {}, debut + eof},
        {"one byte at 0x10", zeros32, un_octet, hex("5041544348 000010 0001 AB 454F46")},
        {"run of 20: RLE of 19 then its last byte", zeros32, serie,
         hex("5041544348 000004 0000 0013 FF 000017 0001 FF 454F46")},
        {"gap of 5 merges", zeros32, ecart5, debut + literal(10, {1, 1, 0, 0, 0, 0, 0, 1, 1}) + eof},
        {"gap of 6 does not", zeros32, ecart6, debut + literal(10, {1, 1}) + literal(18, {1, 1}) + eof},
        {"3 bytes longer", texte("abcd"), texte("abcdxyz"), debut + literal(4, texte("xyz")) + eof},
        {"shorter: its length after the trailer", court, court_mod, debut + literal(1, texte("X")) + eof + hex("000004")},
        {"shorter, equal start", texte("abcdefgh"), texte("abc"), debut + eof + hex("000003")},
        {"shorter, empty", texte("abc"), {}, debut + eof + hex("000000")},
        {"longer, merged with a close difference", texte("abcdef"), texte("abXdefgh"),
         debut + literal(2, texte("Xdefgh")) + eof},
        {"70000 bytes: 65535 then 4465", grand_src, grand_mod,
         debut + literal(5, Octets_bruts(corps.begin(), corps.begin() + 65535)) +
             literal(5 + 65535, Octets_bruts(corps.begin() + 65535, corps.end())) + eof},
        {"run of 9 equal bytes stays literal", repete(12, 0), Octets_bruts{0} + repete(9, 7) + Octets_bruts{8, 0},
         debut + literal(1, Octets_bruts(repete(9, 7)) + Octets_bruts{8}) + eof},
        {"run of 10 inside a range", repete(16, 0), Octets_bruts{0, 1, 2} + repete(10, 7) + Octets_bruts{3, 0, 0},
         debut + literal(1, {1, 2}) + rle(3, 9, 7) + literal(12, {7, 3}) + eof},
        {"run reaching the end of the range", repete(14, 0), Octets_bruts{0, 1} + repete(12, 5),
         debut + literal(1, {1}) + rle(2, 11, 5) + literal(13, {5}) + eof},
        {"RLE of more than 65535 splits", repete(70002, 0), Octets_bruts{0} + repete(70000, 9) + Octets_bruts{0},
         debut + rle(1, 65535, 9) + rle(65536, 69999 - 65535, 9) + literal(70000, {9}) + eof},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Creation r = creer(c.source, c.modifie);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.messages, "");
        EXPECT_EQ(r.patch, c.patch);
        // The model must give the same bytes, since the other tests take it as their reference.
        EXPECT_EQ(modele_creer(c.source, c.modifie), c.patch);
    }
}

// The model and ours on many seeded pairs, each patch applied back.
TEST(Ips, RandomPairsMatchTheModelAndApplyBack)
{
    std::mt19937 alea(20240615);
    // Both bounds are included. The standard does not fix how the distribution uses the generator,
    // so the pairs may differ from one standard library to another despite the seed.
    auto tirage = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
    for (int essai = 0; essai < 300; ++essai) {
        SCOPED_TRACE(essai);
        // Small alphabets make runs and equal bytes inside ranges common.
        const int alphabet = tirage(0, 2) == 0 ? 2 : tirage(0, 1) ? 4 : 256;
        Octets_bruts source(static_cast<std::size_t>(tirage(0, 2000)));
        for (auto& o : source) o = static_cast<std::uint8_t>(tirage(0, alphabet - 1));
        Octets_bruts modifie = source;
        // The test for empty comes before the draw of a position, as tirage(0, -1) would have no
        // valid range.
        for (int k = tirage(0, 12); k > 0 && !modifie.empty(); --k) {
            const std::size_t at = static_cast<std::size_t>(tirage(0, static_cast<int>(modifie.size()) - 1));
            // Cut at the end of the file, so these edits keep the size; only the switch below
            // changes it.
            const std::size_t n = std::min<std::size_t>(modifie.size() - at, tirage(1, 40));
            const bool serie = tirage(0, 2) == 0;
            const std::uint8_t v = static_cast<std::uint8_t>(tirage(0, 255));
            for (std::size_t i = at; i < at + n; ++i)
                modifie[i] = serie ? v : static_cast<std::uint8_t>(tirage(0, alphabet - 1));
        }
        // One pair in four grows, one in four shrinks and half keep their size. The shrink is
        // limited to the current size, because the unsigned subtraction would otherwise wrap
        // around.
        switch (tirage(0, 3)) {
        case 0: modifie.resize(modifie.size() + tirage(1, 50), static_cast<std::uint8_t>(tirage(0, 3))); break;
        case 1: modifie.resize(modifie.size() - std::min<std::size_t>(modifie.size(), tirage(1, 50))); break;
        default: break;
        }
        aller_retour(source, modifie);
        // An ASSERT inside aller_retour leaves only that function. Without this line the loop
        // would go on after a fatal failure and bury the first one.
        if (HasFatalFailure()) return;
    }
}

// Files are read and compared block by block: differences that start, end
// or run across any power-of-two boundary from 4 KiB on.
TEST(Ips, LargePairsAcrossBlockBoundaries)
{
    std::mt19937 alea(77);
    for (int essai = 0; essai < 3; ++essai) {
        SCOPED_TRACE(essai);
        // Exactly 1 MiB in the first trial, then 1234 and 2468 bytes more, so that the file also
        // ends inside a block.
        Octets_bruts source((std::size_t(1) << 20) + 1234 * essai);
        for (auto& o : source) o = static_cast<std::uint8_t>(alea());
        Octets_bruts modifie = source;
        for (std::size_t b = 4096; b < source.size(); b += 4096) {
            // Up to 11 bytes on each side of the boundary. With 0 on one side the difference
            // starts or ends exactly on it, and with 0 on both there is none.
            const std::size_t avant = alea() % 12, apres = alea() % 12;
            const std::uint8_t v = static_cast<std::uint8_t>(alea());
            // The complement differs from the source at every position. The single value v of the
            // second trial can equal some source bytes, which leaves short gaps to merge, and it
            // also makes runs across the boundary.
            for (std::size_t i = b - avant; i < std::min(b + apres, source.size()); ++i)
                modifie[i] = essai == 1 ? v : static_cast<std::uint8_t>(~source[i]);
        }
        // One long stretch over several blocks, partly one repeated byte.
        for (std::size_t i = 300000; i < 700000; ++i) modifie[i] = i < 500000 ? 0x5A : static_cast<std::uint8_t>(~source[i]);
        // The appended run is longer than one record: its 69999 pairs need an RLE of 65535 and one
        // of 4464, followed by the last byte as a literal.
        if (essai == 2) modifie.resize(modifie.size() + 70000, 3);
        aller_retour(source, modifie);
    }
}

// ---- Creating: what a reader could misread ----

// 0x454F46 reads as "EOF": a record there starts one byte earlier.
TEST(Ips, NoRecordStartsAtTheTrailerOffset)
{
    const std::size_t e = 0x454F46;
    // Filled with 0x11, so the extra byte taken at e - 1 is known in the expected records.
    const Octets_bruts source = repete(e + 100, 0x11);
    // Five bytes more than one record holds. Placed at e - 65535, its second part would start
    // exactly at e. It starts at e - 1 instead and repeats byte 65534 of the block, which the
    // first part has already written.
    const Octets_bruts long_bloc = sans_serie(65540);
    // The member debut is where donnees go in the file; the "PATCH" bytes are the debut of the
    // namespace. In the RLE case the run cannot start at e, so a literal of two bytes covers e - 1
    // and e, the RLE takes the 18 pairs left from e + 1, and the last 9 goes to e + 19.
    struct Cas {
        const char* nom;
        std::size_t debut;
        Octets_bruts donnees;
        Octets_bruts records;  // between "PATCH" and "EOF"
    } cas[] = {
        {"literal", e, {1, 2, 3}, literal(e - 1, {0x11, 1, 2, 3})},
        {"RLE", e, repete(20, 9), literal(e - 1, {0x11, 9}) + rle(e + 1, 18, 9) + literal(e + 19, {9})},
        {"literal record after an RLE", e - 19, repete(20, 9) + Octets_bruts{1},
         rle(e - 19, 19, 9) + literal(e - 1, {9, 9, 1})},
        {"second part of a split literal", e - 65535, long_bloc,
         literal(e - 65535, sans_serie(65535)) + literal(e - 1, Octets_bruts(long_bloc.begin() + 65534, long_bloc.end()))},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Octets_bruts modifie = source;
        std::copy(c.donnees.begin(), c.donnees.end(), modifie.begin() + c.debut);
        const Creation r = creer(source, modifie);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.patch, debut + c.records + eof);
        aller_retour(source, modifie);
    }
}

TEST(Ips, DifferencesBeyond16MiBAreRefused)
{
    // 0x1000000, the first offset that does not fit in three bytes.
    const std::size_t seize = std::size_t(1) << 24;
    const Octets_bruts source = repete(seize + 200, 0);
    // position is the first place out of reach: the start of a difference, or the length of a
    // shorter modified file.
    auto refus = [](const std::string& position) {
        return "Le patch ne peut pas être créé : les fichiers diffèrent au-delà de 16 Mio (position " + position +
               "), hors de portée du format IPS...\n";
    };

    Octets_bruts loin = source;
    // This difference alone could be written. The one at seize must refuse the whole patch, not
    // leave it with the first record only.
    loin[0x10] = 1;
    loin[seize] = 1;
    // An old patch at the same path is left as it was: the failure is told.
    const Octets_bruts ancien = debut + literal(0, {1}) + eof;
    ecrire(chemin_test("patch.ips"), ancien);
    ecrire(chemin_test("source"), source);
    ecrire(chemin_test("modifie"), loin);
    // Calls creer_patch directly, because creer removes the patch file beforehand and the old
    // patch could not be checked.
    EXPECT_EQ(messages_de([&](Output& o) {
                  EXPECT_FALSE(creer_patch(chemin_test("source").c_str(), chemin_test("modifie").c_str(),
                                           chemin_test("patch.ips").c_str(), o));
              }),
              refus("0x1000000"));
    EXPECT_EQ(lire_octets(chemin_test("patch.ips")), ancien);

    // Octets_bruts appended past 16 MiB are as far.
    const Creation ajout = creer(repete(seize + 2, 0), repete(seize + 3, 0) + Octets_bruts{1});
    EXPECT_FALSE(ajout.ok);
    EXPECT_EQ(ajout.messages, refus("0x1000002"));
    // creer has removed the old patch, so a file here would come from the refused creation.
    EXPECT_FALSE(existe(chemin_test("patch.ips")));

    // So is a shorter modified file whose length needs more than three bytes.
    const Creation court = creer(source, repete(seize + 5, 0));
    EXPECT_FALSE(court.ok);
    EXPECT_EQ(court.messages, refus("0x1000005"));
    EXPECT_FALSE(existe(chemin_test("patch.ips")));
    // The longest length that three bytes hold.
    EXPECT_EQ(creer(source, repete(seize - 1, 0)).patch, debut + eof + hex("FFFFFF"));
    aller_retour(source, repete(seize - 1, 0));

    // A record at the last offset of three bytes may run past it.
    Octets_bruts limite = source;
    // Six bytes, 0xFF then 0x80 to 0x84: none is 0 and no neighbours are equal, so they make one
    // literal. Only its offset, 0xFFFFFF, has to fit in three bytes.
    for (std::size_t i = seize - 1; i < seize + 5; ++i) limite[i] = static_cast<std::uint8_t>(0x80 | i);
    aller_retour(source, limite);
    EXPECT_EQ(creer(source, limite).patch,
              debut + literal(seize - 1, Octets_bruts(limite.begin() + seize - 1, limite.begin() + seize + 5)) + eof);
}

// Each case expects a single message, naming the first file that cannot be opened, with both
// inputs tried before the output.
TEST(Ips, CreationOpenErrors)
{
    ecrire(chemin_test("present"), texte("abc"));
    const std::string absent = chemin_test("absent");
    const std::string present = chemin_test("present");
    const std::string sortie = chemin_test("sortie.ips");
    const std::string ouvrir = "fopen_error : Impossible d'ouvrir le fichier \"";
    struct Cas {
        std::string source, modifie, patch, messages;
    } cas[] = {
        // The source is loaded first; nothing else is tried when it is missing.
        {absent, chemin_test("absent2"), sortie, ouvrir + absent + "\"\n"},
        {present, absent, sortie, ouvrir + absent + "\"\n"},
        {present, present, chemin_test("no_dir/x.ips"), ouvrir + chemin_test("no_dir/x.ips") + "\"\n"},
    };
    for (const Cas& c : cas) {
        // Removed before each case, so that the check after the call speaks of this case alone.
        std::remove(sortie.c_str());
        EXPECT_EQ(messages_de([&](Output& o) { EXPECT_FALSE(creer_patch(c.source.c_str(), c.modifie.c_str(), c.patch.c_str(), o)); }),
                  c.messages);
        EXPECT_FALSE(existe(sortie));
    }
}

// A patch that cannot be written whole is reported with its name as given.
TEST(Ips, FailedWriteOfThePatch)
{
    // A Linux device that opens normally but fails each write for lack of space. Elsewhere the
    // test is skipped.
    if (!existe("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // One differing byte gives a patch of 14 bytes. Output this short can stay in a stdio buffer,
    // where the error appears only on flush or close, so the result of these must count too.
    ecrire(chemin_test("source"), texte("abc"));
    ecrire(chemin_test("modifie"), texte("abd"));
    EXPECT_EQ(messages_de([&](Output& o) {
                  EXPECT_FALSE(creer_patch(chemin_test("source").c_str(), chemin_test("modifie").c_str(), "/dev/full", o));
              }),
              "Impossible d'écrire dans le fichier \"/dev/full\"\n");
    // The device itself is never removed.
    EXPECT_TRUE(existe("/dev/full"));
}
