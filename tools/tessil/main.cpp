/*
 * Hands the arguments after the program name on and returns the result.
 */
#include "tools/tessil/tessil.hpp"

#include <cstdio>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return tessil::executer(args, stdout);
}
