#pragma once

#include "update/UpdateRecord.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tov {

// What a reading of the history found.
struct HistoryReading {
    // Oldest first.
    std::vector<UpdateRecord> records;
    // Whole lines that hold no record (damaged), passed over.
    std::size_t skippedLines = 0;
    // The file ends in a line cut short, as a crash or power loss in the middle of an append
    // leaves it; passed over.
    bool tornLastLine = false;
    // Why the file could not be read; empty when it could. A missing file is an empty history.
    std::string error;
};

// The history of update attempts: a file of one JSON record a line, only ever appended to. Each
// line goes out in one write to the end of the file and is on disk before the append returns, so
// a crash leaves at worst the last line cut short, which readers pass over; the next append
// starts on a line of its own. Any thread; the caller keeps appends of one file in one thread.
class UpdateHistory {
public:
    explicit UpdateHistory(std::filesystem::path file) : file_(std::move(file)) {}

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

    // Appends the record, making the file and its folders when they are missing; the reason
    // when it could not.
    [[nodiscard]] std::optional<std::string> append(const UpdateRecord& record) const;
    [[nodiscard]] HistoryReading read() const;

private:
    std::filesystem::path file_;
};

} // namespace tov
