#include "app/ProgramCommandLine.h"

#include "DesktopIdentity.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

namespace tov {

namespace {

constexpr int kAnswered = 0;
constexpr int kRefused = 2;

const QString kDescription = QStringLiteral(
    "Updates the firmware of a USB inkjet printer of ours with the ROM data files in the folder\n"
    "\"Data\" beside the program.\n"
    "\n"
    "Logging: QT_LOGGING_RULES=\"printer.*.debug=true\" adds every transfer and status poll.");

// The parser of the program's options.
struct Parser {
    Parser() {
        parser.setApplicationDescription(kDescription);
        // Not Qt's own help option, whose --help-all would list options of a QApplication that
        // does not exist yet.
        parser.addOption(
            {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")});
        parser.addVersionOption();
    }
    QCommandLineParser parser;
};

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

ProgramCommandLine::ProgramCommandLine(QStringList arguments)
    : arguments_(std::move(arguments)),
      programName_(arguments_.isEmpty() ? QString::fromLatin1(kProgramName)
                                        : QFileInfo(arguments_.first()).fileName()) {
}

std::optional<int> ProgramCommandLine::answerHelpOrVersion() const {
    Parser options;
    // Qt's own options are still in the line and count as unknown here: only --help and
    // --version are looked at.
    (void)options.parser.parse(arguments_);
    if (options.parser.isSet(QStringLiteral("help"))) {
        // Without an application the parser does not know the program's name.
        QString help = options.parser.helpText();
        print(stdout, help.replace(QStringLiteral("<executable_name>"), programName_));
        return kAnswered;
    }
    if (options.parser.isSet(QStringLiteral("version"))) {
        print(stdout,
              programName_ + QLatin1Char(' ') + QString::fromLatin1(kProgramVersion) + QLatin1Char('\n'));
        return kAnswered;
    }
    return std::nullopt;
}

std::optional<int> ProgramCommandLine::refuseUnknown() const {
    Parser options;
    QString problem;
    if (!options.parser.parse(arguments_)) {
        problem = options.parser.errorText();
    } else if (!options.parser.positionalArguments().isEmpty()) {
        problem = QStringLiteral("Unexpected argument '%1'.")
                      .arg(options.parser.positionalArguments().constFirst());
    }
    if (problem.isEmpty()) {
        return std::nullopt;
    }
    // One line, whatever the parser's text holds.
    print(stderr, programName_ + QStringLiteral(": ") + problem.simplified() +
                      QStringLiteral(" (--help lists the options)\n"));
    return kRefused;
}

} // namespace tov
