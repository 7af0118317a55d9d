/*
 * Scans a data folder with scanDataFolder and prints the files, the packaging, the start-up file
 * and, with --device-version, the selected file, as text or as one JSON line. The exit status is
 * kExitOk only when the start-up file passes the check and, if a device version was given, a file
 * was selected. A folder that can't be listed gives kExitFailed.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "Json.h"
#include "rom/DataFolderScan.h"

#include <ostream>

namespace tov::romtool {

namespace {

void printText(const DataFolderScan& scan, bool withDevice, std::ostream& out) {
    out << "files:" << (scan.files.empty() ? " none" : "") << '\n';
    for (const std::string& file : scan.files) {
        out << "  " << file << '\n';
    }
    out << "packaging: " << packagingName(scan.packaging) << '\n';
    if (!scan.startupPath) {
        out << "startup: none (no ROM data files)\n";
    } else {
        out << "startup: " << *scan.startupPath
            << (scan.startup.passed() ? " (OK)" : " (fails the check: " + scan.startup.reason + ")") << '\n';
    }
    // The selected line is printed only with --device-version; selectionReason explains why none
    // was selected.
    if (withDevice) {
        out << "selected: " << (scan.selected ? *scan.selected : "none (" + scan.selectionReason + ")")
            << '\n';
    }
}

void printJson(const DataFolderScan& scan, bool withDevice, std::ostream& out) {
    // In JSON, selected and reason are always present. reason is null unless a device version was
    // given and nothing was selected, and the nested startup reason is null when its check passed.
    const bool noneSelected = withDevice && !scan.selected;
    const Json object{
        {"files", jsonTexts(scan.files)},
        {"packaging", jsonText(packagingName(scan.packaging))},
        {"startup",
         {
             {"path", jsonOptionalText(scan.startupPath)},
             {"valid", scan.startup.passed()},
             {"reason", scan.startup.passed() ? Json() : jsonText(scan.startup.reason)},
         }},
        {"selected", jsonOptionalText(scan.selected)},
        {"reason", noneSelected ? jsonText(scan.selectionReason) : Json()},
    };
    out << object.dump() << '\n';
}

} // namespace

int runScan(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    CommandLine line;
    std::optional<std::string> deviceVersion;
    bool json = false;
    line.addOption("--device-version", deviceVersion);
    line.addFlag("--json", json);
    if (auto problem = line.parse(arguments)) {
        reportError(err, "scan: " + *problem);
        return kExitUsage;
    }
    // Zero folders and several folders are both usage errors.
    if (line.operands().size() != 1) {
        reportError(err, "scan: give exactly one data folder");
        return kExitUsage;
    }
    const std::string& folder = line.operands().front();
    const DataFolderScanResult result = scanDataFolder(folder, deviceVersion);
    if (!result.scan) {
        reportError(err, "cannot list " + folder + ": " + result.error.message());
        return kExitFailed;
    }
    const bool withDevice = deviceVersion.has_value();
    if (json) {
        printJson(*result.scan, withDevice, out);
    } else {
        printText(*result.scan, withDevice, out);
    }
    // A passing start-up file given with --device-version but no selection still exits
    // kExitFailed.
    const bool works = result.scan->startup.passed() && (!withDevice || result.scan->selected);
    return works ? kExitOk : kExitFailed;
}

} // namespace tov::romtool
