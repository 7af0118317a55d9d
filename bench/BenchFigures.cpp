#include "BenchFigures.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tov {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// The peak resident size while sending that the stage must stay under.
constexpr double kMemoryLimitMiB = 32.0;

std::optional<double> rate(const BenchFigures& figures, const std::optional<double>& seconds) {
    if (!seconds || *seconds <= 0.0) {
        return std::nullopt;
    }
    return static_cast<double>(figures.throughputBytes) / kMiB / *seconds;
}

// Throughput of the first against the second: 1 is as fast.
std::optional<double> ratio(const std::optional<double>& seconds, const std::optional<double>& against) {
    if (!seconds || !against || *seconds <= 0.0) {
        return std::nullopt;
    }
    return *against / *seconds;
}

void printRow(const BenchFigures& figures, const char* what, const std::optional<double>& seconds) {
    if (const std::optional<double> mibPerSecond = rate(figures, seconds)) {
        std::printf("  %-44s %6.0f MiB %8.3f s %9.1f MiB/s\n", what,
                    static_cast<double>(figures.throughputBytes) / kMiB, *seconds, *mibPerSecond);
    } else {
        std::printf("  %-44s failed\n", what);
    }
}

void printRatio(const char* what, const std::optional<double>& value) {
    if (value) {
        std::printf("  %-44s %6.2f\n", what, *value);
    }
}

nlohmann::json orNull(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

} // namespace

void printFigures(const BenchFigures& figures) {
    if (figures.memory) {
        std::printf("Peak resident memory (VmHWM) of this process\n");
        std::printf("  %-44s %8.1f MiB\n", "before sending", figures.memory->before);
        std::printf("  %-44s %8.1f MiB%s\n", "after sending a 256 MiB image by the stage", figures.memory->after,
                    !figures.memory->sent                        ? " (the sending failed)"
                    : figures.memory->after < kMemoryLimitMiB ? " (under 32 MiB)"
                                                                 : " (NOT under 32 MiB)");
    }
    if (figures.runs == 0) {
        return;
    }
    std::printf("Sending %.0f MiB to the in-process virtual printer, no transfer latency (best of %d)\n",
                static_cast<double>(figures.throughputBytes) / kMiB, figures.runs);
    if (figures.stage) {
        printRow(figures, "sending stage (real wizard, send thread)", figures.stage);
    }
    if (figures.loopFromFile) {
        printRow(figures, "link loop, blocks read from the ROM file", figures.loopFromFile);
        printRow(figures, "link loop, one buffer", figures.loopOneBuffer);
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
    if (figures.runs > 0) {
        json["throughput"] = {
            {"bytes", figures.throughputBytes},
            {"runs", figures.runs},
            {"seconds",
             {{"sendingStage", orNull(figures.stage)},
              {"linkLoopFileReads", orNull(figures.loopFromFile)},
              {"linkLoopOneBuffer", orNull(figures.loopOneBuffer)}}},
            {"mibPerSecond",
             {{"sendingStage", orNull(rate(figures, figures.stage))},
              {"linkLoopFileReads", orNull(rate(figures, figures.loopFromFile))},
              {"linkLoopOneBuffer", orNull(rate(figures, figures.loopOneBuffer))}}},
        };
        json["ratios"] = {
            {"sendingStageToLinkLoop", orNull(ratio(figures.stage, figures.loopFromFile))},
            {"linkLoopFileReadsToOneBuffer", orNull(ratio(figures.loopFromFile, figures.loopOneBuffer))},
        };
    }
    std::ofstream file(path);
    file << json.dump(2) << '\n';
    return static_cast<bool>(file);
}

} // namespace tov
