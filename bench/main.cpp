// Figures of the ROM data sending stage on the in-process virtual printer with no transfer
// latency: its throughput against a plain loop of the same 4096-byte writes through the link,
// and the peak resident memory while it sends a 256 MiB image.
#include "BenchPrinter.h"
#include "LinkLoop.h"
#include "StageRun.h"
#include "app/Localization.h"
#include "rom/RomDataSource.h"
#include "rom/RomFileWriter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20U;
constexpr std::uint64_t kThroughputBytes = 64 * kMiB;
constexpr std::uint64_t kMemoryBytes = 256 * kMiB;
constexpr int kRuns = 3;

// The process's peak resident memory in MiB, from /proc/self/status; -1 when it can't be read.
double peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0; // in kB
        }
    }
    return -1.0;
}

bool writeRomFile(const std::filesystem::path& path, std::uint64_t romBytes) {
    tov::RomHeader header;
    header.printerNames = {"Bench Inkjet"};
    header.version = "1.20";
    header.flushTime = 30;
    header.productID = tov::kBenchProductID;
    tov::SeededRomData data(romBytes, 1);
    const tov::RomWriteResult result = tov::writeRomFile(path.string(), header, data);
    if (!result.written) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), result.reason.c_str());
    }
    return result.written;
}

template <class Run> std::optional<double> bestOf(Run run) {
    std::optional<double> best;
    for (int i = 0; i < kRuns; ++i) {
        const std::optional<double> seconds = run();
        if (!seconds) {
            return std::nullopt;
        }
        best = best ? std::min(*best, *seconds) : *seconds;
    }
    return best;
}

void printRow(const char* what, std::uint64_t bytes, std::optional<double> seconds) {
    if (!seconds) {
        std::printf("  %-44s failed\n", what);
        return;
    }
    const double mib = static_cast<double>(bytes) / static_cast<double>(kMiB);
    std::printf("  %-44s %6.0f MiB %8.3f s %9.1f MiB/s\n", what, mib, *seconds, mib / *seconds);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const tov::StringTables tables(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir memoryFolder;
    QTemporaryDir throughputFolder;
    const std::filesystem::path memoryData =
        std::filesystem::path(memoryFolder.path().toStdString()) / "Data";
    const std::filesystem::path throughputData =
        std::filesystem::path(throughputFolder.path().toStdString()) / "Data";
    std::filesystem::create_directories(memoryData);
    std::filesystem::create_directories(throughputData);
    const std::filesystem::path throughputFile = throughputData / "bench.dat";
    if (!writeRomFile(memoryData / "bench.dat", kMemoryBytes) ||
        !writeRomFile(throughputFile, kThroughputBytes)) {
        return 1;
    }

    std::printf("Peak resident memory (VmHWM) of this process\n");
    const double before = peakResidentMiB();
    const std::optional<double> memoryRun = tov::runSendingStage(memoryData, kMemoryBytes);
    const double after = peakResidentMiB();
    std::printf("  before sending                               %8.1f MiB\n", before);
    std::printf("  after sending a 256 MiB image by the stage   %8.1f MiB%s\n", after,
                memoryRun ? "" : " (the sending failed)");

    std::printf("Sending 64 MiB to the in-process virtual printer, no transfer latency (best of %d)\n",
                kRuns);
    const auto stage = bestOf([&] { return tov::runSendingStage(throughputData, kThroughputBytes); });
    const auto fromFile = bestOf([&] { return tov::runLinkLoop(kThroughputBytes, throughputFile); });
    const auto oneBuffer = bestOf([&] { return tov::runLinkLoop(kThroughputBytes, std::nullopt); });
    printRow("sending stage (real wizard, send thread)", kThroughputBytes, stage);
    printRow("link loop, blocks read from the ROM file", kThroughputBytes, fromFile);
    printRow("link loop, one buffer", kThroughputBytes, oneBuffer);
    if (stage && fromFile) {
        std::printf("  the stage takes %.2f times as long as the loop with file reads\n", *stage / *fromFile);
    }
    return memoryRun && stage && fromFile && oneBuffer ? 0 : 1;
}
