#pragma once
// Shared by the format tests: per-process temporary names, and a base of the
// three entries every usable formatter's table needs.
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/tables/sortie_test.hpp"
#include "tests/text/fichiers.hpp"

// Names of this process only: other builds may run the suite at the same time.
inline std::string temp(const std::string& nom)
{
    return ::testing::TempDir() + "tavrel_format_" + std::to_string(::getpid()) + "_" + nom;
}

// The space 4 wide, a line feed as the line break, [NEW] as the default new box.
inline const std::string base_table = " =4\n\\n=LINEBREAK\n[NEW]\\n=NEW_DEFAUT\n";
