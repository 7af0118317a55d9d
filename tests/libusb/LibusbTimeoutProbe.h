#pragma once

#include "sim/SimTypes.h"

namespace tov::testing {

// The time-out that libusb gave the transfer it submitted last, taken once (none when it armed
// no timer since the last take). URBs carry no time-out: libusb reads the monotonic clock, adds
// the transfer's time-out and arms its timer file descriptor for that moment, just before it
// submits the URB. This test program defines clock_gettime and timerfd_settime in place of the
// C library's, to note both.
[[nodiscard]] SimTimeout takeLibusbTimeout();

} // namespace tov::testing
