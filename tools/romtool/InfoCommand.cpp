#include "CommandLine.h"
#include "Commands.h"
#include "Json.h"
#include "RomFileReport.h"

#include "text/Hex.h"

#include <array>
#include <ostream>

namespace tov::romtool {

namespace {

constexpr std::array kOptions{OptionRule{"--json"}};

std::string namesText(const RomFileReport& report) {
    if (!report.printerNames) {
        return report.printerCount == 0 ? "none"
                                        : "not read (the printer count doesn't fit the header or the file)";
    }
    std::string text;
    for (const std::string& name : *report.printerNames) {
        text += (text.empty() ? "" : ", ") + jsonString(name);
    }
    return text.empty() ? "none valid" : text;
}

std::string versionText(const RomFileReport& report) {
    if (!report.version) {
        return "none (not valid UTF-8)";
    }
    const std::string identifier = report.versionIdentifier
                                       ? "version identifier " + jsonString(*report.versionIdentifier)
                                       : "no version identifier";
    return jsonString(*report.version) + " (" + identifier + ")";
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
    JsonObject object;
    object.add("path", jsonString(report.path))
        .add("magic", report.magicNumber)
        .add("informationSize", report.informationSize)
        .add("dataSize", report.dataSize)
        .add("printerCount", report.printerCount)
        .add("printerNames", jsonStrings(report.printerNames))
        .add("version", jsonOptionalString(report.version))
        .add("versionIdentifier", jsonOptionalString(report.versionIdentifier))
        .add("pd", jsonBool(report.isPD))
        .add("flushTimeStored", report.flushTimeStored)
        .add("flushTime", report.flushTimeUsed)
        .add("productId", report.productID)
        .add("valid", jsonBool(report.check.passed()))
        .add("reason", report.check.passed() ? "null" : jsonString(report.check.reason));
    out << object.text() << '\n';
}

} // namespace

int runInfo(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    ParsedArguments parsed;
    if (auto problem = parseArguments(arguments, kOptions, parsed)) {
        reportError(err, "info: " + *problem);
        return kExitUsage;
    }
    if (parsed.operands.empty()) {
        reportError(err, "info: no file given");
        return kExitUsage;
    }
    const bool json = parsed.has("--json");
    int status = kExitOk;
    bool first = true;
    for (const std::string& path : parsed.operands) {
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
            out << (first ? "" : "\n");
            printText(*report, out);
        }
        first = false;
    }
    return status;
}

} // namespace tov::romtool
