#pragma once

namespace tov {

// Gives the application its names, its desktop entry and its icon, and the localized display
// name; called once the string tables are installed.
void applyProgramIdentity();

} // namespace tov
