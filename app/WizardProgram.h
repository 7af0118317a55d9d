#pragma once

#include <QApplication>
#include <memory>

namespace tov {

class Clock;
class StringTables;
class UsbPlatform;

// The start-up of the desktop program, shared by the program and its demo: the application
// with its names and icon, the string tables of the system's language, and the wizard on the
// given USB platform and clock with its data folder beside the executable.
class WizardProgram {
public:
    // The application's display name is the text of the key (also the window title when it is
    // not the program's own name).
    WizardProgram(int& argc, char** argv, const char* displayNameKey = "ApplicationName");
    WizardProgram(const WizardProgram&) = delete;
    WizardProgram& operator=(const WizardProgram&) = delete;
    ~WizardProgram();

    // Opens the wizard and runs the application until the program ends; its exit status.
    int run(UsbPlatform& usb, const Clock& clock);

private:
    QApplication application_;
    std::unique_ptr<StringTables> tables_;
    bool titledByDisplayName_ = false;
};

} // namespace tov
