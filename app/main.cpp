// The firmware updater: the wizard on the real USB stack.
#include "app/WizardProgram.h"
#include "link/Clock.h"
#include "link/libusb/LibusbBackend.h"

int main(int argc, char** argv) {
    if (const std::optional<int> answered = tov::WizardProgram::answerCommandLine(argc, argv)) {
        return *answered;
    }
    tov::WizardProgram program(argc, argv);
    tov::LibusbBackend usb;
    const tov::RealClock clock;
    return program.run(usb, clock);
}
