/*
 * Turns update events into JSON objects, one per line, with keys kept in the order written, and
 * flushes each line at once so a reading program sees it as it happens. Printer texts and paths
 * pass through replacingInvalidUtf8, and absent values become JSON null. Progress is thinned to
 * one event per whole percent of a bar, and each state change starts that count over.
 */
#include "cli/JsonReport.h"

#include "cli/EnglishTexts.h"
#include "cli/RomModeWords.h"
#include "text/Hex.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

using Json = nlohmann::ordered_json;

// Texts from the printer and file names may hold any bytes; JSON takes UTF-8 only.
Json text(const std::optional<std::string>& value) {
    return value ? Json(replacingInvalidUtf8(*value)) : Json();
}

Json printerJson(const std::optional<FoundPrinter>& printer) {
    if (!printer) {
        // No printer found gives null where the printer object would be.
        return nullptr;
    }
    const DeviceId& deviceId = printer->deviceId;
    return Json{
        {"model", text(deviceId.model())},        {"version", text(deviceId.version())},
        {"status", text(deviceId.statusText())},  {"romMode", romModeJsonName(romModeOf(deviceId))},
        {"inUpdateMode", !printer->inNormalMode},
    };
}

} // namespace

JsonReport::JsonReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {
}

void JsonReport::write(const Json& event) {
    out_ << event.dump() << '\n';
    out_.flush();
}

void JsonReport::checked(const CheckSummary& summary) {
    const UpdateCheck& check = summary.check;
    const UpdatePlan& plan = check.plan;
    // startHeldBack means something only after a passed check; otherwise it is written as null.
    // currentVersion is given only for a printer in normal mode, since one in update mode has no
    // current version.
    const bool passed = isSuccess(check.status);
    write(Json{
        {"event", "check"},
        {"dataFolder", text(summary.dataFolder.string())},
        {"packaging", summary.scan ? Json(packagingName(summary.scan->packaging)) : Json()},
        {"romFile", plan.rom ? text(plan.rom->path()) : Json()},
        {"printer", printerJson(plan.printer)},
        {"currentVersion",
         plan.printer && plan.printer->inNormalMode ? text(plan.printer->deviceId.version()) : Json()},
        {"newVersion", plan.rom ? text(plan.rom->version()) : Json()},
        {"startHeldBack", passed ? Json(check.startHeldBack) : Json()},
    });
}

void JsonReport::stateChanged(ProgressState state) {
    // The writing state goes with the writing bar and every other state with the sending bar; -1
    // makes the next progress event go out whatever its percent.
    bar_ = state == ProgressState::RomWriting ? ProgressBar::Writing : ProgressBar::Sending;
    shownPercent_ = -1;
    write(Json{{"event", "state"}, {"state", std::string(progressStateText(state))}});
}

void JsonReport::barMoved(ProgressBar bar, float percent) {
    // Clamped to 0–100, then floored: 42.9 gives 42, -3 gives 0 and 120 gives 100.
    const int whole = static_cast<int>(std::floor(std::clamp(percent, 0.0F, 100.0F)));
    // A switch of bar starts the count over, so the new bar's first percent is written.
    if (bar != bar_) {
        bar_ = bar;
        shownPercent_ = -1;
    }
    // Moves within the same whole percent write nothing: 42.1 and then 42.8 give one event.
    if (whole == shownPercent_) {
        return;
    }
    shownPercent_ = whole;
    write(Json{{"event", "progress"},
               {"bar", bar == ProgressBar::Sending ? "sending" : "writing"},
               {"percent", whole}});
}

void JsonReport::writingMessageBlinked(bool /*shown*/) {
    // A blink is for the eye; the writing state says the same once.
}

void JsonReport::refusedToEnd(const std::string& message) {
    err_ << message << '\n';
    err_.flush();
}

void JsonReport::ended(const UpdateEnd& end) {
    // The status is given both as a number and as four hex digits. Alert and notice each come as
    // their key and their English text, and an empty reason or failed operation becomes null.
    Json event{
        {"event", "end"},
        {"exitStatus", toInt(end.exitStatus)},
        {"status", toUInt(end.status)},
        {"statusHex", hexNumber(toUInt(end.status), 4)},
        {"state", end.finalState ? Json(std::string(progressStateText(*end.finalState))) : Json()},
        {"key", end.alertKey != nullptr ? Json(end.alertKey) : Json()},
        {"text", end.alertKey != nullptr ? Json(englishText(end.alertKey)) : Json()},
        {"notice", end.noticeKey != nullptr ? Json(end.noticeKey) : Json()},
        {"noticeText", end.noticeKey != nullptr ? Json(englishText(end.noticeKey)) : Json()},
        {"reason", end.reason.empty() ? Json() : Json(end.reason)},
        {"failedOperation", end.failedOperation.empty() ? Json() : Json(end.failedOperation)},
    };
    write(event);
}

} // namespace tov
