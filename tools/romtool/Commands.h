#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace tov::romtool {

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Each command gets the arguments after its name and returns the exit status. Results go to
// out; errors go to err as one line each, beginning "romtool: ".
int runInfo(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);
int runCheck(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);
int runScan(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);
int runMake(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);

// Writes "romtool: message" as one line to err.
void reportError(std::ostream& err, const std::string& message);

} // namespace tov::romtool
