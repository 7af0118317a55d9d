#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tov::testing {

// What a finished program printed and its exit status.
struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with the arguments and waits for it; its output is collected through files
// in the scratch folder.
[[nodiscard]] ProcessRun runProcess(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::filesystem::path& scratch);

} // namespace tov::testing
