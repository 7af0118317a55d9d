// usb-stage-bench MIB: the throughput of the wizard's sending stage on the real USB stack, as
// the program runs it (libusb, real time, no watcher of its events): writes MIB MiB of ROM data
// for product ID 0x1101 and sends them to the printer that takes them, which is to be in its
// update mode already. Prints "usb-stage: BYTES bytes in SECONDS s, RATE MB/s" for all blocks
// but the first; exits 1 when the sending failed.
#include "BenchDataFolder.h"
#include "StageRun.h"
#include "app/Localization.h"
#include "link/Clock.h"
#include "link/libusb/LibusbBackend.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    char* end = nullptr;
    const unsigned long mebibytes = argc == 2 ? std::strtoul(argv[1], &end, 10) : 0;
    if (mebibytes == 0 || *end != '\0') {
        std::fprintf(stderr, "usage: usb-stage-bench MIB\n");
        return 2;
    }
    const tov::StringTables tables(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::uint64_t romBytes = std::uint64_t{mebibytes} << 20U;
    const tov::BenchDataFolder data(romBytes);
    if (!data.written()) {
        return 1;
    }
    tov::LibusbBackend usb;
    const tov::RealClock clock;
    const std::optional<tov::StageTime> time = tov::runSendingStage(usb, clock, data.folder());
    if (!time || time->seconds <= 0.0) {
        std::printf("usb-stage: failed\n");
        return 1;
    }
    const double bytes = static_cast<double>(romBytes) * time->share;
    std::printf("usb-stage: %.0f bytes in %.3f s, %.2f MB/s\n", bytes, time->seconds, bytes / time->seconds / 1e6);
    return 0;
}
