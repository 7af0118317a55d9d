// The demo: the program's wizard on a virtual printer in this process, with the sample ROM data
// file in the folder "Data" beside it, so that a whole update can be tried without a printer.
#include "app/WizardProgram.h"
#include "demo/DemoPrinter.h"
#include "link/Clock.h"
#include "rom/ApplicationDataFolder.h"
#include "sim/VirtualUsbBackend.h"
#include "sim/VirtualUsbBus.h"

int main(int argc, char** argv) {
    if (const std::optional<int> answered = tov::WizardProgram::answerCommandLine(argc, argv)) {
        return *answered;
    }
    tov::WizardProgram program(argc, argv, "DemoApplicationName");
    const tov::RealClock clock;
    tov::VirtualUsbBus bus(clock);
    tov::attachDemoPrinter(bus, tov::applicationDataFolder());
    tov::VirtualUsbBackend usb(bus);
    return program.run(usb, clock);
}
