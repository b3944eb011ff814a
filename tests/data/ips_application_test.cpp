/*
 * Runs patches through patcher on real files and compares the return value, the message and the
 * resulting bytes with what they should be. The expected bytes come from a table written by hand
 * or from modele_appliquer, a second reader that works on a vector in memory. appliquer hands
 * target and patch to the file-based code and reads the target back, so a refused patch is also
 * checked for leaving the target as it was. After the table come seeded random patches, a target
 * longer than records can reach, and files that cannot be opened.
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

// ---- Applying ----

// Patches as other patchers write them, and damaged ones.
TEST(Ips, AppliesPatchesExactly)
{
    // The positions in the table follow from these 100 bytes: offset 100 is the end of the file,
    // length 0x64 keeps it whole and 0x65 is one byte too many.
    const Octets_bruts cible = sans_serie(100);
    // The expected file: the target with d written at o. resize fills with zeros, so avec(103,
    // ...) would also give the gap 100..102 as zeros; the gap cases spell those zeros out instead.
    auto avec = [&](std::size_t o, const Octets_bruts& d) {
        Octets_bruts r = cible;
        if (r.size() < o + d.size()) r.resize(o + d.size());
        std::copy(d.begin(), d.end(), r.begin() + o);
        return r;
    };
    // Takes its vector by value, so shortening it leaves the caller's bytes alone.
    auto tete = [](Octets_bruts o, std::size_t n) {
        o.resize(n);
        return o;
    };
    // 65535 is the largest size that the two-byte field of a record holds.
    const Octets_bruts grand = sans_serie(65535, 7);
    // For a refused patch, fichier is the untouched target. The lengths count from the grown file:
    // a byte written at 120 makes it 121 bytes long, so 0x79 is accepted and 0x7A refused, while
    // 0x6E (110) keeps the 100 original bytes and ten zeros of the gap.
    struct Cas {
        const char* nom;
        Octets_bruts patch;
        bool ok;
        Octets_bruts fichier;
    } cas[] = {
        {"empty patch", debut + eof, true, cible},
        {"literal", debut + literal(3, {1, 2}) + eof, true, avec(3, {1, 2})},
        {"RLE", debut + rle(10, 5, 0xEE) + eof, true, avec(10, repete(5, 0xEE))},
        {"RLE count 0 writes nothing", debut + rle(10, 0, 0xEE) + eof, true, cible},
        {"literal growing the file at its end", debut + literal(100, {1, 2, 3}) + eof, true, avec(100, {1, 2, 3})},
        {"RLE growing the file at its end", debut + rle(100, 4, 9) + eof, true, avec(100, repete(4, 9))},
        {"records chaining past the end", debut + literal(98, {1, 2, 3, 4}) + rle(102, 2, 5) + literal(104, {6}) + eof,
         true, avec(98, {1, 2, 3, 4, 5, 5, 6})},
        {"65535-byte record", debut + literal(50, grand) + eof, true, avec(50, grand)},
        {"RLE count 65535", debut + rle(0, 65535, 1) + eof, true, repete(65535, 1)},
        {"split RLE run", debut + rle(0, 65535, 4) + rle(65535, 4465, 4) + eof, true, repete(70000, 4)},
        {"overlapping records, last wins", debut + rle(0, 10, 1) + literal(5, {2}) + eof, true,
         avec(0, Octets_bruts(repete(5, 1)) + Octets_bruts{2} + repete(4, 1))},
        // Other patchers write records past the end when the file grows with a gap.
        {"literal past the end: zeros up to it", debut + literal(103, {1, 2}) + eof, true,
         avec(100, {0, 0, 0, 1, 2})},
        {"RLE past the end", debut + rle(102, 3, 7) + eof, true, avec(100, {0, 0, 7, 7, 7})},
        {"gap filled by a later record", debut + literal(110, {1}) + literal(104, {2}) + eof, true,
         avec(100, {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1})},
        {"records before and after the gap", debut + literal(2, {9}) + literal(0x1000, {1}) + eof, true,
         avec(2, {9}) + Octets_bruts(0x1000 - 100, 0) + Octets_bruts{1}},
        // And the length of a shorter modified file after the trailer.
        {"length after the trailer cuts the file", debut + literal(3, {1}) + eof + hex("000040"), true,
         tete(avec(3, {1}), 0x40)},
        {"length of the file as it is", debut + eof + hex("000064"), true, cible},
        {"length 0", debut + literal(3, {1}) + eof + hex("000000"), true, {}},
        {"length reaching a grown end", debut + literal(120, {5}) + eof + hex("000079"), true,
         avec(120, {5})},
        {"length inside a grown gap", debut + literal(120, {5}) + eof + hex("00006E"), true,
         avec(100, Octets_bruts(10, 0))},
        {"length beyond the patched file", debut + literal(3, {1}) + eof + hex("000065"), false, cible},
        {"length beyond a grown end", debut + literal(120, {5}) + eof + hex("00007A"), false, cible},
        {"one byte after the trailer", debut + literal(0, {1}) + eof + hex("00"), false, cible},
        {"two bytes after the trailer", debut + literal(0, {1}) + eof + hex("0000"), false, cible},
        {"four bytes after the trailer", debut + literal(0, {1}) + eof + hex("00000000"), false, cible},
        {"records after the trailer", debut + literal(0, {1}) + eof + literal(1, {2}), false, cible},
        {"header only", debut, false, cible},
        {"short header", texte("PATC"), false, cible},
        {"wrong header", texte("PATCX") + eof, false, cible},
        {"empty file", {}, false, cible},
        // Nothing of an incorrect patch is applied.
        {"missing trailer", debut + literal(3, {1}) + rle(4, 2, 2), false, cible},
        {"missing trailer after a gap", debut + literal(300, {1}), false, cible},
        {"cut trailer", debut + literal(3, {1}) + texte("EO"), false, cible},
        {"cut offset", debut + literal(3, {1}) + hex("0000"), false, cible},
        {"cut size", debut + literal(3, {1}) + hex("000005 00"), false, cible},
        {"cut data block", debut + literal(3, {1}) + hex("000010 0004 AABBCC"), false, cible},
        {"data block running into the trailer", debut + hex("000010 0008 AABBCC") + eof, false, cible},
        {"cut RLE count", debut + literal(3, {1}) + hex("000010 0000 00"), false, cible},
        {"cut RLE value", debut + literal(3, {1}) + hex("000010 0000 0005"), false, cible},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Application a = appliquer(cible, c.patch);
        EXPECT_EQ(a.ok, c.ok);
        // Every kind of damage gives this same message, and a correct patch gives none.
        EXPECT_EQ(a.messages, c.ok ? "" : incorrect);
        EXPECT_EQ(a.fichier, c.fichier);
        // The model reader agrees on every case.
        Octets_bruts m = cible;
        // The model assigns to m only on success, so after a refusal m still equals cible and the
        // next check holds for both outcomes.
        EXPECT_EQ(modele_appliquer(m, c.patch), c.ok ? Issue::complet : Issue::incorrect);
        EXPECT_EQ(m, c.fichier);
    }
}

// Random patches, cut short at random points, against the model reader:
// records in any order, overlapping, near and far apart, growing the file.
TEST(Ips, RandomPatchesApplyAsTheModelReader)
{
    // A fixed seed, so that a failing trial number can be run again with the same data.
    std::mt19937 alea(4242);
    for (int essai = 0; essai < 150; ++essai) {
        SCOPED_TRACE(essai);
        Octets_bruts cible(alea() % 300000);
        for (auto& o : cible) o = static_cast<std::uint8_t>(alea());
        Octets_bruts patch = debut;
        // The size the file will have once the records drawn so far are applied. Offsets and the
        // final length are drawn from it, so it must follow each record.
        std::size_t taille = cible.size();
        // At most 39 records, each moving the end by at most 9998 + 65535 bytes, so offsets stay
        // below 3245786. They fit in three bytes and cannot reach 0x454F46, which would read as
        // the trailer.
        for (int r = alea() % 40; r > 0; --r) {
            // Offsets within the file, at its end, or past it (a gap).
            const std::size_t o = alea() % 4 == 0 ? taille + alea() % 3 * (alea() % 5000) : alea() % (taille + 1);
            // One draw in three goes up to 69999 and is cut to 65535 below, so the largest size
            // comes up too.
            const std::size_t n = alea() % 3 == 0 ? alea() % 70000 : alea() % 300;
            if (alea() % 3 == 0) {
                // n may be 0 here. Such a record writes no byte, but past the end the model still
                // grows the file with zeros up to o, and taille becomes o in the same way.
                patch = patch + rle(o, std::min<std::size_t>(n, 65535), static_cast<std::uint8_t>(alea()));
                taille = std::max(taille, o + std::min<std::size_t>(n, 65535));
            } else {
                // A literal needs at least one byte, because a size field of 0 announces an RLE
                // record.
                const std::size_t k = std::max<std::size_t>(1, std::min<std::size_t>(n, 65535));
                Octets_bruts d(k);
                for (auto& x : d) x = static_cast<std::uint8_t>(alea());
                patch = patch + literal(o, d);
                taille = std::max(taille, o + k);
            }
        }
        patch = patch + eof;
        // A length after the trailer, sometimes beyond the patched file.
        if (alea() % 3 == 0) patch = patch + nombre(alea() % (taille + taille / 8 + 2), 3);
        // Drops at least one byte. The result may still be correct, for instance when exactly the
        // three length bytes go, so the model decides what to expect instead of the test assuming
        // a refusal.
        if (alea() % 3 == 0) patch.resize(alea() % patch.size());

        Octets_bruts attendu_f = cible;
        const Issue issue = modele_appliquer(attendu_f, patch);
        const Application a = appliquer(cible, patch);
        EXPECT_EQ(a.ok, issue == Issue::complet);
        EXPECT_EQ(a.messages, issue == Issue::complet ? "" : incorrect);
        // Fatal, so the first differing file ends the test and SCOPED_TRACE names its trial.
        ASSERT_EQ(a.fichier, attendu_f);
    }
}

// Records reach at most 0xFFFFFF + 65535: a bigger file keeps its size and the
// bytes past that untouched.
TEST(Ips, AppliesToFilesLongerThanRecordsReach)
{
    // The furthest record ends before position 0xFFFFFF + 65535 = 16842750, and the file has
    // 16843051 bytes: 301 of them are out of reach.
    Octets_bruts cible((std::size_t(1) << 24) + 65535 + 300);
    std::mt19937 alea(5);
    for (auto& o : cible) o = static_cast<std::uint8_t>(alea());
    // The first record goes as far as the format allows, then the offsets go backwards, to 0x10000
    // and to 0, so the records cannot be applied in one forward pass over the file.
    const Octets_bruts patch = debut + literal(0xFFFFFF, sans_serie(65535)) + rle(0x10000, 3, 0) + literal(0, {9}) + eof;
    Octets_bruts attendu_f = cible;
    // Checked first: without a complete result from the model, attendu_f would be the unpatched
    // target and the comparison below would mean nothing.
    ASSERT_EQ(modele_appliquer(attendu_f, patch), Issue::complet);
    const Application a = appliquer(cible, patch);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.fichier, attendu_f);
}

// A file that cannot be opened gives one message with its path and a false result, and neither
// creates nor changes the target.
TEST(Ips, ApplicationOpenErrors)
{
    ecrire(chemin_test("present"), texte("abc"));
    // A correct patch that would turn the first byte of "abc" into 1, so the last check of the
    // test would notice if it were applied.
    ecrire(chemin_test("present.ips"), debut + literal(0, {1}) + eof);
    const std::string ouvrir = "fopen_error : Impossible d'ouvrir le fichier \"";
    struct Cas {
        std::string fichier, patch;
    } cas[] = {{chemin_test("absent"), chemin_test("present.ips")},
               {chemin_test("present"), chemin_test("absent.ips")},
               // The target is opened first.
               {chemin_test("absent"), chemin_test("absent.ips")}};
    for (const Cas& c : cas) {
        // The target is looked at first: when both files are absent, the message must name the
        // target and not the patch.
        const std::string manquant = existe(c.fichier) ? c.patch : c.fichier;
        EXPECT_EQ(messages_de([&](Output& o) { EXPECT_FALSE(patcher(c.fichier.c_str(), c.patch.c_str(), o)); }),
                  ouvrir + manquant + "\"\n");
        // Opening a missing target must not create it, which a writing fopen mode such as "wb"
        // would do.
        EXPECT_FALSE(existe(chemin_test("absent")));
    }
    EXPECT_EQ(lire_octets(chemin_test("present")), texte("abc"));
}
