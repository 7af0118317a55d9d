#pragma once

namespace tov {

// Waits of the update that a front end needs to tell how long an update may still take.

// Least time between two status polls, while sending and while the printer writes.
inline constexpr double kStatusPollSeconds = 4.0;
// Between the end of the transfer and the start of the write wait.
inline constexpr double kPauseAfterSendingSeconds = 5.0;
// After the printer has said that it finished writing.
inline constexpr double kPauseAfterFinishSeconds = 1.0;

} // namespace tov
