// The firmware updater's command line: the update without a window, on the real USB stack.
#include "cli/CliProgram.h"
#include "link/Clock.h"
#include "link/libusb/LibusbBackend.h"

int main(int argc, char** argv) {
    // First, so that no thread starts before the requests to end the program are taken over.
    tov::CliProgram program(argc, argv);
    if (const std::optional<int> ended = program.readCommandLine()) {
        return *ended;
    }
    tov::LibusbBackend usb;
    const tov::RealClock clock;
    return program.run(usb, clock);
}
