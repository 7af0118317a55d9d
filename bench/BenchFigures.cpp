/*
 * Reports bench figures two ways: as a table on standard output and as a JSON file. Ratios are
 * derived from the best throughputs only when both sides are present. The memory part and the
 * throughput part each appear only when their fields were filled, and a failed throughput shows as
 * "failed" or JSON null.
 */
#include "BenchFigures.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tov {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// The peak resident size while sending that the stage must stay under.
constexpr double kMemoryLimitMiB = 32.0;

// Throughput of the first against the second: 1 is as fast.
std::optional<double> ratio(const std::optional<double>& rate, const std::optional<double>& against) {
    // Missing values or a non-positive divisor give no ratio. For example, a stage at 90 MiB/s
    // against a loop at 100 MiB/s gives 0.9.
    if (!rate || !against || *against <= 0.0) {
        return std::nullopt;
    }
    return *rate / *against;
}

void printRow(const char* what, const std::optional<double>& rate) {
    if (rate) {
        std::printf("  %-44s %9.1f MiB/s\n", what, *rate);
    } else {
        std::printf("  %-44s failed\n", what);
    }
}

// An empty ratio prints no row at all, unlike printRow, which prints "failed".
void printRatio(const char* what, const std::optional<double>& value) {
    if (value) {
        std::printf("  %-44s %9.2f\n", what, *value);
    }
}

nlohmann::json orNull(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

} // namespace

void printFigures(const BenchFigures& figures) {
    if (figures.memory) {
        std::printf("Peak resident memory (VmHWM) of this process\n");
        std::printf("  %-44s %9.1f MiB\n", "before sending", figures.memory->before);
        // The suffix is chosen in order: a failed send wins, then the 32 MiB limit decides. For
        // example, 31.5 MiB reads "(under 32 MiB)".
        std::printf("  %-44s %9.1f MiB%s\n", "after sending a 256 MiB image by the stage", figures.memory->after,
                    !figures.memory->sent                     ? " (the sending failed)"
                    : figures.memory->after < kMemoryLimitMiB ? " (under 32 MiB)"
                                                              : " (NOT under 32 MiB)");
    }
    // runs of zero means the throughput part did not run, so only the memory section is printed.
    if (figures.runs == 0) {
        return;
    }
    std::printf("Sending %.0f MiB to the in-process virtual printer, no transfer latency (best of %d)\n",
                static_cast<double>(figures.throughputBytes) / kMiB, figures.runs);
    if (figures.stage) {
        printRow("sending stage (real wizard, send thread)", figures.stage);
    }
    // The one-buffer row is printed only alongside the file-read row.
    if (figures.loopFromFile) {
        printRow("link loop, blocks read from the ROM file", figures.loopFromFile);
        printRow("link loop, one buffer", figures.loopOneBuffer);
    }
    printRatio("sending stage / link loop with file reads", ratio(figures.stage, figures.loopFromFile));
    printRatio("link loop with file reads / one buffer", ratio(figures.loopFromFile, figures.loopOneBuffer));
}

bool writeFiguresJson(const BenchFigures& figures, const std::string& path) {
    nlohmann::json json = nlohmann::json::object();
    if (figures.memory) {
        json["peakResidentMiB"] = {{"beforeSending", figures.memory->before},
                                   {"afterSending256MiB", figures.memory->after},
                                   {"sent", figures.memory->sent}};
    }
    // Throughput and ratios are written only when runs is positive, matching printFigures; empty
    // values become null.
    if (figures.runs > 0) {
        json["throughput"] = {
            {"bytes", figures.throughputBytes},
            {"runs", figures.runs},
            {"mibPerSecond",
             {{"sendingStage", orNull(figures.stage)},
              {"linkLoopFileReads", orNull(figures.loopFromFile)},
              {"linkLoopOneBuffer", orNull(figures.loopOneBuffer)}}},
        };
        json["ratios"] = {
            {"sendingStageToLinkLoop", orNull(ratio(figures.stage, figures.loopFromFile))},
            {"linkLoopFileReadsToOneBuffer", orNull(ratio(figures.loopFromFile, figures.loopOneBuffer))},
        };
    }
    std::ofstream file(path);
    file << json.dump(2) << '\n';
    // The stream's state after the dump is the result.
    return static_cast<bool>(file);
}

} // namespace tov
