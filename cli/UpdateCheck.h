#pragma once

#include "link/Status.h"
#include "link/UsbBackend.h"
#include "update/SystemVersion.h"
#include "update/UpdatePlan.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tov {

class Clock;

// What the checks before Start found: the plan that Start would carry out, the status of the
// first check that failed, and whether the version gate holds Start back.
struct UpdateCheck {
    UpdatePlan plan;
    Status status = Status::Success;
    bool startHeldBack = false;
};

// The window's checks before Start, in its order: the data folder's start-up file and the
// system's version (its start-up checks), the printer check of step 1 and the version gate,
// which is asked only when the printer check succeeded. Blocks for the USB traffic.
[[nodiscard]] UpdateCheck checkForUpdate(UsbBackend& usb, const Clock& clock,
                                         const std::filesystem::path& dataFolder,
                                         const std::optional<SystemVersion>& systemVersion);

// Why the version gate holds Start back, in words.
[[nodiscard]] std::string heldBackReason(const UpdatePlan& plan);

} // namespace tov
