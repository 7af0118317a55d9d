#include "PlayablePrinter.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tov::gadget {
namespace {

struct PlayableCase {
    const char* name;
    std::function<void(PrinterSpec&)> change;
    bool playable;
};

TEST(PlayablePrinterTest, TakesWhatThePrinterFunctionCanShowAndNothingElse) {
    const std::vector<PlayableCase> cases = {
        {"standard printer", [](PrinterSpec&) {}, true},
        {"held by another program for good", [](PrinterSpec& p) { p.heldByOtherClient = std::nullopt; },
         true},
        {"other device ID and product ID",
         [](PrinterSpec& p) {
             p.description.device.productID = 0x10E0;
             p.description.deviceId.commandSet = std::nullopt;
         },
         true},
        {"kernel driver in the model",
         [](PrinterSpec& p) { p.description.configuration.interfaces[0].kernelDriverBound = true; }, true},
        {"held for three claims", [](PrinterSpec& p) { p.heldByOtherClient = 3U; }, false},
        {"no access right", [](PrinterSpec& p) { p.accessDenied = true; }, false},
        {"unconfigured", [](PrinterSpec& p) { p.configured = false; }, false},
        {"printer interface 2", [](PrinterSpec& p) { p.description.configuration.interfaces[0].number = 2; },
         false},
        {"second interface",
         [](PrinterSpec& p) {
             InterfaceDescription second = p.description.configuration.interfaces[0];
             second.number = 1;
             p.description.configuration.interfaces.push_back(second);
         },
         false},
        {"no bulk-in pipe",
         [](PrinterSpec& p) {
             p.description.configuration.interfaces[0].alternateSettings[0].endpoints.pop_back();
         },
         false},
        {"interrupt pipe instead of bulk-in",
         [](PrinterSpec& p) {
             p.description.configuration.interfaces[0].alternateSettings[0].endpoints[1].type =
                 EndpointType::Interrupt;
         },
         false},
        {"wrong stated endpoint count",
         [](PrinterSpec& p) {
             p.description.configuration.interfaces[0].alternateSettings[0].statedEndpointCount = 3;
         },
         false},
        {"unidirectional interface",
         [](PrinterSpec& p) {
             p.description.configuration.interfaces[0].alternateSettings[0].interfaceProtocol = 1;
         },
         false},
    };
    for (const PlayableCase& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterSpec printer;
        printer.description = PrinterDescription::standard(0x1101);
        c.change(printer);
        const auto why = whyNotPlayable(printer);
        EXPECT_EQ(!why.has_value(), c.playable) << why.value_or("");
    }
}

} // namespace
} // namespace tov::gadget
