/*
 * Checks how CommandLine turns an argument list into a CommandLineRequest: a Run request carrying
 * the command and its flags, a Help or Version request, or a UsageError whose error text names the
 * fault. Most cases go through parsed, which builds a fresh CommandLine for each parse, so no
 * state carries over between cases. Hidden options given to the constructor are accepted by parse
 * and read back through hiddenValue. helpText, a free function that takes only the program name,
 * builds the help that the last test checks line by line.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

// parse takes the first element as the program's name, as in argv, so one is put in front. With no
// hidden options given, a demo-only option such as clock-factor counts as unknown.
CommandLineRequest parsed(QStringList arguments, const std::vector<QCommandLineOption>& hidden = {}) {
    arguments.prepend(QStringLiteral("printer-firmware-updater-cli"));
    CommandLine line(hidden);
    return line.parse(arguments);
}

TEST(CommandLine, TakesEachCommandWithTheOptionsItKnows) {
    const CommandLineRequest list = parsed({QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(list.kind, CommandLineRequest::Kind::Run) << list.error;
    EXPECT_EQ(list.command, Command::List);
    EXPECT_TRUE(list.json);

    const CommandLineRequest check =
        parsed({QStringLiteral("check"), QStringLiteral("--data"), QStringLiteral("/srv/Data")});
    ASSERT_EQ(check.kind, CommandLineRequest::Kind::Run) << check.error;
    EXPECT_EQ(check.command, Command::Check);
    EXPECT_EQ(check.dataFolder, std::filesystem::path("/srv/Data"));

    // Options may come before the command, and both the separate form and the --data=value form
    // give the folder.
    const CommandLineRequest update = parsed({QStringLiteral("--json"), QStringLiteral("update"),
                                              QStringLiteral("-y"), QStringLiteral("--data=Data")});
    ASSERT_EQ(update.kind, CommandLineRequest::Kind::Run) << update.error;
    EXPECT_EQ(update.command, Command::Update);
    EXPECT_TRUE(update.yes);
    EXPECT_TRUE(update.json);
    EXPECT_EQ(update.dataFolder, std::filesystem::path("Data"));
    // Without -y or --yes the request does not agree in advance.
    EXPECT_FALSE(parsed({QStringLiteral("update")}).yes);

    const CommandLineRequest history = parsed({QStringLiteral("history"), QStringLiteral("--json")});
    ASSERT_EQ(history.kind, CommandLineRequest::Kind::Run) << history.error;
    EXPECT_EQ(history.command, Command::History);
    EXPECT_TRUE(history.json);
}

// Help and version win over everything else: -h after a command still asks for help, and an
// argument that would otherwise be unexpected does not turn --version into an error.
TEST(CommandLine, HelpAndVersionComeBeforeAnyCommand) {
    EXPECT_EQ(parsed({QStringLiteral("--help")}).kind, CommandLineRequest::Kind::Help);
    EXPECT_EQ(parsed({QStringLiteral("update"), QStringLiteral("-h")}).kind, CommandLineRequest::Kind::Help);
    EXPECT_EQ(parsed({QStringLiteral("-V")}).kind, CommandLineRequest::Kind::Version);
    EXPECT_EQ(parsed({QStringLiteral("--version"), QStringLiteral("nonsense")}).kind,
              CommandLineRequest::Kind::Version);
}

TEST(CommandLine, RefusesWhatNoCommandTakes) {
    // Each row pairs arguments with a piece of the expected message. Searching with find rather
    // than testing equality lets the message carry more words around that piece.
    const std::pair<QStringList, const char*> rows[] = {
        {{}, "no command given"},
        {{QStringLiteral("upgrade")}, "unknown command: upgrade"},
        {{QStringLiteral("list"), QStringLiteral("check")}, "unexpected argument: check"},
        {{QStringLiteral("list"), QStringLiteral("--data"), QStringLiteral("Data")}, "list takes no --data"},
        {{QStringLiteral("list"), QStringLiteral("--yes")}, "list takes no --yes"},
        {{QStringLiteral("check"), QStringLiteral("--yes")}, "check takes no --yes"},
        {{QStringLiteral("check"), QStringLiteral("--json")}, "check takes no --json"},
        {{QStringLiteral("history"), QStringLiteral("--data"), QStringLiteral("Data")}, "history takes no --data"},
        {{QStringLiteral("history"), QStringLiteral("--yes")}, "history takes no --yes"},
        {{QStringLiteral("update"), QStringLiteral("--force")}, "Unknown option 'force'"},
        {{QStringLiteral("update"), QStringLiteral("--data")}, "Missing value after '--data'"},
        // The demo's options are the demo's alone.
        {{QStringLiteral("update"), QStringLiteral("--clock-factor"), QStringLiteral("10")},
         "Unknown option 'clock-factor'"},
    };
    for (const auto& [arguments, error] : rows) {
        // Names the failing row in the test output, since all rows share one test.
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLineRequest request = parsed(arguments);
        EXPECT_EQ(request.kind, CommandLineRequest::Kind::UsageError);
        EXPECT_NE(request.error.find(error), std::string::npos) << request.error;
    }
}

TEST(CommandLine, AVariantsOwnOptionsAreTakenButNotShown) {
    const QCommandLineOption clockFactor(QStringLiteral("clock-factor"), QString(), QStringLiteral("N"));
    CommandLine line({clockFactor});
    // Here parse is called directly, so "demo" plays the program's name.
    const CommandLineRequest request = line.parse({QStringLiteral("demo"), QStringLiteral("check"),
                                                   QStringLiteral("--clock-factor"), QStringLiteral("50")});
    ASSERT_EQ(request.kind, CommandLineRequest::Kind::Run) << request.error;
    EXPECT_EQ(line.hiddenValue(QStringLiteral("clock-factor")), QStringLiteral("50"));
    // The help is built from the program name alone, without the CommandLine, and it shows no
    // hidden option.
    EXPECT_EQ(helpText("demo").find("clock-factor"), std::string::npos);
}

TEST(CommandLine, TheHelpListsEveryCommandOptionAndExitStatus) {
    const std::string help = helpText("printer-firmware-updater-cli");
    // The usage line must open the help, at position zero.
    EXPECT_EQ(help.find("Usage: printer-firmware-updater-cli COMMAND"), 0U);
    // The leading newline and two spaces make each command and each exit status match only at the
    // start of an indented line, not anywhere in the prose.
    for (const char* word :
         {"\n  list ", "\n  check ", "\n  update ", "\n  history ", "--data DIR", "--yes", "--json", "--help", "--version",
          "\nExit status:\n", "\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  5 "}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

} // namespace
} // namespace tov
