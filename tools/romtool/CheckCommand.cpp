/*
 * Runs romtool's check command. It checks each file operand in order, printing "OK" or the failing
 * reason to out. A file that can't be read is reported on err instead. The status is failed if any
 * file did not pass.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "rom/RomFileCheck.h"

#include <ostream>

namespace tov::romtool {

int runCheck(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    CommandLine line;
    if (auto problem = line.parse(arguments)) {
        reportError(err, "check: " + *problem);
        return kExitUsage;
    }
    if (line.operands().empty()) {
        reportError(err, "check: no file given");
        return kExitUsage;
    }
    int status = kExitOk;
    for (const std::string& path : line.operands()) {
        const RomCheckResult result = checkRomFile(path);
        // A file that can't be read is an error on err, while a file that fails the check is a
        // normal result on out; both make the status failed, and the remaining files are still
        // checked.
        if (result.unreadable()) {
            reportError(err, path + ": " + result.reason);
            status = kExitFailed;
        } else if (result.passed()) {
            out << path << ": OK\n";
        } else {
            out << path << ": " << result.reason << '\n';
            status = kExitFailed;
        }
    }
    return status;
}

} // namespace tov::romtool
