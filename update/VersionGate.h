#pragma once

#include <string_view>

namespace tov {

struct UpdatePlan;

// The number at the start of a version text, after any white space, read in single precision
// (as "1.10" reads as 1.1); 0 when there is none.
[[nodiscard]] double leadingVersionNumber(std::string_view version);

// Whether Start stays disabled because the ROM data does not fit the printer or is no newer than
// its firmware. Open (false) when the plan lacks the file, the printer or either version. In
// multi-ROM mode version identifiers that differ, or that are missing, hold it back; a printer
// found in its update mode is never held back by the version numbers.
[[nodiscard]] bool isStartHeldBack(const UpdatePlan& plan);

} // namespace tov
