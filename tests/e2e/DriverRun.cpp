/*
 * Starts the built wizard-driver through runProcess and checks its transcript for expected lines
 * in order.
 */
#include "DriverRun.h"

#include <gtest/gtest.h>
#include <sstream>

namespace tov::testing {

ProcessRun runDriver(const std::vector<std::string>& arguments, const std::filesystem::path& scratch) {
    return runProcess(WIZARD_DRIVER_PATH, arguments, scratch);
}

void expectLinesInOrder(const std::string& transcript, const std::vector<std::string>& lines) {
    std::istringstream in(transcript);
    std::string line;
    std::size_t next = 0;
    // One forward pass: each transcript line is compared only with the next expected line and must
    // equal it whole; an empty list always passes.
    while (next < lines.size() && std::getline(in, line)) {
        if (line == lines[next]) {
            ++next;
        }
    }
    if (next < lines.size()) {
        ADD_FAILURE() << "not found in order: \"" << lines[next] << "\"\n--- transcript:\n" << transcript;
    }
}

} // namespace tov::testing
