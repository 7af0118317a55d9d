/*
 * Checks the text that statusText and printerStatusText give. Each status prints as "0x", its code
 * in upper-case hex of at least four digits, a space and its name; a value with no name prints its
 * full code and "Unknown".
 */
#include "link/Status.h"

#include "link/RomMode.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

TEST(Status, EachStatusHasItsNameAndCodeInText) {
    // Each row pairs a status with the exact text expected for it, so one loop checks them all.
    const struct {
        Status status;
        const char* text;
    } cases[] = {
        {Status::Success, "0x0000 Success"},
        {Status::RegistryFailed, "0x0200 RegistryFailed"},
        {Status::RomDataUnfit, "0x0B01 RomDataUnfit"},
        {Status::UnsupportedSystem, "0x8001 UnsupportedSystem"},
        {Status::SeveralPrinters, "0x9003 SeveralPrinters"},
        {Status::PrinterNotFound, "0x9004 PrinterNotFound"},
        {Status::PrinterStateRefused, "0x900B PrinterStateRefused"},
        {Status::DeviceIdUnreadable, "0x900C DeviceIdUnreadable"},
        {Status::TransferFailed, "0x900F TransferFailed"},
        {Status::WriteStatusFailed, "0x9011 WriteStatusFailed"},
        {static_cast<Status>(0x12345), "0x12345 Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusText(c.status), c.text);
    }
}

// A DeviceId with no STA field is described as unusable; once refilled, the text shows the STA
// value as read and the mode expected for it.
TEST(Status, APrintersStatusShowsItsFieldAndMode) {
    DeviceId printer;
    EXPECT_EQ(printerStatusText(printer), "no STA (Unusable)");
    ASSERT_TRUE(printer.refill("MDL:IJ;VER:1;STA:C0;DES:x;"));
    EXPECT_EQ(printerStatusText(printer), "STA C0 (WritingFinished)");
    ASSERT_TRUE(printer.refill("MDL:IJ;VER:1;STA:30;DES:x;"));
    EXPECT_EQ(printerStatusText(printer), "STA 30 (NormalBusy)");
}

} // namespace
} // namespace tov
