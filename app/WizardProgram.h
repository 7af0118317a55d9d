#pragma once

#include <QApplication>
#include <memory>

namespace tov {

class Clock;
class StringTables;
class UsbBackend;

// The start-up of the desktop program, shared by the program and its demo: the application
// with its identity, the string tables of the system's language, and the wizard on the given
// USB backend and clock, with its data folder beside the executable and the guard that keeps
// the computer awake while the printer is being changed.
class WizardProgram {
public:
    // A variant of the program (the demo) names itself with the text of a key of its own, in
    // its display name and window title.
    WizardProgram(int& argc, char** argv, const char* variantNameKey = nullptr);
    WizardProgram(const WizardProgram&) = delete;
    WizardProgram& operator=(const WizardProgram&) = delete;
    ~WizardProgram();

    // Opens the wizard and runs the application until the program ends; its exit status.
    int run(UsbBackend& usb, const Clock& clock);

private:
    QApplication application_;
    std::unique_ptr<StringTables> tables_;
    bool isVariant_ = false;
};

} // namespace tov
