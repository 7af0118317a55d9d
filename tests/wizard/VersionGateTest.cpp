/*
 * Checks versionGate, which decides from the printer's and the ROM data's version texts whether
 * starting the update is held back. The number at the start of each text is read, so trailing
 * letters are ignored and text without a leading number reads as zero. With the numbers, the start
 * is held back when the ROM number is not above the printer's, and only while the printer is in
 * normal mode. A missing device, ROM or version text never holds it back. In mode 1, differing
 * identifiers hold the start back in any mode, and a matching identifier falls back to the number
 * rule.
 */
#include "app/VersionGate.h"

#include "link/DeviceId.h"
#include "rom/RomFile.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tov {
namespace {

// Leading spaces and a sign are accepted, reading stops at the first character that is not part of
// the number, and no leading number gives 0. The expected values are float literals widened to
// double, so results are compared at float precision.
TEST(VersionGate, ReadsTheNumberAtTheStartOfAVersion) {
    const struct {
        const char* text;
        double number;
    } rows[] = {
        {"1.10", 1.1F},   {"1.1", 1.1F}, {"  2.5B", 2.5F}, {"+3.25", 3.25F}, {"-1.5", -1.5F},
        {"1.000A", 1.0F}, {"A1.0", 0.0}, {"", 0.0},        {".5", 0.5F},     {"7", 7.0F},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(leadingVersionNumber(row.text), row.number);
    }
}

// Trace for "printer version without a number": X reads as 0 and 1.0 is above it, so nothing is
// held back. For "ROM version without a number" the 0 is on the ROM side, so the start is held
// back.
TEST(VersionGate, HoldsStartBackWhenTheRomDataIsNotNewerOrDoesNotFit) {
    const std::optional<std::string> none;
    const struct {
        const char* what;
        bool hasDevice;
        bool hasRom;
        std::optional<std::string> romVersion;
        std::optional<std::string> deviceVersion;
        bool normalMode;
        std::uint32_t mode;
        bool gate;
    } rows[] = {
        {"no device model", false, true, "1.2A", "1.1A", true, 0, false},
        {"no ROM model", true, false, "1.2A", "1.1A", true, 0, false},
        {"no ROM version", true, true, none, "1.1A", true, 0, false},
        {"no printer version", true, true, "1.2A", none, true, 0, false},
        {"ROM data newer", true, true, "1.2A", "1.1A", true, 0, false},
        {"ROM data newer by 0.0001", true, true, "1.0001", "1.0000", true, 0, false},
        {"same version written differently", true, true, "1.10", "1.1", true, 0, true},
        {"printer newer", true, true, "1.1A", "1.2A", true, 0, true},
        {"printer in flush mode", true, true, "1.1A", "1.2A", false, 0, false},
        {"printer version without a number", true, true, "1.0", "X", true, 0, false},
        {"ROM version without a number", true, true, "X", "1.0", true, 0, true},
        {"multi-product-ID mode reads the numbers", true, true, "1.1A", "1.1A", true, 2, true},
        {"multi-ROM: identifiers differ", true, true, "1.2A", "1.1B", true, 1, true},
        {"multi-ROM: identifiers differ in flush mode", true, true, "1.2A", "1.1B", false, 1, true},
        {"multi-ROM: same identifier in another case", true, true, "1.2a", "1.1A", true, 1, false},
        {"multi-ROM: same identifier, printer newer", true, true, "1.1A", "1.2A", true, 1, true},
        {"multi-ROM: same identifier in flush mode", true, true, "1.1A", "1.2A", false, 1, false},
        {"multi-ROM: empty ROM version has no identifier", true, true, "", "1.1A", true, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DeviceId device;
        device.setVersion(row.deviceVersion);
        device.setIsNormalMode(row.normalMode);
        RomFile rom;
        rom.setVersion(row.romVersion);
        // A row without a device or a ROM passes null for it.
        EXPECT_EQ(versionGate(row.hasDevice ? &device : nullptr, row.hasRom ? &rom : nullptr, row.mode),
                  row.gate);
    }
}

} // namespace
} // namespace tov
