/*
 * Checks how command-line words become a settings object, without opening any of the named files.
 * Each group of cases hands lire_arguments a list of words, a fresh Reglages and a message string,
 * then looks at the returned flag together with the fields or the exact message. Tile sizes are
 * read through largeur_tuile and hauteur_tuile, since they depend on the format when no size is
 * given. Number parsing is tested on its own first, because the numeric options accept the same
 * notations.
 */
#include "tools/tessil/options.hpp"

#include <gtest/gtest.h>

using namespace tessil;

TEST(TessilOptions, Numbers)
{
    // The prefix picks the base, so 010 is octal 8. Reading stops at the first character that does
    // not fit (12abc gives 12), text with no digits gives 0, and a value too large stops at
    // INT64_MAX instead of wrapping.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"16", 16}, {"0x10", 16}, {"0X1f", 31}, {"010", 8}, {"0", 0}, {"abc", 0},
        {"12abc", 12}, {"", 0}, {"-3", -3}, {"99999999999999999999", INT64_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(lire_nombre(c.first), c.second) << c.first;
}

TEST(TessilOptions, Reglages)
{
    Reglages s;
    std::string message;
    // Names and options may be mixed: the first bare word is the rom, the second the bitmap. Of -i
    // and -e the later one wins, a column count of 0 gives 16, and a colour keeps its low 24 bits,
    // so -1 becomes 0xFFFFFF.
    ASSERT_TRUE(lire_arguments({"rom", "-c", "0", "-f", "0x123456", "-b", "-1", "-i", "-e",
                                 "-o", "0x20", "bmp", "-t", "0x10", "-n"},
                                s, message))
        << message;
    EXPECT_EQ(s.rom, "rom");
    EXPECT_EQ(s.bitmap, "bmp");
    EXPECT_EQ(s.count, 16);
    EXPECT_EQ(s.offset, 32);
    EXPECT_EQ(s.columns, 16);
    EXPECT_EQ(s.fg, 0x123456u);
    EXPECT_EQ(s.bg, 0xFFFFFFu);
    EXPECT_FALSE(s.inserer);
    EXPECT_TRUE(s.create);

    Reglages d;
    ASSERT_TRUE(lire_arguments({"-e", "-i", "-t", "3", "a", "b", "-c", "5"}, d, message));
    EXPECT_TRUE(d.inserer);
    EXPECT_EQ(d.columns, 5);
    EXPECT_EQ(d.offset, 0);
    EXPECT_EQ(d.fg, 0xFFFFFFu);
    EXPECT_EQ(d.bg, 0u);
    EXPECT_FALSE(d.create);
    EXPECT_FALSE(d.colours);

    // Either colour given alone says that insertion reads pixels by colour.
    for (const char* o : {"-f", "-b"}) {
        // The value 0 is already the default background, so for -b the flag must come from the
        // option being present, not from a changed colour.
        Reglages c;
        ASSERT_TRUE(lire_arguments({"-i", "-t", "1", "a", "b", o, "0"}, c, message));
        EXPECT_TRUE(c.colours) << o;
    }
}

TEST(TessilOptions, TileSettings)
{
    Reglages s;
    std::string message;
    ASSERT_TRUE(lire_arguments({"-t", "1", "a", "b"}, s, message));
    EXPECT_STREQ(s.format->name, "1bpp");
    EXPECT_EQ(largeur_tuile(s), 12);
    EXPECT_EQ(hauteur_tuile(s), 12);
    EXPECT_FALSE(s.colours);

    Reglages n;
    // The height given replaces that of the format, while the width, not given, follows snes4 and
    // is 8 rather than the 12 of 1bpp.
    ASSERT_TRUE(lire_arguments({"-m", "1bpp", "-t", "1", "-m", "snes4", "-H", "0x10", "a", "b"}, n, message));
    EXPECT_STREQ(n.format->name, "snes4");  // the last one wins
    EXPECT_EQ(largeur_tuile(n), 8);
    EXPECT_EQ(hauteur_tuile(n), 16);

    // A palette says that insertion reads pixels by colour.
    Reglages p;
    ASSERT_TRUE(lire_arguments({"-P", "0x10,,3", "-t", "1", "a", "b", "-W", "0"}, p, message));
    EXPECT_TRUE(p.colours);
    EXPECT_EQ(p.given, (std::vector<std::uint32_t>{0x10, 0, 3}));
    EXPECT_EQ(p.given_set, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(largeur_tuile(p), 0);  // refused when the run starts

    std::string many = "0";
    // One entry to start with and 256 more make 257, one past the longest list accepted.
    for (int i = 0; i < 256; ++i) many += ",0";
    Reglages m;
    EXPECT_FALSE(lire_arguments({"-t", "1", "a", "b", "-P", many}, m, message));
    EXPECT_EQ(message, "invalid value for option -P: " + many + "\n");
}

// A request for help ends the reading: whatever follows or is missing, the
// usage is all there is to print. Faults found before it still count.
TEST(TessilOptions, Help)
{
    using Args = std::vector<std::string>;
    for (const Args& args : {Args{"-h"}, Args{"--help"}, Args{"-t", "1", "--help", "-x"},
                             Args{"a", "b", "c", "-h"}}) {
        Reglages s;
        std::string message;
        const bool ok = lire_arguments(args, s, message);
        // Here the third name is refused before -h is reached, so the fault stands.
        if (args[0] == "a") {
            EXPECT_FALSE(ok);
            EXPECT_EQ(message, "invalid option: c\n");
            continue;
        }
        EXPECT_TRUE(ok) << args[0];
        EXPECT_TRUE(s.help) << args[0];
        EXPECT_EQ(message, "");
    }
    Reglages s;
    std::string message;
    // The value of an option is not an option.
    EXPECT_FALSE(lire_arguments({"-t", "-h", "a", "b"}, s, message));
    EXPECT_FALSE(s.help);
}

TEST(TessilOptions, Faults)
{
    using Args = std::vector<std::string>;
    // Missing names and count are gathered into one message, but a fault met while reading is
    // reported alone: -x with no bitmap or count names only -x. A count of 0, as from "zero", is
    // reported as missing, a negative one as invalid.
    const std::pair<Args, const char*> cases[] = {
        {{}, "missing rom filename\nmissing bitmap filename\nmissing number of tiles to extract/insert\n"},
        {{"-t", "4", "rom"}, "missing bitmap filename\n"},
        {{"rom", "bmp"}, "missing number of tiles to extract/insert\n"},
        {{"rom", "bmp", "-t", "zero"}, "missing number of tiles to extract/insert\n"},
        {{"-x", "rom"}, "invalid option: -x\n"},
        {{"-T", "4", "rom", "bmp"}, "invalid option: -T\n"},
        {{"-", "rom", "bmp"}, "invalid option: -\n"},
        {{"rom", "bmp", "third", "-t", "1"}, "invalid option: third\n"},
        {{"rom", "bmp", "-t"}, "missing value for option -t\n"},
        {{"-t", "1", "rom", "bmp", "-c"}, "missing value for option -c\n"},
        {{"-t", "-5", "rom", "bmp"}, "invalid value for option -t: -5\n"},
        {{"-t", "1", "-o", "-1", "rom", "bmp"}, "invalid value for option -o: -1\n"},
        {{"-t", "1", "-c", "-16", "rom", "bmp"}, "invalid value for option -c: -16\n"},
        {{"-t", "1", "-m", "snes", "rom", "bmp"}, "unknown tile format: snes\n"},
        {{"-t", "1", "-m", "", "rom", "bmp"}, "unknown tile format: \n"},
        {{"-t", "1", "rom", "bmp", "-m"}, "missing value for option -m\n"},
        {{"-t", "1", "-W", "-8", "rom", "bmp"}, "invalid value for option -W: -8\n"},
        {{"-t", "1", "-H", "-1", "rom", "bmp"}, "invalid value for option -H: -1\n"},
        {{"-t", "1", "rom", "bmp", "-P"}, "missing value for option -P\n"},
    };
    for (const auto& c : cases) {
        Reglages s;
        std::string message;
        EXPECT_FALSE(lire_arguments(c.first, s, message));
        EXPECT_EQ(message, c.second);
    }
}
