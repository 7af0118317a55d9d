/*
 * Runs romtool on the arguments after the program name; if standard output could not be written,
 * it exits 1 whatever the command returned.
 */
#include "Romtool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = tov::romtool::runRomtool(arguments, std::cout, std::cerr);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "romtool: cannot write the output\n";
        return 1;
    }
    return status;
}
