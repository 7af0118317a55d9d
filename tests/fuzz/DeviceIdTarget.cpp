// The printer's GET_DEVICE_ID reply, served by a virtual printer and read on the program's own
// paths: the printer check of step 1 (find, open, read, judge the ROM mode, the version gate) and
// an open link as the update's stages read it again and again (record, status value, ROM mode).
#include "FuzzTarget.h"
#include "link/DeviceIdText.h"
#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "rom/RomFile.h"
#include "rom/RomFileList.h"
#include "sim/VirtualUsbBackend.h"
#include "sim/VirtualUsbBus.h"
#include "text/Utf8.h"
#include "update/PrinterCheck.h"
#include "update/VersionGate.h"
#include "update/VersionIdentifiers.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using tov::DeviceId;
using tov::RomMode;
using tov::Status;

constexpr std::uint16_t kProductId = 0x1101;

// One printer on a virtual bus, and the ROM data file it is checked against.
struct Printer {
    Printer() {
        rom->setProductId(kProductId);
        rom->setVersion("1.10A");
    }

    tov::ScaledClock clock{1000.0};
    tov::VirtualUsbBus bus{clock};
    std::shared_ptr<tov::VirtualPrinter> printer = bus.attach(tov::PrinterDescription::standard(kProductId));
    tov::VirtualUsbBackend usb{bus};
    std::shared_ptr<tov::RomFile> rom = std::make_shared<tov::RomFile>();
};

bool mayBeUpdated(RomMode mode) {
    return mode == RomMode::Flush || mode == RomMode::NormalReady || mode == RomMode::NormalBusy;
}

// What a record that took a device ID promises: its text as the reply holds it, every field the
// update needs, each without the ";" that ends it.
void checkRecord(const DeviceId& device) {
    FUZZ_CHECK(device.text() && device.text()->size() <= tov::kDeviceIdTextMaxBytes);
    FUZZ_CHECK(device.text()->find('\0') == std::string::npos && tov::isValidUtf8(*device.text()));
    for (const auto* field : {&device.model(), &device.version(), &device.statusText(), &device.description()}) {
        FUZZ_CHECK(field->has_value() && field->value().find(';') == std::string::npos);
    }
    FUZZ_CHECK(!device.commandSet() || device.commandSet()->find(';') == std::string::npos);
    FUZZ_CHECK(tov::romModeOf(device) == tov::romModeFromStatusValue(*device.statusValue()));
}

// Step 1 on the reply; the same verdict as the open link's read.
void checkPrinter(Printer& bench, bool readable) {
    tov::PrinterReading reading = tov::readPrinter(bench.usb, bench.clock, bench.rom.get(), false);
    if (!readable) {
        FUZZ_CHECK(reading.status == Status::DeviceIdUnreadable && !reading.printer);
        return;
    }
    if (reading.status == Status::PrinterStateRefused) {
        FUZZ_CHECK(!reading.printer);
        return;
    }
    FUZZ_CHECK(reading.status == Status::Success && reading.printer);
    const DeviceId& device = reading.printer->deviceId;
    checkRecord(device);
    const RomMode mode = tov::romModeOf(device);
    FUZZ_CHECK(mayBeUpdated(mode));
    FUZZ_CHECK(reading.printer->inNormalMode == (mode != RomMode::Flush));

    // What Start and the multi-ROM choice make of the printer's version.
    for (const tov::UpdateMode updateMode : {tov::UpdateMode::SingleRom, tov::UpdateMode::MultiRom}) {
        const tov::UpdatePlan plan{bench.rom, reading.printer, updateMode};
        (void)tov::isStartHeldBack(plan);
    }
    (void)tov::versionIdentifiersMatch(device, *bench.rom);
    if (const auto identifier = tov::versionIdentifier(device.version())) {
        const std::vector<std::string> paths{"Data/P-1.dat", "Data/P-1.00A.dat", "Data/P-1.00b.dat"};
        (void)tov::firstPathWithIdentifier(paths, *identifier);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Printer bench;
    static DeviceId record; // kept from read to read, as the update's job keeps it
    bench.printer->setDeviceIdReply({data, data + size});

    Status read = Status::Success;
    {
        tov::PrinterLink link(bench.usb, bench.clock);
        FUZZ_CHECK(link.open(kProductId) == Status::Success);
        const std::optional<std::string> before = record.text();
        read = link.readDeviceId(record);
        if (read == Status::Success) {
            checkRecord(record);
            FUZZ_CHECK(record.text() == link.readDeviceIdText());
        } else {
            FUZZ_CHECK(read == Status::DeviceIdUnreadable && record.text() == before);
        }
    }
    checkPrinter(bench, read == Status::Success);
    return 0;
}
