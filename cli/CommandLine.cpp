/*
 * Parses the command-line program's arguments into a request with Qt's command-line parser, and
 * holds the text of --help. The constructor registers the visible options and, hidden from the
 * help, any that a variant adds. parse then settles help and version first, requires exactly one
 * known command word, and refuses options that the command does not take. hiddenValue reads the
 * hidden options only after parse has run, since only then does the parser hold their values.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tov {

namespace {

// parse matches the first positional argument against these words exactly, so case counts: "List"
// is an unknown command.
constexpr std::array<std::pair<const char*, Command>, 4> kCommands{{
    {"list", Command::List},
    {"check", Command::Check},
    {"update", Command::Update},
    {"history", Command::History},
}};

// The help after "Usage: " and the program's name.
constexpr const char* kHelpAfterName =
    " COMMAND [OPTION]...\n"
    "Updates the firmware of our USB inkjet printers without a window, with the same checks, order\n"
    "and waits as the desktop program: for administrators, over ssh, in scripts and from\n"
    "configuration management.\n"
    "\n"
    "Commands:\n"
    "  list      list our printers on USB: bus and address, product ID, model (MDL), firmware\n"
    "            version (VER), status (STA) with its ROM mode in words, and whether another\n"
    "            program holds the printer\n"
    "  check     say what an update would do, without changing anything: the packaging of the\n"
    "            data folder, the printer found, the ROM data file chosen, the current and new\n"
    "            versions, whether the version gate lets the update start, and otherwise why not\n"
    "  update    update the printer's firmware: switch it into its update mode, send it the ROM\n"
    "            data and wait while it writes them into its flash memory\n"
    "  history   show the update attempts recorded on this machine, by this program and by the\n"
    "            desktop program: when, which printer, the versions before and after, the ROM\n"
    "            data file, the result and how long it took\n"
    "\n"
    "Options:\n"
    "      --data DIR    the folder of ROM data files (check, update); by default the folder\n"
    "                    Data beside the program file, as the desktop program reads it\n"
    "  -y, --yes         update without asking first; without a terminal to ask on, update\n"
    "                    does nothing unless it is given\n"
    "      --json        list: one JSON array; update: one JSON object per line for each event\n"
    "                    (the checks, each state, progress at most every 1 %, the end with the\n"
    "                    status code and the message key); history: one JSON record per line,\n"
    "                    as the history file keeps them\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "\n"
    "Interruptions:\n"
    "  While the printer is being changed (switched into its update mode, sent the ROM data,\n"
    "  writing them), Ctrl+C, SIGTERM and SIGHUP are refused with a message that says why and how\n"
    "  long the update may still take, and the computer is kept from sleeping and shutting down\n"
    "  through systemd-logind where it runs. At any other time they end the program at once.\n"
    "\n"
    "Exit status:\n"
    "  0   the printer was updated; list: a printer was read; check: the update may start;\n"
    "      history: the history was read (it may be empty)\n"
    "  1   nothing to do: the version gate is closed (the printer's firmware is as new as the ROM\n"
    "      data or newer, or the version identifiers differ), or the question was answered no;\n"
    "      history: the history could not be read\n"
    "  2   usage error, or update without --yes and without a terminal to ask on\n"
    "  3   no printer, more than one, or no access to it\n"
    "  4   the update failed before the printer was changed: the printer is as it was\n"
    "  5   the update failed while the printer was being changed: it may need attention, and\n"
    "      the message says what to do\n";

// A request whose kind stays UsageError, the default, carrying the message that readCommandLine
// prints.
CommandLineRequest usageError(std::string error) {
    CommandLineRequest request;
    request.error = std::move(error);
    return request;
}

} // namespace

// Every option but --data is a flag; --data takes a value shown as DIR. The descriptions stay
// empty because helpText, not the parser, writes the help.
CommandLine::CommandLine(const std::vector<QCommandLineOption>& hiddenOptions)
    : data_(QStringLiteral("data"), QString(), QStringLiteral("DIR")),
      yes_({QStringLiteral("y"), QStringLiteral("yes")}, QString()), json_(QStringLiteral("json"), QString()),
      help_({QStringLiteral("h"), QStringLiteral("help")}, QString()),
      version_({QStringLiteral("V"), QStringLiteral("version")}, QString()) {
    parser_.addOptions({data_, yes_, json_, help_, version_});
    // Each hidden option is taken by value, so that its flag is set on the copy before the parser
    // takes it.
    for (QCommandLineOption option : hiddenOptions) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser_.addOption(option);
    }
}

std::optional<QString> CommandLine::hiddenValue(const QString& name) const {
    // Checked first, so that an option not given reads as none rather than as an empty value.
    if (!parser_.isSet(name)) {
        return std::nullopt;
    }
    return parser_.value(name);
}

CommandLineRequest CommandLine::parse(const QStringList& arguments) {
    // An unknown option, or --data without its value, fails here with the parser's own message.
    if (!parser_.parse(arguments)) {
        return usageError(parser_.errorText().toStdString());
    }
    CommandLineRequest request;
    // Help and version win over everything else, even a missing or unknown command: "frobnicate
    // --help" shows the help.
    if (parser_.isSet(help_)) {
        request.kind = CommandLineRequest::Kind::Help;
        return request;
    }
    if (parser_.isSet(version_)) {
        request.kind = CommandLineRequest::Kind::Version;
        return request;
    }
    const QStringList words = parser_.positionalArguments();
    if (words.isEmpty()) {
        return usageError("no command given (list, check, update or history)");
    }
    // Only the first word names the command: "update extra" finds update and is then refused for
    // its second word.
    const auto known = std::ranges::find_if(
        kCommands, [&words](const auto& entry) { return words.constFirst() == QLatin1String(entry.first); });
    if (known == kCommands.end()) {
        return usageError("unknown command: " + words.constFirst().toStdString());
    }
    if (words.size() > 1) {
        return usageError("unexpected argument: " + words.at(1).toStdString());
    }
    request.command = known->second;
    request.yes = parser_.isSet(yes_);
    request.json = parser_.isSet(json_);
    if (parser_.isSet(data_)) {
        request.dataFolder = parser_.value(data_).toStdString();
    }
    const std::string name = known->first;
    // The per-command option rules: --data only for check and update, --yes only for update, and
    // --json for all but check. For example, "list --data x" is refused as "list takes no --data".
    if ((request.command == Command::List || request.command == Command::History) && request.dataFolder) {
        return usageError(name + " takes no --data");
    }
    if (request.command != Command::Update && request.yes) {
        return usageError(name + " takes no --yes");
    }
    if (request.command == Command::Check && request.json) {
        return usageError("check takes no --json");
    }
    // The kind becomes Run only once every rule has passed, so each early return above keeps
    // UsageError.
    request.kind = CommandLineRequest::Kind::Run;
    return request;
}

std::string helpText(const std::string& programName) {
    // The program's name goes between "Usage: " and the text, so the help names the program as it
    // was started.
    return "Usage: " + programName + kHelpAfterName;
}

} // namespace tov
