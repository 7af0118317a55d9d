#pragma once

#include "cli/CommandLine.h"
#include "cli/EnglishTexts.h"
#include "cli/QuitSignals.h"
#include "qtcore/LogBridge.h"

#include <QCoreApplication>
#include <filesystem>
#include <optional>
#include <vector>

namespace tov {

class Clock;
class UsbBackend;

// The start-up of the command-line program, shared by the program and its demo: the requests
// to end the program taken over before anything else, the application without widgets, the
// log, the window's English texts and the command line. The program's name is its file's name.
class CliProgram {
public:
    enum class Variant { Program, Demo };

    // The demo keeps a history of its own and may take options of its own, hidden from the help.
    CliProgram(int& argc, char** argv, Variant variant = Variant::Program,
               const std::vector<QCommandLineOption>& hiddenOptions = {});
    CliProgram(const CliProgram&) = delete;
    CliProgram& operator=(const CliProgram&) = delete;

    // Reads the command line; an exit status when the program ends here: after the help or the
    // version, or on a usage error.
    [[nodiscard]] std::optional<int> readCommandLine();
    [[nodiscard]] std::optional<QString> hiddenValue(const QString& name) const {
        return commandLine_.hiddenValue(name);
    }
    // The folder of ROM data files: --data, or the folder Data beside the program.
    [[nodiscard]] std::filesystem::path dataFolder() const;

    // Runs the command read; its exit status. A request to end the program that is granted ends
    // it by its signal once everything has been let go.
    int run(UsbBackend& usb, const Clock& clock);

private:
    QuitSignals quit_;
    QCoreApplication application_;
    LogBridge log_;
    Variant variant_;
    EnglishTexts texts_;
    CommandLine commandLine_;
    CommandLineRequest request_;
};

} // namespace tov
