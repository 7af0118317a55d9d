#pragma once

#include "ProcessRun.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tov::testing {

// Runs the built wizard-driver with the arguments; its output goes through files in the
// scratch folder.
[[nodiscard]] ProcessRun runDriver(const std::vector<std::string>& arguments,
                                   const std::filesystem::path& scratch);

// The lines must all be in the transcript, in this order, with any other lines between them;
// each failure names the first line that was not found after the ones before it.
void expectLinesInOrder(const std::string& transcript, const std::vector<std::string>& lines);

} // namespace tov::testing
