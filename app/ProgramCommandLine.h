#pragma once

#include <QStringList>
#include <optional>

namespace tov {

// The command line of the program and its demo: --help and --version, nothing else. Both are
// answered before the application exists, so that they need no display; anything left once the
// application has taken Qt's own options is refused. Each gives the exit status when the program
// is to end at once.
class ProgramCommandLine {
public:
    // arguments: the command line, the program's path first; all of it before the application
    // exists, what the application left of it afterwards.
    explicit ProgramCommandLine(QStringList arguments);

    // Before the application exists: prints the help or the version on standard output, status
    // 0. Nothing otherwise.
    [[nodiscard]] std::optional<int> answerHelpOrVersion() const;
    // Once the application has taken Qt's own options: one line on standard error and status 2
    // for an option or argument that the program does not take. Nothing otherwise.
    [[nodiscard]] std::optional<int> refuseUnknown() const;

private:
    QStringList arguments_;
    QString programName_;
};

} // namespace tov
