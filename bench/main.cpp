// Figures of the ROM data sending stage on the in-process virtual printer with no transfer
// latency: its throughput against a plain loop of the same 4096-byte writes through the link,
// and the peak resident memory while it sends a 256 MiB image.
//   update-bench [--json FILE] [--only memory|stage|loop] [--runs N]
// --only runs one part alone (for a profiler); --json also writes the figures to FILE.
#include "BenchDataFolder.h"
#include "BenchFigures.h"
#include "BenchPrinter.h"
#include "LinkLoop.h"
#include "StageRun.h"
#include "app/Localization.h"
#include "link/Clock.h"
#include "sim/VirtualUsbBackend.h"

#include <QApplication>
#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20U;
constexpr std::uint64_t kThroughputBytes = 64 * kMiB;
constexpr std::uint64_t kMemoryBytes = 256 * kMiB;

struct BenchOptions {
    QString jsonFile;
    QString only; // empty: every part
    int runs = 3;
};

std::optional<BenchOptions> parseOptions(const QApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Figures of the ROM data sending stage."));
    parser.addHelpOption();
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Also writes the figures to <file>."),
                                  QStringLiteral("file"));
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Runs one part alone: memory, stage or loop."),
                                  QStringLiteral("part"));
    const QCommandLineOption runs(QStringLiteral("runs"),
                                  QStringLiteral("Runs of each throughput figure; the best counts."),
                                  QStringLiteral("count"), QStringLiteral("3"));
    parser.addOptions({json, only, runs});
    parser.process(application);
    BenchOptions options;
    options.jsonFile = parser.value(json);
    options.only = parser.value(only);
    bool isNumber = false;
    options.runs = parser.value(runs).toInt(&isNumber);
    const QStringList parts{QStringLiteral("memory"), QStringLiteral("stage"), QStringLiteral("loop")};
    if (!isNumber || options.runs < 1 || (!options.only.isEmpty() && !parts.contains(options.only))) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return std::nullopt;
    }
    return options;
}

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

// The sending stage on the in-process virtual printer, in its update mode, taking romBytes as
// fast as they come.
std::optional<tov::StageTime> runSendingStageInProcess(const std::filesystem::path& dataFolder,
                                                       std::uint64_t romBytes) {
    const tov::RealClock clock;
    tov::VirtualUsbBus bus(clock);
    tov::attachFlushModePrinter(bus, romBytes);
    tov::VirtualUsbBackend usb(bus);
    return tov::runSendingStage(usb, clock, dataFolder);
}

// The best throughput of several runs in MiB/s; none as soon as one fails.
class BestRate {
public:
    void add(std::optional<double> seconds, double bytes) {
        failed_ = failed_ || !seconds || *seconds <= 0.0;
        if (!failed_) {
            best_ = std::max(best_.value_or(0.0), bytes / static_cast<double>(kMiB) / *seconds);
        }
    }
    void add(const std::optional<tov::StageTime>& time, double bytes) {
        add(time ? std::optional(time->seconds) : std::nullopt, time ? bytes * time->share : 0.0);
    }
    [[nodiscard]] std::optional<double> rate() const { return failed_ ? std::nullopt : best_; }

private:
    std::optional<double> best_;
    bool failed_ = false;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const std::optional<BenchOptions> options = parseOptions(application);
    if (!options) {
        return 2;
    }
    const auto runs = [&](const char* part) { return options->only.isEmpty() || options->only == part; };
    const tov::StringTables tables(QLocale(QLocale::English, QLocale::UnitedStates));
    tov::BenchFigures figures;
    bool failed = false;

    if (runs("memory")) {
        // First, so that nothing before it has raised the peak.
        const tov::BenchDataFolder data(kMemoryBytes);
        if (!data.written()) {
            return 1;
        }
        tov::BenchFigures::Memory& memory = figures.memory.emplace();
        memory.before = peakResidentMiB();
        memory.sent = runSendingStageInProcess(data.folder(), kMemoryBytes).has_value();
        memory.after = peakResidentMiB();
        failed = !memory.sent;
    }

    if (runs("stage") || runs("loop")) {
        const tov::BenchDataFolder data(kThroughputBytes);
        if (!data.written()) {
            return 1;
        }
        figures.throughputBytes = kThroughputBytes;
        figures.runs = options->runs;
        const auto bytes = static_cast<double>(kThroughputBytes);
        BestRate stage;
        BestRate fromFile;
        BestRate oneBuffer;
        // Taken in turns, so that a change of the machine's load meets each figure alike.
        for (int run = 0; run < options->runs; ++run) {
            if (runs("stage")) {
                stage.add(runSendingStageInProcess(data.folder(), kThroughputBytes), bytes);
            }
            if (runs("loop")) {
                fromFile.add(tov::runLinkLoop(kThroughputBytes, data.file()), bytes);
                oneBuffer.add(tov::runLinkLoop(kThroughputBytes, std::nullopt), bytes);
            }
        }
        figures.stage = stage.rate();
        figures.loopFromFile = fromFile.rate();
        figures.loopOneBuffer = oneBuffer.rate();
        failed = failed || (runs("stage") && !figures.stage) ||
                 (runs("loop") && (!figures.loopFromFile || !figures.loopOneBuffer));
    }

    tov::printFigures(figures);
    if (!options->jsonFile.isEmpty() && !tov::writeFiguresJson(figures, options->jsonFile.toStdString())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(options->jsonFile));
        return 1;
    }
    return failed ? 1 : 0;
}
