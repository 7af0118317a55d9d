/*
 * Builds a RomFileReport by running the file check first and then reading every header field
 * through RomReader. A file that the check finds unreadable ends the report at once. Otherwise the
 * fields are read even when the check failed, and a read failure among them is reported after all
 * reads, as an errno-style message.
 */
#include "RomFileReport.h"

#include "rom/RomFormat.h"
#include "rom/RomReader.h"

#include <system_error>

namespace tov::romtool {

std::optional<RomFileReport> reportRomFile(const std::string& path, std::string& error) {
    RomFileReport report;
    report.path = path;
    report.check = checkRomFile(path);
    if (report.check.unreadable()) {
        error = path + ": " + report.check.reason;
        return std::nullopt;
    }
    RomReader editor(path);
    const std::uint64_t length = editor.fileLength().value_or(0);
    report.magicNumber = editor.magicNumber();
    report.informationSize = editor.romInformationSize();
    report.dataSize = editor.romDataSize();
    report.printerCount = editor.printerCount();
    // Name slots are walked only when the information size is exactly what the printer count needs
    // and lies inside the file; an unknown length counts as 0.
    if (romInformationSizeFor(report.printerCount) == report.informationSize &&
        report.informationSize <= length) {
        report.printerNames = editor.printerNames();
    }
    report.version = editor.romVersion();
    report.versionIdentifier = versionIdentifier(report.version);
    report.isPD = editor.isPD();
    report.flushTimeStored = editor.flushTime();
    report.flushTimeUsed = report.flushTimeStored == 0 ? kRomDefaultFlushTime : report.flushTimeStored;
    report.productID = editor.productID();
    if (editor.readFailure()) {
        error = path + ": read error: " + std::generic_category().message(editor.readFailure()->error);
        return std::nullopt;
    }
    return report;
}

} // namespace tov::romtool
