#pragma once

#include <filesystem>
#include <optional>

namespace tov {

class Clock;
class UsbBackend;

// How long the sending of all blocks but the first took: from the first block's bar update to
// the last one's, so that neither the mode shift nor the opening of the printer counts.
struct StageTime {
    double seconds = 0.0;
    // The share of the ROM data sent in that time (all but the first block).
    double share = 0.0;
};

// Runs the real wizard with the data folder on the printer that the USB stack shows, from the
// printer check until the send bar reaches 100, then closes it; none when the sending failed.
// The printer is to take the ROM data at once: in its update mode already, or taking them for
// ever.
[[nodiscard]] std::optional<StageTime> runSendingStage(UsbBackend& usb, const Clock& clock,
                                                       const std::filesystem::path& dataFolder);

} // namespace tov
