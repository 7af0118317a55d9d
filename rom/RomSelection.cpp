/*
 * Decides how a data folder's ROM files are packaged and, for multi-ROM data, picks and checks the
 * file that fits a printer's firmware version. The folder helpers list paths with romFilePaths and
 * pass them to packagingOfRomFiles or chooseRomFile. Only a single-file list is opened, to read
 * its header product ID.
 */
#include "RomSelection.h"

#include "RomFileList.h"
#include "RomFormat.h"
#include "RomReader.h"

namespace tov {

const char* packagingName(RomPackaging packaging) {
    switch (packaging) {
    case RomPackaging::SingleRom:
        return "single-ROM";
    case RomPackaging::MultiRom:
        return "multi-ROM";
    case RomPackaging::MultiProductID:
        return "multi-product-ID";
    }
    // Reached only for a value outside the enumerators.
    return "single-ROM";
}

RomPackaging packagingOfRomFiles(const std::vector<std::string>& paths) {
    // Two or more files mean multi-ROM without opening any of them. An empty list ends as
    // single-ROM.
    if (paths.size() > 1) {
        return RomPackaging::MultiRom;
    }
    if (paths.size() == 1) {
        RomReader editor(paths.front());
        // A file that can't be read gives product ID 0 and so counts as single-ROM.
        const std::uint32_t productID = editor.productID();
        if (productID == kMultiProductID1 || productID == kMultiProductID2) {
            return RomPackaging::MultiProductID;
        }
    }
    return RomPackaging::SingleRom;
}

bool isMultiProductIDPrinter(const std::filesystem::path& dataFolder) {
    const std::optional<std::vector<std::string>> paths = romFilePaths(dataFolder);
    return paths && paths->size() == 1 && packagingOfRomFiles(*paths) == RomPackaging::MultiProductID;
}

bool isMultiRomData(const std::filesystem::path& dataFolder) {
    const std::optional<std::vector<std::string>> paths = romFilePaths(dataFolder);
    return paths && paths->size() > 1;
}

RomChoice chooseRomFile(const std::vector<std::string>& paths,
                        const std::optional<std::string>& deviceVersion) {
    // The steps run in order, and the first that fails gives the reason: list size, identifier,
    // match, then the file check.
    if (paths.size() < 2) {
        return {nullptr, std::nullopt,
                "no choice by version: " + std::to_string(paths.size()) + " ROM data file(s) listed"};
    }
    const std::optional<std::string> identifier = versionIdentifier(deviceVersion);
    if (!identifier) {
        return {nullptr, std::nullopt, "the device version is empty: it has no version identifier"};
    }
    std::optional<std::string> path = firstPathWithIdentifier(paths, *identifier);
    if (!path) {
        return {nullptr, std::nullopt,
                "no file's base name ends in the version identifier \"" + *identifier + "\""};
    }
    RomCheckResult check = checkRomFile(path);
    if (!check.passed()) {
        std::string reason = *path + " fails the file check: " + check.reason;
        // The matched path stays in the result without a model, so a caller can name the file that
        // failed.
        return {nullptr, std::move(path), std::move(reason)};
    }
    return {std::move(check.model), std::move(path), {}};
}

std::shared_ptr<RomFile> romModelWithDeviceVersion(const std::filesystem::path& dataFolder,
                                                       const std::optional<std::string>& deviceVersion) {
    const std::optional<std::vector<std::string>> paths = romFilePaths(dataFolder);
    if (!paths) {
        return nullptr;
    }
    // Only the model is kept, so every failure case comes back as the same nullptr.
    return chooseRomFile(*paths, deviceVersion).model;
}

} // namespace tov
