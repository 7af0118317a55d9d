#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace tov::romtool {

// Runs one romtool command line (without the program name); returns the exit status.
int runRomtool(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);

} // namespace tov::romtool
