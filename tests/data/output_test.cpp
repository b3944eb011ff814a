#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "data/output.hpp"

namespace {

std::string octets(const Buffer& b) { return std::string(b.bytes().begin(), b.bytes().end()); }

}  // namespace

TEST(Output, BufferSinkInsertions)
{
    Output_buffer o;
    Output& s = o;
    s << std::int32_t(-42) << 'x' << "abc" << std::string("d\0e", 3) << error("!");
    EXPECT_EQ(octets(o), std::string("-42xabcd\0e!", 11));

    // The count is taken before copying: inserting its own buffer doubles it.
    s << static_cast<const Buffer&>(o);
    EXPECT_EQ(octets(o), std::string("-42xabcd\0e!-42xabcd\0e!", 22));
}

TEST(Output, FileSinkStopsStringsAtZeroAndIgnoresAClosedFile)
{
    const std::string chemin = testing::TempDir() + "tavrel_" + std::to_string(::getpid()) + "_sink";
    {
        Output_fichier o(chemin.c_str(), "wb");
        Output& s = o;
        Buffer b;
        b.push(std::string("B\0B", 3));
        s << std::int32_t(7) << 'c' << "t" << std::string("s\0z", 3) << b;
        o.close();  // as through a view
        s << "lost" << std::int32_t(1) << 'x' << std::string("y") << b;
    }
    std::ifstream in(chemin, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("7ctsB\0B", 7));
}

TEST(Output, FileSinkConstructionThrowsOpenError)
{
    const std::string chemin = testing::TempDir() + "no_such_dir/x";
    try {
        Output_fichier o(chemin.c_str(), "w");
        FAIL() << "no exception";
    } catch (const fopen_error& e) {
        EXPECT_EQ(std::string(e.message()), "fopen_error : Impossible d'ouvrir le fichier \"" + chemin + "\"");
    }
}
