/*
 * Lists the attached printers of the vendor, as a table for people or as one JSON array, after a
 * survey that probes and reads each of them. A quit signal taken right after the survey ends the
 * command with success and that signal, before anything is printed. The exit status is success
 * only when at least one printer's device ID was read, so an empty list, or one whose printers are
 * all blocked or unreadable, ends with NoPrinter. If the USB devices cannot be listed at all, that
 * goes to the error stream.
 */
#include "cli/Commands.h"
#include "cli/PrinterSurvey.h"
#include "cli/QuitSignals.h"
#include "cli/RomModeWords.h"
#include "text/Hex.h"
#include "text/Utf8.h"

#include <QCoreApplication>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tov {

namespace {

using Json = nlohmann::ordered_json;

// Names for the JSON "access" field; a value outside the enumerators falls back to "unreadable".
const char* accessName(PrinterAccess access) {
    switch (access) {
    case PrinterAccess::Read:
        return "read";
    case PrinterAccess::NoAccess:
        return "no-access";
    case PrinterAccess::HeldByOtherProgram:
        return "held-by-other-program";
    case PrinterAccess::Unreadable:
        return "unreadable";
    }
    return "unreadable";
}

// The STATUS column: for a read printer, its status text and ROM mode in words; otherwise why it
// could not be read, with advice when access was denied.
std::string statusWords(const SurveyedPrinter& printer) {
    switch (printer.access) {
    case PrinterAccess::Read:
        // The survey leaves access at Read only once it has stored the device ID, which this
        // dereference relies on.
        return printer.deviceId->statusText().value_or("") + " (" +
               romModeWords(romModeOf(*printer.deviceId)) + ")";
    case PrinterAccess::NoAccess:
        return "no access: run as root, or install the package's udev rule and plug the printer in again";
    case PrinterAccess::HeldByOtherProgram:
        return "held by another program";
    case PrinterAccess::Unreadable:
        return "device ID unreadable";
    }
    return {};
}

// The DeviceId getter comes as a member pointer, so one helper serves model and version: "?" when
// the ID was not read, "-" when the ID lacks that field.
std::string field(const SurveyedPrinter& printer,
                  const std::optional<std::string>& (DeviceId::*get)() const) {
    if (!printer.deviceId) {
        return "?";
    }
    return replacingInvalidUtf8(((*printer.deviceId).*get)().value_or("-"));
}

// Bus numbers and addresses as lsusb writes them: three decimal digits.
std::string threeDigits(unsigned number) {
    std::string digits = std::to_string(number);
    // Leading zeros up to three digits: 5 gives "005", 123 stays "123", and 1234 is not cut.
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// HELD is known only when the probe got that far: "no" for a read printer, "yes" for a held one,
// "?" when access was denied or the ID was unreadable.
const char* heldWords(PrinterAccess access) {
    switch (access) {
    case PrinterAccess::Read:
        return "no";
    case PrinterAccess::HeldByOtherProgram:
        return "yes";
    default:
        return "?";
    }
}

void printTable(const std::vector<SurveyedPrinter>& printers, std::ostream& out) {
    std::vector<std::vector<std::string>> rows{
        {"BUS", "ADDRESS", "PRODUCT", "MODEL", "VERSION", "HELD", "STATUS"}};
    for (const SurveyedPrinter& printer : printers) {
        rows.push_back({threeDigits(printer.busNumber), threeDigits(printer.address),
                        hexNumber(printer.productId, 4), field(printer, &DeviceId::model),
                        field(printer, &DeviceId::version), heldWords(printer.access), statusWords(printer)});
    }
    // Every row has the seven columns of the heading, so the heading's size sets the count.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            line += row[column];
            if (column + 1 < row.size()) {
                // Pads to the column's width plus two spaces; the last column is left unpadded.
                line += std::string(widths[column] - row[column].size() + 2, ' ');
            }
        }
        out << line << '\n';
    }
}

Json printerJson(const SurveyedPrinter& printer) {
    // Null when the ID is missing or lacks the field, where the table shows "?" or "-".
    const auto text = [&printer](const std::optional<std::string>& (DeviceId::*get)() const) {
        if (!printer.deviceId || !((*printer.deviceId).*get)()) {
            return Json();
        }
        return Json(replacingInvalidUtf8(*((*printer.deviceId).*get)()));
    };
    // ROM mode is given only for read printers, the only ones whose device ID is set; the others
    // get null.
    const bool read = printer.access == PrinterAccess::Read;
    return Json{
        {"bus", printer.busNumber},
        {"address", printer.address},
        {"productId", hexNumber(printer.productId, 4)},
        {"model", text(&DeviceId::model)},
        {"version", text(&DeviceId::version)},
        {"status", text(&DeviceId::statusText)},
        {"romMode", read ? Json(romModeJsonName(romModeOf(*printer.deviceId))) : Json()},
        {"romModeText", read ? Json(romModeWords(romModeOf(*printer.deviceId))) : Json()},
        {"heldByOtherProgram", printer.access == PrinterAccess::HeldByOtherProgram},
        {"access", accessName(printer.access)},
    };
}

} // namespace

CommandEnd runList(CommandContext& context, bool json) {
    const PrinterSurvey survey = surveyPrinters(context.usb, context.clock);
    if (const std::optional<int> signal = context.quit.take()) {
        return {ExitStatus::Success, signal};
    }
    if (!survey.listed) {
        context.err << QCoreApplication::applicationName().toStdString()
                    << ": the USB devices could not be listed\n";
        return {ExitStatus::NoPrinter, std::nullopt};
    }
    if (json) {
        // An empty survey still prints [], so a reading program always gets an array.
        Json list = Json::array();
        for (const SurveyedPrinter& printer : survey.printers) {
            list.push_back(printerJson(printer));
        }
        context.out << list.dump() << '\n';
    } else if (survey.printers.empty()) {
        context.out << "No printer of ours is connected.\n";
    } else {
        printTable(survey.printers, context.out);
    }
    context.out.flush();
    const bool anyRead = std::ranges::any_of(survey.printers, [](const SurveyedPrinter& printer) {
        return printer.access == PrinterAccess::Read;
    });
    return {anyRead ? ExitStatus::Success : ExitStatus::NoPrinter, std::nullopt};
}

} // namespace tov
