#pragma once

#include <QApplication>
#include <memory>
#include <optional>

namespace tov {

class Clock;
class LogBridge;
class StringTables;
class UsbBackend;

// The start-up of the desktop program, shared by the program and its demo: the command line,
// the application with its identity, the log (to the journal when a desktop session hands
// standard error to it), the string tables of the system's language, and the wizard on the
// given USB backend and clock, with its data folder beside the executable, its history of updates
// and the guard that keeps the computer awake while the printer is being changed.
class WizardProgram {
public:
    // The exit status when the command line ends the program before it starts: --help,
    // --version, or anything it does not take. Needs no application and no display.
    [[nodiscard]] static std::optional<int> answerCommandLine(int argc, char** argv);

    // A variant of the program (the demo) names itself with the text of a key of its own, in
    // its display name and window title, and keeps a history of its own.
    WizardProgram(int& argc, char** argv, const char* variantNameKey = nullptr);
    WizardProgram(const WizardProgram&) = delete;
    WizardProgram& operator=(const WizardProgram&) = delete;
    ~WizardProgram();

    // Opens the wizard and runs the application until the program ends; its exit status (2
    // without a window for an argument that the program does not take).
    int run(UsbBackend& usb, const Clock& clock);

private:
    QApplication application_;
    std::unique_ptr<LogBridge> log_;
    std::unique_ptr<StringTables> tables_;
    bool isVariant_ = false;
};

} // namespace tov
