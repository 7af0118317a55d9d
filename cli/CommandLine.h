#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tov {

enum class Command { List, Check, Update, History };

// What the command line asks for.
struct CommandLineRequest {
    enum class Kind { Run, Help, Version, UsageError };
    Kind kind = Kind::UsageError;
    Command command = Command::List;
    std::optional<std::filesystem::path> dataFolder;
    bool yes = false;
    bool json = false;
    // With UsageError: what is wrong.
    std::string error;
};

// The command line of the command-line program: a command (list, check, update, history) and its
// options. A variant of the program may add options of its own, which the help does not show.
class CommandLine {
public:
    explicit CommandLine(const std::vector<QCommandLineOption>& hiddenOptions = {});

    [[nodiscard]] CommandLineRequest parse(const QStringList& arguments);
    // A hidden option's value as given; none when it was not given.
    [[nodiscard]] std::optional<QString> hiddenValue(const QString& name) const;

private:
    QCommandLineParser parser_;
    QCommandLineOption data_;
    QCommandLineOption yes_;
    QCommandLineOption json_;
    QCommandLineOption help_;
    QCommandLineOption version_;
};

// The text of --help, which is also the manual page's.
[[nodiscard]] std::string helpText(const std::string& programName);

} // namespace tov
