#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tov {

// What one run of update-bench measured; a part that did not run stays empty.
struct BenchFigures {
    struct Memory {
        double before = 0.0; // MiB, peak resident size before the stage ran
        double after = 0.0;  // MiB, the same after it sent the image
        bool sent = false;
    };
    std::optional<Memory> memory;

    std::uint64_t throughputBytes = 0;
    int runs = 0;
    // MiB/s, the best of the runs.
    std::optional<double> stage;
    std::optional<double> loopFromFile;
    std::optional<double> loopOneBuffer;
};

// The figures as a table, with the throughput ratios, on standard output.
void printFigures(const BenchFigures& figures);
// The same figures as a JSON object; false when the file can't be written.
[[nodiscard]] bool writeFiguresJson(const BenchFigures& figures, const std::string& path);

} // namespace tov
