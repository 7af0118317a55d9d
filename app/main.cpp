// The firmware updater: the wizard on the real USB stack.
#include "app/WizardProgram.h"
#include "link/Clock.h"
#include "link/libusb/LibusbBackend.h"

int main(int argc, char** argv) {
    tov::WizardProgram program(argc, argv);
    tov::LibusbBackend usb;
    const tov::RealClock clock;
    return program.run(usb, clock);
}
