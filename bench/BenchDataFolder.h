#pragma once

#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>

namespace tov {

inline constexpr std::uint16_t kBenchProductID = 0x1101;

// A folder "Data" in a temporary folder, holding one ROM data file of the given size for the
// bench printer (kBenchProductID, any model), removed with the object.
class BenchDataFolder {
public:
    explicit BenchDataFolder(std::uint64_t romBytes);

    // False, with the reason on standard error, when the file could not be written.
    [[nodiscard]] bool written() const { return written_; }
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    QTemporaryDir temporary_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    bool written_ = false;
};

} // namespace tov
