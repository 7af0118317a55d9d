/*
 * Decides from the ROM data's and the printer's version texts whether Start stays disabled,
 * comparing identifiers in multi-ROM mode and the leading version numbers otherwise.
 */
#include "app/VersionGate.h"

#include "link/DeviceId.h"
#include "rom/IdentifierMatch.h"
#include "rom/RomFile.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace tov {

namespace {

constexpr std::uint32_t kMultiRomMode = 1;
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
    const auto [end, error] = std::from_chars(version.data() + start, version.data() + version.size(), value);
    // Unparsable text, an out-of-range value, and "inf" or "nan", which from_chars accepts, all
    // give 0.
    if (error != std::errc{} || !std::isfinite(value)) {
        return 0.0;
    }
    return static_cast<double>(value);
}

bool versionGate(const DeviceId* device, const RomFile* rom, std::uint32_t appUpdateMode) {
    if (device == nullptr || rom == nullptr) {
        return false;
    }
    const auto& romVersion = rom->version();
    const auto& deviceVersion = device->version();
    if (!romVersion || !deviceVersion) {
        return false;
    }
    if (appUpdateMode == kMultiRomMode) {
        const auto romIdentifier = versionIdentifier(romVersion);
        const auto deviceIdentifier = versionIdentifier(deviceVersion);
        if (!romIdentifier || !deviceIdentifier ||
            !sameIdentifierIgnoringCase(*romIdentifier, *deviceIdentifier)) {
            return true;
        }
    }
    if (!device->isNormalMode()) {
        return false;
    }
    const double romNumber = leadingVersionNumber(*romVersion);
    const double deviceNumber = leadingVersionNumber(*deviceVersion);
    // Closed when the numbers are equal within the tolerance or the printer's is higher: ROM
    // "1.10" against printer "1.09" gives 1.1 and 1.09, a gap of 0.01, so false; against "1.10" it
    // is true. The tolerance also absorbs the float-to-double rounding.
    return std::fabs(romNumber - deviceNumber) < kSameVersion || deviceNumber - romNumber > kSameVersion;
}

} // namespace tov
