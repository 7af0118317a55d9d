/*
 * Lists a data folder's ROM files and judges their packaging and the first-listed start-up file.
 * Only when a printer version is given does it pick that printer's file. A listing failure returns
 * no scan, with the error.
 */
#include "DataFolderScan.h"

#include "RomFileList.h"

namespace tov {

namespace {

void selectForDevice(DataFolderScan& scan, const std::optional<std::string>& deviceVersion) {
    // With no files the start-up path is empty, so the reason tells an empty folder apart from a
    // failing file.
    if (!scan.startup.passed()) {
        scan.selectionReason =
            scan.startupPath ? "the start-up file fails the file check" : "no ROM data files";
        return;
    }
    if (scan.packaging != RomPackaging::MultiRom) {
        scan.selected = scan.startupPath;
        return;
    }
    RomChoice choice = chooseRomFile(scan.files, deviceVersion);
    // A choice without a model carries the reason no file matched the version.
    if (choice.model) {
        scan.selected = std::move(choice.path);
    } else {
        scan.selectionReason = std::move(choice.reason);
    }
}

} // namespace

DataFolderScanResult scanDataFolder(const std::filesystem::path& dataFolder,
                                    const std::optional<std::string>& deviceVersion) {
    RomFileListing listing = listRomFiles(dataFolder);
    if (!listing.paths) {
        return {std::nullopt, listing.error};
    }
    DataFolderScan scan;
    scan.files = std::move(*listing.paths);
    scan.packaging = packagingOfRomFiles(scan.files);
    if (!scan.files.empty()) {
        scan.startupPath = scan.files.front();
    }
    scan.startup = checkRomFile(scan.startupPath);
    if (deviceVersion) {
        selectForDevice(scan, deviceVersion);
    }
    return {std::move(scan), {}};
}

} // namespace tov
