// The placement of a text's strings into a ROM's free space: where each
// string goes, what the pointers become, what the ROM holds, and the runs
// that are refused with nothing written.
#include "text/espace_libre.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/echec.hpp"
#include "tests/support.hpp"
#include "tests/text/support_text.hpp"

namespace {

using Aires = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The rows of cas fill these fields by position, so their order matters. An empty message marks a
// row that must be placed; any other marks a refusal.
struct Cas {
    const char* nom;
    std::string texte;                   // the bytes Ext_ins::inserer wrote
    // Offsets into texte. Without an end code, a string runs to the next greater value or to the
    // end of the text; with one, it runs through the first code found from its value on.
    std::vector<std::uint32_t> valeurs;  // the pointers' values, numbered from 1
    // Each pair is a start and an end, the end not included.
    Aires aires;                         // as given, in that order
    Espace_libre::Options options;
    std::string rom;     // before
    std::string apres;   // the ROM afterwards; empty: as before
    std::vector<std::uint32_t> attendus;  // the values afterwards; empty: as before
    std::string message;  // printed (and a failure recorded); empty when placed
    // Gaps left by alignment still count as free. In the Alignment row, [1, 20) has 19 bytes;
    // strings of 5, 2 and 1 bytes go to 4, 12 and 16, and 19 - 8 = 11 remain.
    std::int64_t libre;   // afterwards
};

// A remplissage of -1 means that unused bytes keep their old content. An empty code leaves
// code_fin unset rather than being converted, since Espace_libre::code_fin refuses an empty
// string.
Espace_libre::Options opt(std::int64_t alignement, int remplissage = -1, bool partager = true, const char* code = "")
{
    Espace_libre::Options o;
    o.alignement = alignement;
    o.remplissage = remplissage;
    o.partager = partager;
    if (*code) o.code_fin = Espace_libre::code_fin(code);
    return o;
}

Espace_libre::Options fin(const char* code) { return opt(1, -1, true, code); }

// The size goes both to the table and to each pointer. Pointers are added in the order of valeurs,
// and valeurs_de reads them back in that order, so the two lists compare index by index.
Table_pointeurs table_de(const std::vector<std::uint32_t>& valeurs, std::int32_t taille = 4)
{
    Table_pointeurs t;
    t.fixer_taille_pt(taille);
    for (std::size_t i = 0; i < valeurs.size(); ++i)
        t.ajouter(Pointeur(static_cast<std::uint32_t>(i + 1), valeurs[i], taille));
    return t;
}

std::vector<std::uint32_t> valeurs_de(const Table_pointeurs& t)
{
    std::vector<std::uint32_t> v;
    for (const Pointeur& p : t.pointeurs()) v.push_back(p.valeur);
    return v;
}

// The ROM as a file of the running test, open for update.
struct Rom {
    std::string chemin = chemin_test("jeu.rom");
    Fichier f;
    explicit Rom(const std::string& octets, const char* mode = "rb+")
    {
        // The file must exist before it is opened: the mode "rb+" does not create one.
        ecrire(chemin, octets);
        f.open(chemin.c_str(), mode);
    }
    std::string octets()
    {
        // lire goes through the path, not through f, so writes still waiting in f have to reach
        // the file first.
        f.ecrire_attente();
        return lire(chemin);
    }
};

// The length is explicit because some texts hold zero bytes, which would end a plain C string.
// Literals are split after \xFF where a letter such as B follows, since the escape would take it
// as another hexadecimal digit.
const std::string S(const char* s, std::size_t n) { return std::string(s, n); }

// In OneAreaLargestFirst the pointers cut CBBAAA into C, BB and AAA. Largest first from offset 4,
// AAA goes to 4, BB to 7 and C to 9, so the values 0, 1, 3 become 9, 7, 4, and 12 - 4 - 6 = 2
// bytes stay free. In AlignmentMakesItMissByOneByte the area is [1, 7): ABC takes 2 to 4, the next
// even offset is 6, and DE would end at 8. In FillerOverEveryUnusedByte bytes 8 and 9 lie between
// the areas and keep their dots.
const std::vector<Cas> cas = {
    {"OneAreaLargestFirst", "CBBAAA", {0, 1, 3}, {{4, 12}}, opt(1), std::string(16, '.'),
     "....AAABBC......", {9, 7, 4}, "", 2},
    {"EqualSizesInTextOrder", "ABCDEFG", {0, 2, 5}, {{0, 7}}, opt(1), std::string(8, '.'), "CDEABFG.", {3, 0, 5},
     "", 0},
    {"FirstAreaWithRoomAreasInAnyOrder", "ABCDEFG", {0, 4, 6}, {{8, 12}, {0, 3}}, opt(1), std::string(16, '.'),
     "EFG.....ABCD....", {8, 0, 2}, "", 0},
    {"OverlappingAreasAreMerged", "ABCDEFGH", {0}, {{0, 4}, {2, 8}}, opt(1), std::string(8, '.'), "ABCDEFGH", {0},
     "", 0},
    {"AStringNeverSpansTouchingAreas", "ABCDEFGH", {0, 3, 6}, {{4, 8}, {0, 4}}, opt(1), std::string(8, '.'), "", {},
     "Le texte ne tient pas dans l'espace libre : 2 octets de chaînes n'ont pas trouvé de place (la plus grande fait "
     "2 octets)\n",
     8},
    {"EqualValuesShareOneString", "ABCD", {2, 0, 0}, {{1, 6}}, opt(1), std::string(6, '.'), ".ABCD.", {3, 1, 1}, "",
     1},
    {"IdenticalStringsPlacedOnce", "HIYOHI", {0, 2, 4}, {{0, 8}}, opt(1), std::string(8, '.'), "HIYO....",
     {0, 2, 0}, "", 4},
    {"IdenticalStringsApartWhenNotShared", "HIYOHI", {0, 2, 4}, {{0, 8}}, opt(1, -1, false),
     std::string(8, '.'), "HIYOHI..", {0, 2, 4}, "", 2},
    {"BytesBeforeTheFirstPointerAreNotPlaced", "xxAB", {2}, {{0, 4}}, opt(1), "....", "AB..", {0}, "", 2},
    {"EndCodePointersInsideAString", S("HELLO\xFF" "BYE\xFF" "ZZ", 12), {0, 2, 6, 9}, {{4, 16}}, fin("FF"),
     std::string(16, '.'), S("....HELLO\xFF" "BYE\xFF" "..", 16), {4, 6, 10, 13}, "", 2},
    {"EndCodeSuffixIsAStringOfItsOwn", S("AB\xFF" "XAB\xFF", 7), {0, 3, 4}, {{0, 8}}, fin("FF"),
     std::string(8, '.'), S("XAB\xFF" "AB\xFF" ".", 8), {4, 0, 1}, "", 1},
    {"MultiByteEndCodeOverlapJoinsStrings", S("A\0\0\0B\0\0", 7), {0, 2, 4}, {{0, 8}}, fin("0000"),
     std::string(8, '.'), S("A\0\0\0B\0\0.", 8), {0, 2, 4}, "", 1},
    {"NoEndCodeLeftRunsToTheEnd", S("AB\xFF" "CDEF", 7), {0, 3}, {{0, 8}}, fin("FF"), std::string(8, '.'),
     S("CDEFAB\xFF.", 8), {4, 0}, "", 1},
    {"Alignment", "ABCDEFGH", {0, 5, 7}, {{1, 20}}, opt(4), std::string(20, '.'), "....ABCDE...FG..H...",
     {4, 12, 16}, "", 11},
    {"FillerOverEveryUnusedByte", "ABCD", {0, 3}, {{0, 8}, {10, 12}}, opt(2, 0), std::string(12, '.'),
     S("ABC\0D\0\0\0..\0\0", 12), {0, 4}, "", 6},
    {"DoesNotFitByOneByte", "ABCDEF", {0, 4}, {{0, 5}}, opt(1, 0), std::string(8, '.'), "", {},
     "Le texte ne tient pas dans l'espace libre : 2 octets de chaînes n'ont pas trouvé de place (la plus grande fait "
     "2 octets)\n",
     5},
    {"AlignmentMakesItMissByOneByte", "ABCDE", {0, 3}, {{1, 7}}, opt(2), std::string(8, '.'), "", {},
     "Le texte ne tient pas dans l'espace libre : 2 octets de chaînes n'ont pas trouvé de place (la plus grande fait "
     "2 octets)\n",
     6},
    {"NoAreaAtAll", "AB", {0}, {}, opt(1), "....", "", {},
     "Le texte ne tient pas dans l'espace libre : 2 octets de chaînes n'ont pas trouvé de place (la plus grande fait "
     "2 octets)\n",
     0},
    {"NoPointerPlacesNothingButTheFiller", "AB", {}, {{1, 3}}, opt(1, 0x2A), "....", ".**.", {}, "", 2},
};

// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

class Placer : public testing::TestWithParam<Cas> {};

TEST_P(Placer, Cases)
{
    const Cas& c = GetParam();
    Espace_libre e;
    for (const auto& [d, f] : c.aires) e.ajouter(d, f);
    // Taken before the call because a refused placement must leave this count unchanged.
    const std::int64_t avant = e.libre();
    Rom rom(c.rom);
    // An offset other than the start, so that the last check can tell whether placer put the file
    // position back.
    rom.f.seek(1, 0);
    const Buffer texte = tampon(c.texte);
    Table_pointeurs t = table_de(c.valeurs);
    Output_buffer messages;
    const bool place = e.placer(texte, t, rom.f, c.options, messages);

    EXPECT_EQ(place, c.message.empty());
    EXPECT_EQ(texte_de(messages.bytes()), c.message);
    EXPECT_EQ(rom.octets(), c.apres.empty() ? c.rom : c.apres);
    EXPECT_EQ(valeurs_de(t), c.attendus.empty() ? c.valeurs : c.attendus);
    EXPECT_EQ(e.libre(), c.message.empty() ? c.libre : avant);
    EXPECT_EQ(rom.f.tell(), 1);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Espace_libre, Placer, testing::ValuesIn(cas),
                         [](const testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

// Plain pairs can be compared with an Aires list and printed by GoogleTest when they differ.
std::vector<std::pair<std::int64_t, std::int64_t>> zones_de(const Espace_libre& e)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> r;
    for (const auto& z : e.zones()) r.push_back({z.debut, z.fin});
    return r;
}

// The last area, [7, 11), overlaps [5, 8) and [10, 25), so the three become [5, 25). [0, 5) only
// touches the result and stays apart: 5 + 20 = 25 free bytes.
TEST(EspaceLibre, AreasMergeWhenTheyOverlapOnly)
{
    Espace_libre e;
    e.ajouter(10, 20);
    e.ajouter(0, 5);
    e.ajouter(5, 8);    // touches [0,5): stays apart
    e.ajouter(18, 25);  // overlaps [10,20)
    e.ajouter(30, 30);  // empty: no room
    e.ajouter(7, 11);   // overlaps [5,8) and [10,25)
    EXPECT_EQ(zones_de(e), (Aires{{0, 5}, {5, 25}}));
    EXPECT_EQ(e.libre(), 25);
}

TEST(EspaceLibre, BadAreasAreRefused)
{
    Espace_libre e;
    EXPECT_EQ(texte_exception<error>([&] { e.ajouter(10, 4); }),
              "Zone libre invalide (début 10, fin 4) : la fin précède le début");
    EXPECT_EQ(texte_exception<error>([&] { e.ajouter(-1, 4); }),
              "Zone libre invalide (début -1, fin 4) : une borne est négative");
    // Here the end is negative and also precedes the start; the negative bound is the one
    // reported.
    EXPECT_EQ(texte_exception<error>([&] { e.ajouter(0, -4); }),
              "Zone libre invalide (début 0, fin -4) : une borne est négative");
    // A refused area leaves no zone behind.
    EXPECT_TRUE(e.zones().empty());
}

TEST(EspaceLibre, EndCodes)
{
    EXPECT_EQ(Espace_libre::code_fin("00ff").en_hexa(), "00FF");
    // An odd number of digits is read as if a zero stood in front.
    EXPECT_EQ(Espace_libre::code_fin("F").en_hexa(), "0F");
    for (const char* mauvais : {"", "0G", "$FF", "0xFF", "FF "})
        EXPECT_EQ(texte_exception<error>([&] { Espace_libre::code_fin(mauvais); }),
                  "Code de fin invalide (\"" + std::string(mauvais) + "\") : des chiffres hexadécimaux sont attendus")
            << mauvais;
}

// What a second placement finds: the room the first one left, and the
// zones that say where it is.
TEST(EspaceLibre, ASecondPlacementUsesWhatIsLeft)
{
    Espace_libre e;
    e.ajouter(0, 3);
    e.ajouter(8, 16);
    Rom rom(std::string(16, '.'));
    // The strings are ABCD and EF. ABCD is too long for [0, 3) and goes to 8; EF then takes 0, the
    // first area with room. That leaves [2, 3) and [12, 16).
    Table_pointeurs t1 = table_de({0, 4});
    ASSERT_TRUE(e.placer(tampon("ABCDEF"), t1, rom.f, opt(2), *sortie));
    EXPECT_EQ(valeurs_de(t1), (std::vector<std::uint32_t>{8, 0}));
    EXPECT_EQ(zones_de(e), (Aires{{2, 3}, {12, 16}}));
    Table_pointeurs t2 = table_de({0});
    ASSERT_TRUE(e.placer(tampon("XY"), t2, rom.f, opt(1, '-'), *sortie));
    EXPECT_EQ(valeurs_de(t2), (std::vector<std::uint32_t>{12}));
    // XY skips the single byte at 2 and goes to 12. The filler covers bytes 2, 14 and 15, which
    // remain free all the same: filling a byte does not use it up.
    EXPECT_EQ(rom.octets(), "EF-.....ABCDXY--");
    EXPECT_EQ(zones_de(e), (Aires{{2, 3}, {14, 16}}));
    EXPECT_EQ(e.libre(), 3);
}

// Every refusal: a message or an error, the ROM, the pointers and the free
// space as they were.
TEST(EspaceLibre, RefusalsWriteNothing)
{
    // A refusal takes one of two forms: erreur is the text of an exception and message is what is
    // printed by a call that returns false. Each row fills one of them and leaves the other empty.
    struct Refus {
        const char* nom;
        std::string texte;
        std::vector<std::uint32_t> valeurs;
        std::int32_t taille;
        Aires aires;
        const char* mode;
        // A % stands for the ROM's path, which is known only once the test runs.
        std::string erreur;   // thrown
        std::string message;  // or printed, a failure recorded
    };
    // Two-byte pointers count offsets 0 to 65535, that is 65536 bytes of text; this one has a byte
    // more. The one-byte row does the same with 257.
    const std::string grand(65537, 'a');
    // The ROM has 64 bytes, so its end is $40. In the first row with an area past it, the text
    // would fit the earlier area, yet the run is still refused: areas are checked even when no
    // string needs them.
    const std::vector<Refus> refus = {
        {"pointer past the text", "ABCD", {0, 4}, 4, {{0, 8}}, "rb+",
         "Le pointeur 2 (valeur 4) ne désigne aucun octet du texte à placer (4 octets)", ""},
        {"pointer far past the text", "ABCD", {9, 0}, 4, {{0, 8}}, "rb+",
         "Le pointeur 1 (valeur 9) ne désigne aucun octet du texte à placer (4 octets)", ""},
        {"empty text", "", {0}, 4, {{0, 8}}, "rb+",
         "Le pointeur 1 (valeur 0) ne désigne aucun octet du texte à placer (0 octets)", ""},
        {"area past the ROM's end", "ABCD", {0}, 4, {{0, 4}, {0x50, 0x60}}, "rb+",
         "La zone libre $50-$60 dépasse la fin de la rom", ""},
        {"area just past the ROM's end", "ABCD", {0}, 4, {{0x20, 0x41}}, "rb+",
         "La zone libre $20-$41 dépasse la fin de la rom", ""},
        {"pointers too small for the text", grand, {0, 65536}, 2, {{0, 64}}, "rb+", "",
         "La table de pointeurs de 2 octets ne peut pas désigner un texte de 65537 octets : insérez avec des "
         "pointeurs de 4 octets\n"},
        {"one-byte pointers", std::string(257, 'a'), {0}, 1, {{0, 64}}, "rb+", "",
         "La table de pointeurs de 1 octets ne peut pas désigner un texte de 257 octets : insérez avec des pointeurs "
         "de 4 octets\n"},
        {"ROM not open for update", "ABCD", {0}, 4, {{0, 8}}, "rb", "Impossible d'écrire dans le fichier \"%\"",
         ""},
    };
    for (const Refus& r : refus) {
        SCOPED_TRACE(r.nom);
        Espace_libre e;
        for (const auto& [d, f] : r.aires) e.ajouter(d, f);
        // Kept from before the call, like the pointers' values, to compare with what a refusal
        // leaves.
        const auto zones = zones_de(e);
        const std::string avant(64, '.');
        Rom rom(avant, r.mode);
        Table_pointeurs t = table_de(r.valeurs, r.taille);
        const auto valeurs = valeurs_de(t);
        Output_buffer messages;
        std::string erreur = r.erreur;
        if (const auto p = erreur.find('%'); p != std::string::npos) erreur.replace(p, 1, rom.chemin);
        const Buffer texte = tampon(r.texte);
        bool place = true;  // stays so when the call throws
        // The inner check runs only if placer returns. When it throws, place keeps its true, and
        // the later comparison with message then expects no printed text.
        EXPECT_EQ(texte_exception<error>([&] {
                      place = e.placer(texte, t, rom.f, opt(1, 0), messages);
                      EXPECT_FALSE(place);
                  }),
                  erreur.empty() ? pas_d_exception : erreur);
        EXPECT_EQ(texte_de(messages.bytes()), r.message);
        EXPECT_EQ(!place, !r.message.empty());
        EXPECT_EQ(valeurs_de(t), valeurs);
        EXPECT_EQ(zones_de(e), zones);
        // Closing first lets any write still held by the file reach the disk, where the comparison
        // would reveal it.
        rom.f.close();
        EXPECT_EQ(lire(rom.chemin), avant);
    }
}

// The largest text that two-byte pointers accept. The area is exactly as long: the string of 65535
// bytes goes to 0 and the last byte, a string of its own, to 65535, so both values come back
// unchanged.
TEST(EspaceLibre, TextOfAsManyBytesAsSmallPointersCanCount)
{
    Espace_libre e;
    e.ajouter(0, 65536);
    Rom rom(std::string(65536, '.'));
    std::string texte(65536, 'a');
    texte[65535] = 'z';
    Table_pointeurs t = table_de({0, 65535}, 2);
    ASSERT_TRUE(e.placer(tampon(texte), t, rom.f, {}, *sortie));
    EXPECT_EQ(valeurs_de(t), (std::vector<std::uint32_t>{0, 65535}));
}

// Offsets are whole ROM offsets, not cut to the pointers' size.
TEST(EspaceLibre, ValuesAreNotCutToThePointersSize)
{
    // The area starts where two bytes stop counting. AB and CD go to 0x10000 and 0x10002; cut to
    // 16 bits, these would read 0 and 2.
    Espace_libre e;
    e.ajouter(0x10000, 0x10010);
    Rom rom(std::string(0x10010, '.'));
    Table_pointeurs t = table_de({0, 2}, 2);
    ASSERT_TRUE(e.placer(tampon("ABCD"), t, rom.f, {}, *sortie));
    EXPECT_EQ(valeurs_de(t), (std::vector<std::uint32_t>{0x10000, 0x10002}));
}

// ---- A literal model, compared on random texts ----

// The strings of each value: up to the end code, overlapping ones joined
// by trying every pair until nothing changes.
struct Modele {
    std::string rom;
    // One flag for each byte of the ROM, true while a string may still go there.
    std::vector<bool> libre;
    // These bounds stay as they were after a placement; only the flags in libre change. Searching
    // within one area at a time keeps a string from crossing two areas that touch.
    std::vector<std::pair<std::int64_t, std::int64_t>> aires;  // merged, ascending

    // The offset of n bytes: the first area, ascending, with n free bytes at
    // an aligned offset, the lowest such offset in it; or -1.
    std::int64_t prendre(std::int64_t n, std::int64_t a)
    {
        // Rounds the start up to a multiple of a: from 1 with a = 4, (1 + 3) / 4 * 4 = 4. Steps of
        // a then keep every candidate aligned, and o + n <= f keeps the string inside the area.
        for (const auto& [d, f] : aires)
            for (std::int64_t o = (d + a - 1) / a * a; o + n <= f; o += a) {
                bool ok = true;
                for (std::int64_t k = o; k < o + n && ok; ++k) ok = libre[std::size_t(k)];
                if (ok) {
                    for (std::int64_t k = o; k < o + n; ++k) libre[std::size_t(k)] = false;
                    return o;
                }
            }
        return -1;
    }

    // True when placed; then the ROM and the values are the model's result.
    bool placer(const std::string& texte, std::vector<std::uint32_t>& valeurs, const std::string& code,
                std::int64_t alignement, int remplissage, bool partager)
    {
        // blocs[i] is the string that pointer i belongs to. The two lists must keep the same order
        // up to the last step, which uses it to move each pointer.
        std::vector<std::pair<std::size_t, std::size_t>> blocs;
        for (std::uint32_t v : valeurs) {
            // The end of the text serves when no end code, or no greater value, is found further
            // on.
            std::size_t f = texte.size();
            if (!code.empty()) {
                for (std::size_t i = v; i + code.size() <= texte.size(); ++i)
                    if (texte.compare(i, code.size(), code) == 0) {
                        // The end code belongs to the string and is placed with it.
                        f = i + code.size();
                        break;
                    }
            } else {
                // Equal values get the same end and so the same string; different ones end where
                // the next begins. Without an end code, then, nothing overlaps and the joining
                // below changes nothing.
                for (std::uint32_t w : valeurs)
                    if (w > v && w < f) f = w;
            }
            blocs.push_back({v, f});
        }
        // Strings that share a byte must move together, or a pointer inside one would lose its
        // place. In A\0\0\0B\0\0 with the code 0000, values 0 and 2 give [0, 3) and [2, 4), joined
        // as [0, 4); [4, 7) only touches it and stays apart. Pairs already equal are skipped,
        // otherwise the loop would never end.
        for (bool change = true; change;) {
            change = false;
            for (auto& a : blocs)
                for (auto& b : blocs)
                    if (a != b && a.first < b.second && b.first < a.second) {
                        a = b = {std::min(a.first, b.first), std::max(a.second, b.second)};
                        change = true;
                    }
        }
        std::vector<std::pair<std::size_t, std::size_t>> uniques = blocs;
        // Sorting by position brings duplicates together for unique, and gives the text order that
        // the stable sort below keeps among equal sizes.
        std::sort(uniques.begin(), uniques.end());
        uniques.erase(std::unique(uniques.begin(), uniques.end()), uniques.end());
        // Largest first, equal sizes in text order; identical bytes once.
        std::stable_sort(uniques.begin(), uniques.end(), [](const auto& a, const auto& b) {
            return a.second - a.first > b.second - b.first;
        });
        // deja finds an offset by a string's bytes, for sharing; offset finds it by the string's
        // place in the text, for moving the pointers.
        std::map<std::string, std::int64_t> deja;
        std::map<std::pair<std::size_t, std::size_t>, std::int64_t> offset;
        // Strings are written as they are placed, so a later one without room needs these copies
        // to undo the earlier ones.
        const std::vector<bool> libre_avant = libre;
        const std::string rom_avant = rom;
        for (const auto& b : uniques) {
            const std::string octets = texte.substr(b.first, b.second - b.first);
            // Without sharing, deja is still filled but not consulted, and identical strings each
            // take their own room.
            if (partager && deja.count(octets)) {
                offset[b] = deja[octets];
                continue;
            }
            const std::int64_t o = prendre(std::int64_t(octets.size()), alignement);
            if (o < 0) {
                libre = libre_avant;
                rom = rom_avant;
                return false;
            }
            rom.replace(std::size_t(o), octets.size(), octets);
            offset[b] = deja[octets] = o;
        }
        // Reached only when every string has its place, so a refusal writes no filler. The flags
        // stay true: filled bytes remain free for the next placement.
        if (remplissage >= 0)
            for (const auto& [d, f] : aires)
                for (std::int64_t k = d; k < f; ++k)
                    if (libre[std::size_t(k)]) rom[std::size_t(k)] = char(remplissage);
        // The values change only here, since the steps above read them as offsets into the text. A
        // pointer keeps its distance from the start of its string: value 2 in a string from 0 that
        // goes to 8 becomes 8 + 2 = 10.
        for (std::size_t i = 0; i < valeurs.size(); ++i)
            valeurs[i] = std::uint32_t(offset[blocs[i]] + (valeurs[i] - blocs[i].first));
        return true;
    }
};

TEST(EspaceLibre, MatchesLiteralModelOnRandomTexts)
{
    // The fixed seed gives the same 300 texts at each run, so a failing essai can be replayed.
    std::mt19937 rng(22);
    for (int essai = 0; essai < 300; ++essai) {
        SCOPED_TRACE(essai);
        const bool avec_code = rng() % 2;
        // The strings are made of letters a to f, so these bytes occur only where the loop below
        // appends a code.
        const std::string code = rng() % 3 ? std::string("\xFF") : std::string("\xFE\xFF");
        const std::int64_t alignement = 1 + rng() % 4;
        const int remplissage = rng() % 2 ? int(rng() % 256) : -1;
        const bool partager = rng() % 4 != 0;

        // Strings from a small alphabet, so that some repeat; pointers at
        // their starts and, now and then, inside them. One time in three,
        // long strings of one size that differ only in bytes 8 to 11, which
        // their first, middle and last eight bytes leave out: strings that
        // a hash of those words cannot tell apart.
        const bool longues = essai % 3 == 0;
        std::vector<std::string> mots;
        if (longues) {
            // Lengths from 34 to 42, one for all the strings of a try. The frame uses a to c and
            // the changed byte d to f, so each string differs from the frame, and two of them may
            // still be equal.
            std::string cadre(34 + rng() % 9, 'a');
            for (char& c : cadre) c = char('a' + rng() % 3);
            for (int i = 0; i < 8; ++i) {
                std::string m = cadre;
                m[8 + rng() % 4] = char('d' + rng() % 3);
                mots.push_back(m);
            }
        } else {
            for (int i = 0; i < 8; ++i) mots.push_back(std::string(1 + rng() % 6, char('a' + rng() % 3)));
        }
        std::string texte;
        std::vector<std::uint32_t> valeurs;
        const int nombre = 1 + int(rng() % 30);
        for (int i = 0; i < nombre; ++i) {
            valeurs.push_back(std::uint32_t(texte.size()));
            const std::string& m = mots[rng() % mots.size()];
            // Adds 1 to size - 1, which lands strictly inside the string. A one-byte string has no
            // inside, and would make the modulo divide by zero.
            if (m.size() > 1 && rng() % 5 == 0) valeurs.push_back(std::uint32_t(texte.size() + 1 + rng() % (m.size() - 1)));
            texte += m;
            if (avec_code && rng() % 8) texte += code;  // now and then a string without its end code
        }
        // The pointers' order then says nothing about the order of the strings in the text.
        std::shuffle(valeurs.begin(), valeurs.end(), rng);

        const std::size_t taille_rom = longues ? 1024 + rng() % 1024 : 64 + rng() % 256;
        std::string rom(taille_rom, '.');
        for (char& c : rom) c = char('A' + rng() % 26);
        Espace_libre e;
        Modele m{rom, std::vector<bool>(taille_rom, false), {}};
        const int nombre_aires = int(rng() % 6);
        for (int i = 0; i < nombre_aires; ++i) {
            // Areas may overlap, touch or be empty, but are cut at the ROM's end, since an area
            // past it would make placer throw.
            const std::int64_t d = rng() % taille_rom,
                               f = std::min<std::int64_t>(taille_rom, d + rng() % (longues ? 700 : 80));
            e.ajouter(d, f);
            for (std::int64_t k = d; k < f; ++k) m.libre[std::size_t(k)] = true;
        }
        // The merged areas come from the class itself, so this comparison does not test merging;
        // AreasMergeWhenTheyOverlapOnly does.
        for (const auto& z : e.zones()) m.aires.push_back({z.debut, z.fin});

        // Two placements into the same space: the second one finds what the first left.
        for (int tour = 0; tour < 2; ++tour) {
            // Must come before the model's placement, which changes m.rom into the expected
            // result.
            Rom fichier(m.rom);
            Table_pointeurs t = table_de(valeurs);
            std::vector<std::uint32_t> attendus = valeurs;
            Espace_libre::Options o = opt(alignement, remplissage, partager);
            // Built from raw bytes, because Espace_libre::code_fin expects hexadecimal digits.
            if (avec_code) o.code_fin = Octets(reinterpret_cast<const std::uint8_t*>(code.data()), code.size());
            Output_buffer messages;
            // When the model has no room it restores its ROM and flags and leaves attendus alone,
            // so the checks below also prove that a refusal changed nothing.
            const bool place = m.placer(texte, attendus, avec_code ? code : "", alignement, remplissage, partager);
            ASSERT_EQ(e.placer(tampon(texte), t, fichier.f, o, messages), place);
            EXPECT_EQ(fichier.octets(), m.rom);
            EXPECT_EQ(valeurs_de(t), attendus);
            std::int64_t libres = 0;
            for (const auto& [d, f] : m.aires)
                for (std::int64_t k = d; k < f; ++k) libres += m.libre[std::size_t(k)];
            EXPECT_EQ(e.libre(), libres);
            // A second round would repeat the same text on the same space and be refused again.
            if (!place) break;

            // Every string read back through its new pointer, from the ROM.
            const std::string ecrit = fichier.octets();
            // Does not rely on the model's offsets: each string's end is found again in the
            // original text, and its bytes are compared with the ROM at the new value. Pointers
            // into the middle of a joined string are covered too.
            for (std::size_t i = 0; i < valeurs.size(); ++i) {
                std::size_t bout = texte.size();
                if (avec_code) {
                    const std::size_t c = texte.find(code, valeurs[i]);
                    if (c != std::string::npos) bout = c + code.size();
                } else {
                    for (std::uint32_t w : valeurs)
                        if (w > valeurs[i] && w < bout) bout = w;
                }
                const std::string attendu = texte.substr(valeurs[i], bout - valeurs[i]);
                EXPECT_EQ(ecrit.substr(t.pointeur(i).valeur, attendu.size()), attendu) << i;
            }
        }
    }
}

}  // namespace
