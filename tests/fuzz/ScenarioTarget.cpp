// A scenario file as the virtual printer's side reads it (wizard-driver, gadget-printer, the
// tests): the strict JSON reader, the printer and data sections, the printers made of them on a
// bus with the descriptors and device ID a host reads from them and, for small files, the data
// folder written from the data section, listed and checked.
#include "FuzzTarget.h"
#include "rom/DataFolderScan.h"
#include "rom/RomDataDigest.h"
#include "rom/RomFileCheck.h"
#include "rom/RomFormat.h"
#include "sim/scenario/ScenarioLoader.h"
#include "sim/scenario/ScenarioReader.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// Data sections larger than this are read but not written.
constexpr std::size_t kMostFilesWritten = 8;
constexpr std::uint64_t kMostBytesWritten = 65536;

constexpr std::uint8_t kClassInterfaceIn = 0xA1;
constexpr std::uint8_t kGetDeviceId = 0;
constexpr std::uint16_t kDeviceIdReplySize = 256;

// What a host reads from each printer: its descriptors and its device ID.
void attachPrinters(const tov::ScenarioPlan& plan) {
    static const tov::ScaledClock clock(1000.0);
    tov::VirtualUsbBus bus(clock);
    const std::vector<tov::ScenarioPrinter> printers = tov::attachScenarioPrinters(plan, bus);
    FUZZ_CHECK(printers.size() == plan.printers.size());
    for (const tov::ScenarioPrinter& attached : printers) {
        tov::VirtualPrinter& printer = *attached.printer;
        (void)printer.descriptorBytes();
        tov::SimClientId client = 0;
        if (printer.connect(client) != tov::SimStatus::Ok) {
            continue;
        }
        std::array<std::uint8_t, kDeviceIdReplySize> reply{};
        const tov::SetupPacket getDeviceId{kClassInterfaceIn, kGetDeviceId, 0, 0, kDeviceIdReplySize};
        const tov::SimTransferResult result = printer.controlTransfer(client, getDeviceId, reply);
        FUZZ_CHECK(result.length <= reply.size());
        printer.disconnect(client);
    }
}

bool staysInside(const std::string& name) {
    const fs::path normal = fs::path(name).lexically_normal();
    return normal.is_relative() && !normal.empty() && *normal.begin() != "..";
}

bool smallEnough(const tov::ScenarioPlan& plan) {
    std::uint64_t bytes = 0;
    for (const tov::RomFilePlan& file : plan.files) {
        bytes += std::min(file.size, kMostBytesWritten + 1);
    }
    return plan.files.size() <= kMostFilesWritten && bytes <= kMostBytesWritten;
}

// Every file of the data section is made inside the folder, as a valid ROM data file unless its
// magic number or cut bytes make it fail.
void writeDataFolder(const tov::ScenarioPlan& plan) {
    for (const tov::RomFilePlan& file : plan.files) {
        FUZZ_CHECK(staysInside(file.name));
    }
    if (!smallEnough(plan)) {
        return;
    }
    const tov::testing::TempFolder folder;
    std::string error;
    const auto made = tov::makeScenarioDataFolder(plan, folder.path(), error);
    if (!made) {
        FUZZ_CHECK(!error.empty()); // names that clash with folders, or too long for the file system
        return;
    }
    FUZZ_CHECK(made->size() == plan.files.size());
    for (std::size_t i = 0; i < made->size(); ++i) {
        const tov::RomFilePlan& file = plan.files[i];
        const fs::path& path = (*made)[i].path;
        const auto digest = tov::romDataRegionDigest(path);
        FUZZ_CHECK(digest && digest->bytes == file.size - file.cutBytes);
        const bool valid = file.cutBytes == 0 && file.header.magicNumber == tov::kRomMagicNumber;
        FUZZ_CHECK(tov::checkRomFile(path.string()).passed() == valid);
    }
    const tov::DataFolderScanResult scan = tov::scanDataFolder(folder.path(), "1.00A");
    FUZZ_CHECK(scan.scan.has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tov::ScenarioReadResult read = tov::readScenarioText(text);
    if (!read.plan) {
        FUZZ_CHECK(!read.error.message.empty());
        FUZZ_CHECK(!read.error.position || (read.error.position->line >= 1 && read.error.position->column >= 1));
        return 0;
    }
    attachPrinters(*read.plan);
    writeDataFolder(*read.plan);
    return 0;
}
