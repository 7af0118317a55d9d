/*
 * Compares a finished run with a scenario's expectations and produces the check lines for the
 * transcript. Checks collects one line per check and folds them all into one passed flag. Two
 * checks, that the run ended by itself and that every step ran, are always made. Each expectation
 * present adds one more. Printer expectations go through checkPrinter, which judges the ROM data
 * kind against the comparison that printerOutcome made.
 */
#include "tools/wizard-driver/RunOutcome.h"

#include "tools/wizard-driver/DriverNames.h"
#include "tools/wizard-driver/Transcript.h"

namespace tov::driver {

namespace {

class Checks {
public:
    void check(const std::string& what, bool holds, const std::string& otherwise) {
        // Every check adds its line even after a failure, so the transcript lists all failures.
        // passed stays false once any check fails.
        result_.lines.push_back("check " + what + (holds ? ": ok" : ": FAILED, " + otherwise));
        result_.passed = result_.passed && holds;
    }
    [[nodiscard]] CheckResult result() const { return result_; }

private:
    CheckResult result_;
};

std::string orNone(const std::optional<std::string>& text) {
    return text.value_or("none");
}

bool romDataHolds(const PrinterOutcome& printer, const RomDataExpectation& expected) {
    if (expected.kind == RomDataExpectation::Kind::None) {
        // "none" only asks that nothing was taken, so it needs no file to compare with.
        return printer.romBytes == 0;
    }
    // Every other kind needs a file, and the bytes taken must match the start of its region.
    if (!printer.romData || !printer.romData->sameBytes) {
        return false;
    }
    switch (expected.kind) {
    case RomDataExpectation::Kind::All:
        // With a region of 1048576 bytes, "all" needs 1048576 taken, "part" needs 1 to 1048575,
        // and "512 bytes" needs exactly 512.
        return printer.romBytes == printer.romData->regionSize;
    case RomDataExpectation::Kind::Part:
        return printer.romBytes > 0 && printer.romBytes < printer.romData->regionSize;
    case RomDataExpectation::Kind::Bytes:
        return printer.romBytes == expected.bytes;
    case RomDataExpectation::Kind::None:
        // None was handled before the switch, so it falls through to false.
        break;
    }
    return false;
}

std::string romDataName(const RomDataExpectation& expected) {
    switch (expected.kind) {
    case RomDataExpectation::Kind::None:
        return "none";
    case RomDataExpectation::Kind::All:
        return "all";
    case RomDataExpectation::Kind::Part:
        return "part";
    case RomDataExpectation::Kind::Bytes:
        return std::to_string(expected.bytes) + " bytes";
    }
    return "?";
}

void checkPrinter(Checks& checks, const PrinterOutcome& printer, const PrinterExpectation& expected) {
    const std::string what = "printer " + inQuotes(printer.name) + " ";
    if (expected.received) {
        checks.check(what + "received " + joined(*expected.received), printer.received == *expected.received,
                     "was " + joined(printer.received));
    }
    if (expected.romData) {
        checks.check(what + "rom-data " + romDataName(*expected.romData),
                     romDataHolds(printer, *expected.romData), "was " + romDataText(printer));
    }
    if (expected.state) {
        const std::string state(printerStateName(*expected.state));
        // A printer never plugged in fails a state check even when its default state equals the
        // expected one.
        checks.check(what + "state " + state, printer.pluggedIn && printer.state == *expected.state,
                     printer.pluggedIn ? "was " + std::string(printerStateName(printer.state))
                                       : "never plugged in");
    }
}

} // namespace

CheckResult checkOutcome(const RunOutcome& outcome, const Expectations& expect) {
    Checks checks;
    const std::string end(nameIn(kRunEndNames, outcome.end));
    // Only Terminated and Idle count as an end. A time limit or a stuck run fails this check.
    checks.check("run ended", outcome.end == RunEnd::Terminated || outcome.end == RunEnd::Idle,
                 "it ended " + end);
    checks.check("all steps run", outcome.stepsRun == outcome.steps,
                 std::to_string(outcome.steps - outcome.stepsRun) + " of " + std::to_string(outcome.steps) +
                     " not run");
    if (expect.end) {
        checks.check("end " + std::string(nameIn(kRunEndNames, *expect.end)), outcome.end == *expect.end,
                     "it ended " + end);
    }
    if (expect.step) {
        checks.check("step " + std::to_string(*expect.step), outcome.step == *expect.step,
                     "was " + std::to_string(outcome.step));
    }
    if (expect.state) {
        checks.check("state " + *expect.state, outcome.state == *expect.state,
                     "was " + orNone(outcome.state));
    }
    if (expect.lastAlert) {
        // Both sides are optionals, so an expected null matches only a run that saw no alert.
        checks.check("last alert " + orNone(*expect.lastAlert), outcome.lastAlert == *expect.lastAlert,
                     "was " + orNone(outcome.lastAlert));
    }
    if (expect.completion) {
        checks.check("completion " + *expect.completion, outcome.completion == *expect.completion,
                     outcome.completion ? "was " + *outcome.completion : "step 3 was never shown");
    }
    if (expect.beeps) {
        checks.check("beeps " + std::to_string(*expect.beeps), outcome.beeps == *expect.beeps,
                     "were " + std::to_string(outcome.beeps));
    }
    if (expect.printers) {
        // The index is bounded by both lists. A libusb run can report fewer printers than the plan
        // has, and the expectations beyond its list are then not checked.
        for (std::size_t index = 0; index < expect.printers->size() && index < outcome.printers.size();
             ++index) {
            checkPrinter(checks, outcome.printers[index], (*expect.printers)[index]);
        }
    }
    return checks.result();
}

} // namespace tov::driver
