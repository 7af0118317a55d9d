#include "sim/scenario/ScenarioLoader.h"

#include "rom/RomDataSource.h"
#include "rom/RomFileWriter.h"

#include <system_error>

namespace tov {

namespace {

std::optional<MadeRomFile> makeRomFile(const RomFileSpec& file, const std::filesystem::path& folder,
                                       std::string& error) {
    const std::filesystem::path path = folder / file.name;
    std::error_code code;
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
    if (file.cutBytes > 0) {
        const std::uintmax_t length = std::filesystem::file_size(path, code);
        if (!code) {
            std::filesystem::resize_file(path, length - file.cutBytes, code);
        }
        if (code) {
            error = file.name + ": cannot cut it short: " + code.message();
            return std::nullopt;
        }
    }
    return MadeRomFile{file.name, path, file.size};
}

} // namespace

std::optional<std::vector<MadeRomFile>>
makeScenarioDataFolder(const ScenarioSpec& spec, const std::filesystem::path& folder, std::string& error) {
    std::vector<MadeRomFile> made;
    for (const RomFileSpec& file : spec.files) {
        std::optional<MadeRomFile> one = makeRomFile(file, folder, error);
        if (!one) {
            return std::nullopt;
        }
        made.push_back(std::move(*one));
    }
    return made;
}

std::vector<ScenarioPrinter> attachScenarioPrinters(const ScenarioSpec& spec, VirtualUsbBus& bus) {
    std::vector<ScenarioPrinter> printers;
    for (const PrinterSpec& printerSpec : spec.printers) {
        auto printer = std::make_shared<VirtualPrinter>(printerSpec.description, bus.clock());
        if (printerSpec.deviceIdReply) {
            printer->setDeviceIdReply(*printerSpec.deviceIdReply);
        }
        printer->holdByOtherClient(printerSpec.heldByOtherClient);
        printer->setAccessDenied(printerSpec.accessDenied);
        printer->setConfigured(printerSpec.configured);
        printer->setBulkOutLogLimit(printerSpec.transferLogLimit);
        auto protocol = std::make_shared<FirmwareUpdateProtocol>(printerSpec.update);
        printer->setProtocol(protocol);
        bus.attach(printer);
        printers.push_back({printerSpec.name, std::move(printer), std::move(protocol)});
    }
    return printers;
}

} // namespace tov
