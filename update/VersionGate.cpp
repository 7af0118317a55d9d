/*
 * Reads the number at the start of a version text and uses it to decide whether Start stays
 * disabled.
 */
#include "update/VersionGate.h"

#include "update/UpdatePlan.h"
#include "update/VersionIdentifiers.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace tov {

namespace {

// Versions closer than this are the same.
constexpr double kSameVersion = 0.00001;

} // namespace

double leadingVersionNumber(std::string_view version) {
    std::size_t start = 0;
    while (start < version.size() && std::isspace(static_cast<unsigned char>(version[start])) != 0) {
        ++start;
    }
    // from_chars takes a minus sign but not a plus sign.
    if (start < version.size() && version[start] == '+' && start + 1 < version.size() &&
        version[start + 1] != '-') {
        ++start;
    }
    float value = 0.0F;
    // Any text after the number is ignored. For example, "2.5b" reads as 2.5.
    const auto [end, error] = std::from_chars(version.data() + start, version.data() + version.size(), value);
    // A number out of range, infinity or NaN also reads as 0.
    if (error != std::errc{} || !std::isfinite(value)) {
        return 0.0;
    }
    return static_cast<double>(value);
}

bool isStartHeldBack(const UpdatePlan& plan) {
    if (plan.rom == nullptr || !plan.printer) {
        return false;
    }
    const auto& romVersion = plan.rom->version();
    const auto& printerVersion = plan.printer->deviceId.version();
    if (!romVersion || !printerVersion) {
        return false;
    }
    if (plan.mode == UpdateMode::MultiRom && !versionIdentifiersMatch(plan.printer->deviceId, *plan.rom)) {
        return true;
    }
    if (!plan.printer->inNormalMode) {
        return false;
    }
    const double romNumber = leadingVersionNumber(*romVersion);
    const double printerNumber = leadingVersionNumber(*printerVersion);
    // Start is held back when the numbers are equal within 0.00001 or the printer's is larger. For
    // example, ROM "1.1" against printer "1.10" is held back, while ROM "1.2" against printer
    // "1.1" is not.
    return std::fabs(romNumber - printerNumber) < kSameVersion || printerNumber - romNumber > kSameVersion;
}

} // namespace tov
