/*
 * Inserts values through an Output& into two sinks and compares the bytes that come out, one sink
 * held in memory, the other a file read back once closed. Lengths are given explicitly because the
 * expected strings contain zero bytes. A path that cannot be opened must throw from the
 * constructor.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/output.hpp"
#include "tests/support.hpp"

TEST(Output, BufferSinkInsertions)
{
    Output_buffer o;
    Output& s = o;
    s << std::int32_t(-42) << 'x' << "abc" << std::string("d\0e", 3) << error("!");
    EXPECT_EQ(texte_de(o), std::string("-42xabcd\0e!", 11));

    // The count is taken before copying: inserting its own buffer doubles it.
    s << static_cast<const Buffer&>(o);
    EXPECT_EQ(texte_de(o), std::string("-42xabcd\0e!-42xabcd\0e!", 22));
}

TEST(Output, FileSinkStopsStringsAtZeroAndIgnoresAClosedFile)
{
    const std::string chemin = chemin_test("sink");
    {
        Output_fichier o(chemin.c_str(), "wb");
        Output& s = o;
        Buffer b;
        b.push(std::string("B\0B", 3));
        s << std::int32_t(7) << 'c' << "t" << std::string("s\0z", 3) << b;
        o.close();  // as through a view
        s << "lost" << std::int32_t(1) << 'x' << std::string("y") << b;
    }
    // The string stops at its zero, the Buffer keeps its own: 7, c, t, s, then three bytes.
    EXPECT_EQ(lire(chemin), std::string("7ctsB\0B", 7));
}

TEST(Output, FileSinkConstructionThrowsOpenError)
{
    const std::string chemin = chemin_test("no_such_dir/x");
    EXPECT_EQ(texte_exception<fopen_error>([&] { Output_fichier o(chemin.c_str(), "w"); }),
              "fopen_error : Impossible d'ouvrir le fichier \"" + chemin + "\"");
}
