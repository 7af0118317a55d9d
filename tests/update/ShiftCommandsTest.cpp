/*
 * Checks that the printer commands the update sends match copies the host simulation builds
 * separately, byte for byte and at fixed lengths, and that the XML update-mode command is a single
 * line that ends with one zero byte and names the vendor host in both of its namespaces.
 */
#include "update/ShiftCommands.h"

#include "tests/sim/support/HostCommands.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

std::vector<std::uint8_t> bytesOf(std::span<const std::uint8_t> command) {
    return {command.begin(), command.end()};
}

// Each command against a copy written apart from it, byte for byte.
TEST(ShiftCommands, EachCommandIsByteForByteTheOneThePrinterKnows) {
    // Each row pairs a command with its separately built copy and its expected length. The lengths
    // 335 and 331 differ by 4, which fits a host name two bytes shorter appearing twice.
    const struct {
        const char* what;
        std::vector<std::uint8_t> command;
        std::vector<std::uint8_t> expected;
        std::size_t size;
    } rows[] = {
        {"settings block", bytesOf(kSettingsCommandBlock), hostSettingsBlock(), 83},
        {"update-mode block", bytesOf(kUpdateModeCommandBlock), hostUpdateModeBlock(), 35},
        {"XML command on the default host", xmlUpdateModeCommand("printers.test"),
         hostXmlCommand("printers.test"), 335},
        {"XML command on another host", xmlUpdateModeCommand("example.org"), hostXmlCommand("example.org"),
         331},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Checking the length on its own means a length change is reported even if the other copy
        // changed the same way.
        EXPECT_EQ(row.command.size(), row.size);
        EXPECT_EQ(row.command, row.expected);
    }
}

TEST(ShiftCommands, TheXmlCommandIsOneLineEndedByItsZeroByte) {
    const std::vector<std::uint8_t> command = xmlUpdateModeCommand();
    ASSERT_FALSE(command.empty());
    EXPECT_EQ(command.back(), 0);
    // Drops the trailing zero byte, so the checks below look at the text alone and a second zero
    // inside it would be found.
    const std::string text(command.begin(), command.end() - 1);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.find_first_of("\r\n\t"), std::string::npos);
    EXPECT_NE(text.find(std::string("http://") + kVendorHost + "/ns/cmd/2008/07/common/"), std::string::npos);
    EXPECT_NE(text.find(std::string("http://") + kVendorHost + "/ns/cmd/2008/07/melto/"), std::string::npos);
}

} // namespace
} // namespace tov
