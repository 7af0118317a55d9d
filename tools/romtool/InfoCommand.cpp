/*
 * Prints a report for each ROM data file named on the command line, either as a text block or,
 * with --json, as one JSON object per line. runInfo parses the options and hands each path to
 * reportRomFile, then passes the report to printText or printJson. A file that can't be read is
 * reported on err and makes the status kExitFailed, but the remaining files are still shown.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "Json.h"
#include "RomFileReport.h"

#include "text/Hex.h"

#include <ostream>

namespace tov::romtool {

namespace {

// Names are JSON-quoted so that empty names and names holding commas stay visible: names "A" and
// "" print as "A", "". An empty list prints "none valid".
std::string namesText(const RomFileReport& report) {
    if (!report.printerNames) {
        return report.printerCount == 0 ? "none"
                                        : "not read (the printer count doesn't fit the header or the file)";
    }
    std::string text;
    for (const std::string& name : *report.printerNames) {
        text += (text.empty() ? "" : ", ") + jsonText(name).dump();
    }
    return text.empty() ? "none valid" : text;
}

std::string versionText(const RomFileReport& report) {
    // No version means the stored bytes aren't valid UTF-8; otherwise the quoted version is
    // followed by its identifier in parentheses, or by "no version identifier".
    if (!report.version) {
        return "none (not valid UTF-8)";
    }
    const std::string identifier = report.versionIdentifier
                                       ? "version identifier " + jsonText(*report.versionIdentifier).dump()
                                       : "no version identifier";
    return jsonText(*report.version).dump() + " (" + identifier + ")";
}

void printText(const RomFileReport& report, std::ostream& out) {
    out << "path: " << report.path << '\n'
        << "magic number: " << hexNumber(report.magicNumber, 4) << '\n'
        << "information size: " << report.informationSize << '\n'
        << "data size: " << report.dataSize << '\n'
        << "printer count: " << report.printerCount << '\n'
        << "printer names: " << namesText(report) << '\n'
        << "version: " << versionText(report) << '\n'
        << "PD flag: " << (report.isPD ? "true" : "false") << '\n'
        << "flush time: " << report.flushTimeStored << " s stored, " << report.flushTimeUsed << " s used\n"
        << "product ID: " << hexNumber(report.productID, 4) << '\n'
        << "check: " << (report.check.passed() ? "OK" : "failed: " + report.check.reason) << '\n';
}

void printJson(const RomFileReport& report, std::ostream& out) {
    // The flushTime key holds the value in use and flushTimeStored the stored one; reason is null
    // when the check passed.
    const Json object{
        {"path", jsonText(report.path)},
        {"magic", report.magicNumber},
        {"informationSize", report.informationSize},
        {"dataSize", report.dataSize},
        {"printerCount", report.printerCount},
        {"printerNames", jsonTexts(report.printerNames)},
        {"version", jsonOptionalText(report.version)},
        {"versionIdentifier", jsonOptionalText(report.versionIdentifier)},
        {"pd", report.isPD},
        {"flushTimeStored", report.flushTimeStored},
        {"flushTime", report.flushTimeUsed},
        {"productId", report.productID},
        {"valid", report.check.passed()},
        {"reason", report.check.passed() ? Json() : jsonText(report.check.reason)},
    };
    out << object.dump() << '\n';
}

} // namespace

int runInfo(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    CommandLine line;
    bool json = false;
    line.addFlag("--json", json);
    if (auto problem = line.parse(arguments)) {
        reportError(err, "info: " + *problem);
        return kExitUsage;
    }
    // At least one file is required, so --json alone is a usage error.
    if (line.operands().empty()) {
        reportError(err, "info: no file given");
        return kExitUsage;
    }
    int status = kExitOk;
    bool first = true;
    for (const std::string& path : line.operands()) {
        std::string error;
        const std::optional<RomFileReport> report = reportRomFile(path, error);
        if (!report) {
            reportError(err, error);
            status = kExitFailed;
            continue;
        }
        if (json) {
            printJson(*report, out);
        } else {
            // A blank line separates text blocks. first turns false only after a report has been
            // printed, so a failing first file leaves no leading blank line.
            out << (first ? "" : "\n");
            printText(*report, out);
        }
        first = false;
    }
    return status;
}

} // namespace tov::romtool
