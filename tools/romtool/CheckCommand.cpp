#include "CommandLine.h"
#include "Commands.h"
#include "rom/RomFileCheck.h"

#include <ostream>

namespace tov::romtool {

int runCheck(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    ParsedArguments parsed;
    if (auto problem = parseArguments(arguments, {}, parsed)) {
        reportError(err, "check: " + *problem);
        return kExitUsage;
    }
    if (parsed.operands.empty()) {
        reportError(err, "check: no file given");
        return kExitUsage;
    }
    int status = kExitOk;
    for (const std::string& path : parsed.operands) {
        const RomCheckResult result = checkRomFile(path);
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
