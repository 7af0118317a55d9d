#pragma once

#include "link/Status.h"

#include <functional>
#include <stop_token>

namespace tov {

class Clock;
struct UpdateJob;

// Shows a bar's new value and waits until it is shown; false when the stage is to give up.
using ShowProgress = std::function<bool(float percent)>;

// The second stage of an update, on its worker, with the printer open for the transfer: checks
// the ROM data file once more against the printer, then sends its ROM data region in blocks of
// 4096 bytes, showing the share sent after every block and polling the printer's status every
// 4 seconds. Success once the whole region went out.
[[nodiscard]] Status sendRomData(UpdateJob& job, const Clock& clock, std::stop_token stop,
                                 const ShowProgress& showProgress);

} // namespace tov
