#pragma once

#include <filesystem>

namespace tov {

// The file of the history of updates that the window and the command line share: history.jsonl
// in the window's data folder, demo-history.jsonl for the demos, which update only virtual
// printers.
[[nodiscard]] std::filesystem::path updateHistoryFile(bool isDemo);

} // namespace tov
