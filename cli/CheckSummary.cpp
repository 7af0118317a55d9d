/*
 * Gathers, for check, what the data folder holds and what the checks before Start find against the
 * running kernel's version.
 */
#include "cli/CheckSummary.h"

namespace tov {

CheckSummary summarizeCheck(UsbBackend& usb, const Clock& clock, const std::filesystem::path& dataFolder) {
    CheckSummary summary;
    summary.dataFolder = dataFolder;
    summary.scan = scanDataFolder(dataFolder, std::nullopt).scan;
    summary.check = checkForUpdate(usb, clock, dataFolder, runningKernelVersion());
    return summary;
}

} // namespace tov
