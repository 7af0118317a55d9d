/*
 * Tests whyNotPlayable, which returns a reason when the gadget can't play a PrinterPlan and none
 * when it can. Each case changes the standard plan for 0x1101 in a single way and states whether
 * it must still be playable, so a failing case points at one rule.
 */
#include "PlayablePrinter.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tov::gadget {
namespace {

struct PlayableCase {
    const char* name;
    std::function<void(PrinterPlan&)> change;
    bool playable;
};

TEST(PlayablePrinterTest, TakesWhatThePrinterFunctionCanShowAndNothingElse) {
    // A plan held with no count, another product ID without a command set, or a kernel driver
    // bound in the model still plays. A count of held claims, denied access, an unconfigured
    // device or any change to the single interface's number, endpoints or protocol does not.
    const std::vector<PlayableCase> cases = {
        {"standard printer", [](PrinterPlan&) {}, true},
        {"held by another program for good", [](PrinterPlan& p) { p.heldByOtherClient = std::nullopt; },
         true},
        {"other device ID and product ID",
         [](PrinterPlan& p) {
             p.description.device.productID = 0x10E0;
             p.description.deviceId.commandSet = std::nullopt;
         },
         true},
        {"kernel driver in the model",
         [](PrinterPlan& p) { p.description.configuration.interfaces[0].kernelDriverBound = true; }, true},
        {"held for three claims", [](PrinterPlan& p) { p.heldByOtherClient = 3U; }, false},
        {"no access right", [](PrinterPlan& p) { p.accessDenied = true; }, false},
        {"unconfigured", [](PrinterPlan& p) { p.configured = false; }, false},
        {"printer interface 2", [](PrinterPlan& p) { p.description.configuration.interfaces[0].number = 2; },
         false},
        {"second interface",
         [](PrinterPlan& p) {
             InterfaceDescription second = p.description.configuration.interfaces[0];
             second.number = 1;
             p.description.configuration.interfaces.push_back(second);
         },
         false},
        {"no bulk-in pipe",
         [](PrinterPlan& p) {
             // Drops the last endpoint of the first setting, so that setting has one endpoint
             // fewer.
             p.description.configuration.interfaces[0].alternateSettings[0].endpoints.pop_back();
         },
         false},
        {"interrupt pipe instead of bulk-in",
         [](PrinterPlan& p) {
             p.description.configuration.interfaces[0].alternateSettings[0].endpoints[1].type =
                 EndpointType::Interrupt;
         },
         false},
        {"wrong stated endpoint count",
         [](PrinterPlan& p) {
             // The stated count no longer matches the endpoints listed.
             p.description.configuration.interfaces[0].alternateSettings[0].statedEndpointCount = 3;
         },
         false},
        {"unidirectional interface",
         [](PrinterPlan& p) {
             p.description.configuration.interfaces[0].alternateSettings[0].interfaceProtocol = 1;
         },
         false},
    };
    for (const PlayableCase& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterPlan printer;
        printer.description = PrinterDescription::standard(0x1101);
        c.change(printer);
        const auto why = whyNotPlayable(printer);
        // On a refusal the reason is printed, so a wrong verdict shows why it was given.
        EXPECT_EQ(!why.has_value(), c.playable) << why.value_or("");
    }
}

} // namespace
} // namespace tov::gadget
