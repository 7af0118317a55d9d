/*
 * Turns a scenario plan into ROM data files written below a folder and into virtual printers
 * plugged into a USB bus. Files are made in plan order, and the first failure stops the walk and
 * fills error; files written before it stay on disk. Each printer gets a FirmwareUpdateProtocol
 * built from its update settings, and both shared handles come back with its name.
 */
#include "sim/scenario/ScenarioLoader.h"

#include "rom/RomDataSource.h"
#include "rom/RomFileWriter.h"

#include <system_error>

namespace tov {

namespace {

std::optional<MadeRomFile> makeRomFile(const RomFilePlan& file, const std::filesystem::path& folder,
                                       std::string& error) {
    const std::filesystem::path path = folder / file.name;
    std::error_code code;
    // Makes every missing folder on the way, so a name like "a/b/rom.bin" works. For a name
    // without a folder part, the parent is the data folder itself.
    std::filesystem::create_directories(path.parent_path(), code);
    if (code) {
        error = file.name + ": cannot make its folder: " + code.message();
        return std::nullopt;
    }
    SeededRomData data(file.size, file.seed);
    const RomWriteResult written = writeRomFile(path.string(), file.header, data);
    if (!written.written) {
        error = file.name + ": " + written.reason;
        return std::nullopt;
    }
    // The scenario reader keeps cutBytes at most the planned data size.
    if (file.cutBytes > 0) {
        const std::uintmax_t length = std::filesystem::file_size(path, code);
        // A failing file_size skips the resize and reports through the same error code as a
        // failing resize.
        if (!code) {
            std::filesystem::resize_file(path, length - file.cutBytes, code);
        }
        if (code) {
            error = file.name + ": cannot cut it short: " + code.message();
            return std::nullopt;
        }
    }
    // romDataSize is the planned data size, not the length left on disk after a cut.
    return MadeRomFile{file.name, path, file.size};
}

} // namespace

std::optional<std::vector<MadeRomFile>>
makeScenarioDataFolder(const ScenarioPlan& plan, const std::filesystem::path& folder, std::string& error) {
    std::vector<MadeRomFile> made;
    for (const RomFilePlan& file : plan.files) {
        std::optional<MadeRomFile> one = makeRomFile(file, folder, error);
        // Returns at the first file that fails; error already holds that file's name and reason.
        if (!one) {
            return std::nullopt;
        }
        made.push_back(std::move(*one));
    }
    return made;
}

std::vector<ScenarioPrinter> attachScenarioPrinters(const ScenarioPlan& plan, VirtualUsbBus& bus) {
    std::vector<ScenarioPrinter> printers;
    for (const PrinterPlan& printerPlan : plan.printers) {
        auto printer = std::make_shared<VirtualPrinter>(printerPlan.description, bus.clock());
        if (printerPlan.deviceIdReply) {
            printer->setDeviceIdReply(*printerPlan.deviceIdReply);
        }
        // The client hold, access, configuration and log settings are put on the printer before it
        // is attached, so the bus never holds it without them.
        printer->holdByOtherClient(printerPlan.heldByOtherClient);
        printer->setAccessDenied(printerPlan.accessDenied);
        printer->setConfigured(printerPlan.configured);
        printer->setBulkOutLogLimit(printerPlan.transferLogLimit);
        auto protocol = std::make_shared<FirmwareUpdateProtocol>(printerPlan.update);
        printer->setProtocol(protocol);
        bus.attach(printer);
        // The protocol pointer is kept beside the printer, so the caller can reach the protocol
        // state that the printer uses.
        printers.push_back({printerPlan.name, std::move(printer), std::move(protocol)});
    }
    return printers;
}

} // namespace tov
