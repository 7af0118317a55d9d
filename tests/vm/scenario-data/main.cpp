// vm-scenario-data: writes the ROM data files of a scenario's data section into a folder, for
// the command line's entries, which read their firmware from a data folder as the program does.
//   vm-scenario-data SCENARIO FOLDER
#include "sim/scenario/ScenarioLoader.h"
#include "sim/scenario/ScenarioReader.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vm-scenario-data SCENARIO FOLDER\n";
        return 2;
    }
    const tov::ScenarioReadResult read = tov::readScenarioFile(argv[1]);
    if (!read.plan) {
        std::cerr << "vm-scenario-data: " << argv[1] << ": " << read.error.text() << '\n';
        return 1;
    }
    std::string error;
    if (!tov::makeScenarioDataFolder(*read.plan, argv[2], error)) {
        std::cerr << "vm-scenario-data: " << error << '\n';
        return 1;
    }
    return 0;
}
