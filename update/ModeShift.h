#pragma once

#include "link/Status.h"

#include <cstdint>
#include <stop_token>

namespace tov {

class Clock;
struct UpdateJob;

// The first stage of an update, on its worker: finds and opens the printer, checks that it may be
// updated, waits while it is busy, sends the command that switches it into its update mode
// (unless it is there already) and waits until it is back on the bus in that mode. Notes in the
// job the ROM mode met and which command went out. The link is closed whatever the outcome.
[[nodiscard]] Status shiftIntoFlushMode(UpdateJob& job, const Clock& clock, std::stop_token stop);

// The product ID under which the printer is opened for the transfer after the shift.
[[nodiscard]] std::uint32_t transferProductId(const UpdateJob& job);

} // namespace tov
