/*
 * Dispatches a romtool command line by its first argument to one of the four commands, passing
 * them the remaining arguments. No arguments print the usage to err with kExitUsage, and a help
 * request prints it to out with kExitOk. An unknown command is reported with kExitUsage.
 */
#include "Romtool.h"

#include "Commands.h"

#include <ostream>

namespace tov::romtool {

namespace {

// The help text. Its exit status list describes what the commands return, so it must be kept in
// step with them.
constexpr const char* kUsage = R"(Usage: romtool COMMAND [OPTIONS]

Reads, checks and makes ROM data files (firmware images for the printer updater).

Commands:
  info FILE... [--json]
      Shows every header field of each file and the file check's verdict.
      --json prints one JSON object per file, one per line.
  check FILE...
      Prints "FILE: OK" or the first check the file fails.
  scan DIR [--device-version V] [--json]
      Lists the ROM data files below the data folder DIR in the program's order,
      tells the packaging (single-ROM, multi-ROM or multi-product-ID) and checks
      the start-up file (the first one). With --device-version, tells which file
      a printer whose firmware version is V gets, or why none.
  make --out FILE --version V --product-id ID [--name NAME]... [--flush-time S]
       [--pd] (--data FILE | --size N [--seed S])
      Writes a valid ROM data file: the header and the data of FILE, or N
      pseudo-random bytes made from the seed (default 0). Without --name the
      file gets one empty printer name. The version takes at most 8 bytes and
      a name at most 32 (UTF-8); the flush time 0 (default) stands for 150 s.
      Nothing is written when it fails.

Numbers are decimal or hexadecimal with 0x.

Exit status: 0 success; 1 a file failed (check: a check failed or a file can't
be read; info: a file can't be read; scan: the folder can't be listed, the
start-up file fails the check, or no file is selected; make: nothing written);
2 the command line is wrong.
)";

} // namespace

// Every command's error lines go through here, so each one starts with "romtool: ".
void reportError(std::ostream& err, const std::string& message) {
    err << "romtool: " << message << '\n';
}

int runRomtool(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    if (arguments.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string& command = arguments.front();
    // The empty case has returned above, so subspan(1) has a front to drop; the commands never see
    // their own name.
    const std::span<const std::string> rest = arguments.subspan(1);
    // Help is recognised only as the first argument, so "info --help" goes to runInfo.
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return kExitOk;
    }
    if (command == "info") {
        return runInfo(rest, out, err);
    }
    if (command == "check") {
        return runCheck(rest, out, err);
    }
    if (command == "scan") {
        return runScan(rest, out, err);
    }
    if (command == "make") {
        return runMake(rest, out, err);
    }
    reportError(err, "unknown command " + command + " (see romtool --help)");
    return kExitUsage;
}

} // namespace tov::romtool
