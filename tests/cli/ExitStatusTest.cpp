/*
 * Checks the two mappings from an operation's Status to the process's ExitStatus.
 * exitStatusForCheck keys on the status alone. It gives NoPrinter for PrinterNotFound,
 * SeveralPrinters and RegistryFailed, and FailedBeforeChange for the other rows, including a
 * number cast to Status outside the named ones. exitStatusForUpdate also weighs the ROM mode
 * recorded when the shift command went out, so one status can map two ways: PrinterNotFound gives
 * NoPrinter with no mode but FailedWhileChanging at NormalReady.
 */
#include "cli/ExitStatus.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

TEST(ExitStatus, AChecksFailureIsNoPrinterWhenThePrinterCannotBeHadAndOtherwiseAFailureBeforeAnyChange) {
    const std::pair<Status, ExitStatus> rows[] = {
        {Status::Success, ExitStatus::Success},
        {Status::PrinterNotFound, ExitStatus::NoPrinter},
        {Status::SeveralPrinters, ExitStatus::NoPrinter},
        {Status::RegistryFailed, ExitStatus::NoPrinter},
        {Status::RomDataUnfit, ExitStatus::FailedBeforeChange},
        {Status::UnsupportedSystem, ExitStatus::FailedBeforeChange},
        {Status::PrinterStateRefused, ExitStatus::FailedBeforeChange},
        {Status::DeviceIdUnreadable, ExitStatus::FailedBeforeChange},
        {static_cast<Status>(0x1234), ExitStatus::FailedBeforeChange},
    };
    for (const auto& [status, expected] : rows) {
        // toUInt gives the numeric status for the trace, so a failure names its row.
        SCOPED_TRACE(toUInt(status));
        EXPECT_EQ(exitStatusForCheck(status), expected);
    }
}

TEST(ExitStatus,
     AnUpdateThatFailedCountsAsChangingThePrinterOnceTheShiftCommandWentOutOrItWasInItsUpdateMode) {
    struct Row {
        Status status;
        std::optional<RomMode> romModeAtShift;
        ExitStatus expected;
    };
    // Success maps to Success in either mode. Among failures, NormalRefused, Unusable or no mode
    // at all keeps the outcome before any change; NormalReady or Flush makes it
    // FailedWhileChanging.
    const Row rows[] = {
        {Status::Success, RomMode::NormalReady, ExitStatus::Success},
        {Status::Success, RomMode::Flush, ExitStatus::Success},
        // Stopped before the shift command: the printer is as it was.
        {Status::PrinterNotFound, std::nullopt, ExitStatus::NoPrinter},
        {Status::DeviceIdUnreadable, std::nullopt, ExitStatus::FailedBeforeChange},
        {Status::PrinterStateRefused, RomMode::NormalRefused, ExitStatus::FailedBeforeChange},
        {Status::PrinterStateRefused, RomMode::Unusable, ExitStatus::FailedBeforeChange},
        // The shift command went out (it may have failed on the way), or the printer was in its
        // update mode: it may need attention.
        {Status::TransferFailed, RomMode::NormalReady, ExitStatus::FailedWhileChanging},
        {Status::PrinterStateRefused, RomMode::NormalReady, ExitStatus::FailedWhileChanging},
        {Status::TransferFailed, RomMode::Flush, ExitStatus::FailedWhileChanging},
        {Status::WriteStatusFailed, RomMode::NormalReady, ExitStatus::FailedWhileChanging},
        {Status::PrinterNotFound, RomMode::NormalReady, ExitStatus::FailedWhileChanging},
    };
    for (const Row& row : rows) {
        // An absent mode prints as -1, so rows that differ only there stay apart in the trace.
        SCOPED_TRACE(testing::Message() << toUInt(row.status) << " at ROM mode "
                                        << (row.romModeAtShift ? static_cast<int>(*row.romModeAtShift) : -1));
        // The third field is false in every row.
        EXPECT_EQ(exitStatusForUpdate(UpdateOutcome{row.status, row.romModeAtShift, false}), row.expected);
    }
}

} // namespace
} // namespace tov
