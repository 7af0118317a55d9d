/*
 * Writes the check summary as aligned fields, then the update's progress for people. On a terminal
 * the bar's line is drawn again in place by a carriage return and clear-to-end, and barLineOpen_
 * marks such a line as unfinished, so that stateChanged, refusedToEnd and ended end it with a
 * newline before writing anything else. Without a terminal, progress is a line for every ten
 * percent and blinks are dropped. A successful end prints its alert as the outcome; a failed one
 * puts the alert key, the hex status and the failed operation, when known, on the error stream.
 */
#include "cli/TextReport.h"

#include "cli/EnglishTexts.h"
#include "cli/RomModeWords.h"
#include "text/Hex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace tov {

namespace {

constexpr int kBarWidth = 30;
constexpr int kPercentPerLine = 10;
constexpr std::array<char, 4> kSpinner{'|', '/', '-', '\\'};
// Carriage return, then the line is cleared from the cursor on.
constexpr const char* kRedraw = "\r\033[K";

// The message line of a state, as the window's update page shows it.
const char* messageKey(ProgressState state) {
    // States with no message line give null and print nothing.
    switch (state) {
    case ProgressState::Preparation:
        return "Step2_Text_002";
    case ProgressState::RomSending:
        return "Step2_Text_003";
    case ProgressState::RomWriting:
        return "Step2_Text_004";
    default:
        return nullptr;
    }
}

const char* barLabel(ProgressBar bar) {
    return bar == ProgressBar::Sending ? "Sending" : "Writing";
}

void printField(std::ostream& out, const char* label, const std::string& value) {
    constexpr std::size_t kLabelWidth = 17;
    const std::string caption = std::string(label) + ":";
    // The label and its colon are padded to 17 characters; the longest caption used here, "Current
    // version:", has 16.
    out << caption << std::string(kLabelWidth - caption.size(), ' ') << value << '\n';
}

std::string dataFolderText(const CheckSummary& summary) {
    std::string text = summary.dataFolder.string();
    if (!summary.scan) {
        return text + " (cannot be read)";
    }
    const std::size_t count = summary.scan->files.size();
    // The singular is used for exactly one file.
    return text + " (" + packagingName(summary.scan->packaging) + ", " + std::to_string(count) +
           (count == 1 ? " ROM data file)" : " ROM data files)");
}

std::string romFileText(const CheckSummary& summary) {
    const UpdatePlan& plan = summary.check.plan;
    if (plan.rom != nullptr) {
        return plan.rom->path().value_or("");
    }
    // With no ROM chosen, a startup file that failed its check is named with its reason, so the
    // user sees why none was taken.
    if (summary.scan && summary.scan->startupPath && !summary.scan->startup.passed()) {
        return "none: " + *summary.scan->startupPath + " fails the file check (" +
               summary.scan->startup.reason + ")";
    }
    return "none";
}

} // namespace

TextReport::TextReport(std::ostream& out, std::ostream& err, bool terminal)
    : out_(out), err_(err), terminal_(terminal) {
}

void TextReport::checked(const CheckSummary& summary) {
    const UpdateCheck& check = summary.check;
    printField(out_, "Data folder", dataFolderText(summary));
    printField(out_, "ROM data file", romFileText(summary));
    if (check.plan.printer) {
        const FoundPrinter& printer = *check.plan.printer;
        const DeviceId& deviceId = printer.deviceId;
        printField(out_, "Printer",
                   deviceId.model().value_or("(no model)") + " (" + romModeWords(romModeOf(deviceId)) + ")");
        // As the update page shows it: a printer in its update mode has no current version.
        printField(out_, "Current version", printer.inNormalMode ? deviceId.version().value_or("") : "---");
    }
    if (check.plan.rom != nullptr) {
        printField(out_, "New version", check.plan.rom->version().value_or(""));
    }
    if (isSuccess(check.status)) {
        printField(out_, "Version gate", check.startHeldBack ? "closed" : "open: the update may start");
    }
    out_.flush();
}

void TextReport::stateChanged(ProgressState state) {
    closeBarLine();
    if (const char* key = messageKey(state)) {
        out_ << englishText(key) << '\n';
    }
    bar_ = state == ProgressState::RomWriting ? ProgressBar::Writing : ProgressBar::Sending;
    shown_ = -1;
    // Zero, so a bar drawn before any move shows empty.
    percent_ = 0;
    out_.flush();
}

void TextReport::barMoved(ProgressBar bar, float percent) {
    const int whole = static_cast<int>(std::floor(std::clamp(percent, 0.0F, 100.0F)));
    if (bar != bar_) {
        closeBarLine();
        bar_ = bar;
        shown_ = -1;
    }
    percent_ = whole;
    // On a terminal every whole percent draws; otherwise steps of ten: 57 gives step 5 and the
    // line "Sending: 50 %". Step 0 is never printed as a line.
    const int step = terminal_ ? whole : whole / kPercentPerLine;
    if (step == shown_ || (!terminal_ && step == 0)) {
        return;
    }
    shown_ = step;
    if (terminal_) {
        drawBarLine();
    } else {
        out_ << barLabel(bar) << ": " << step * kPercentPerLine << " %\n";
        out_.flush();
    }
}

void TextReport::writingMessageBlinked(bool /*shown*/) {
    if (!terminal_) {
        return;
    }
    // Each blink moves the spinner on by one of its four signs, back to the first after the last.
    spinnerStep_ = (spinnerStep_ + 1) % static_cast<int>(kSpinner.size());
    drawBarLine();
}

void TextReport::refusedToEnd(const std::string& message) {
    // On a line of its own, and the bar's line drawn again below it.
    const bool redraw = barLineOpen_;
    closeBarLine();
    err_ << message << '\n';
    err_.flush();
    if (redraw) {
        drawBarLine();
    }
}

void TextReport::drawBarLine() {
    // Integer arithmetic: 50 % gives 15 of 30 marks, 99 % gives 29.
    const int filled = percent_ * kBarWidth / 100;
    out_ << kRedraw << barLabel(bar_) << "  [" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << percent_ << " %";
    // The spinner shows only while writing is unfinished.
    if (bar_ == ProgressBar::Writing && percent_ < 100) {
        out_ << "  " << kSpinner.at(static_cast<std::size_t>(spinnerStep_));
    }
    out_.flush();
    barLineOpen_ = true;
}

void TextReport::closeBarLine() {
    if (barLineOpen_) {
        out_ << '\n';
        barLineOpen_ = false;
    }
}

void TextReport::ended(const UpdateEnd& end) {
    closeBarLine();
    // On success the alert is the outcome, with a blank line after it; on failure it goes to the
    // error stream below instead.
    if (end.exitStatus == ExitStatus::Success && end.alertKey != nullptr) {
        out_ << englishText(end.alertKey) << "\n\n";
    }
    if (end.noticeKey != nullptr) {
        out_ << englishText(end.noticeKey) << '\n';
    }
    if (!end.reason.empty()) {
        out_ << end.reason << '\n';
    }
    out_.flush();
    if (end.alertKey != nullptr && end.exitStatus != ExitStatus::Success) {
        // The key, the four hex digits of the status and the English text on one line.
        err_ << end.alertKey << " (status " << hexNumber(toUInt(end.status), 4)
             << "): " << englishText(end.alertKey) << '\n';
        if (!end.failedOperation.empty()) {
            err_ << "It failed while " << end.failedOperation << ": " << statusName(end.status) << ".\n";
        }
        err_.flush();
    }
}

} // namespace tov
