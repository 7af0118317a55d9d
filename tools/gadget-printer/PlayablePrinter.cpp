/*
 * Decides whether a scenario's printer can be played on the kernel's printer function. It checks
 * the descriptor shape first and then the conditions that only the model could fake. It returns
 * the first reason it finds, or nothing.
 */
#include "PlayablePrinter.h"

#include <algorithm>

namespace tov::gadget {

namespace {

bool hasStandardShape(const ConfigurationDescription& configuration) {
    if (configuration.interfaces.size() != 1) {
        return false;
    }
    const InterfaceDescription& interface = configuration.interfaces.front();
    if (interface.number != 0 || interface.alternateSettings.size() != 1) {
        return false;
    }
    const AlternateSettingDescription& setting = interface.alternateSettings.front();
    // These must be the fixed 7/1/2 class, subclass and protocol that the printer function
    // reports.
    if (setting.interfaceClass != 7 || setting.interfaceSubClass != 1 || setting.interfaceProtocol != 2) {
        return false;
    }
    const auto bulk = [&setting](bool in) {
        return std::count_if(setting.endpoints.begin(), setting.endpoints.end(), [in](const auto& endpoint) {
            return endpoint.type == EndpointType::Bulk && endpoint.isIn() == in;
        });
    };
    // Alternate setting 0 with exactly two endpoints, one bulk in and one bulk out; an extra
    // interrupt endpoint makes the size 3 and fails, and so does any stated endpoint count.
    return setting.alternateSetting == 0 && setting.endpoints.size() == 2 && bulk(true) == 1 &&
           bulk(false) == 1 && !setting.statedEndpointCount;
}

} // namespace

std::optional<std::string> whyNotPlayable(const PrinterPlan& printer) {
    if (!hasStandardShape(printer.description.configuration)) {
        return "its USB descriptors differ from the printer function's (one interface 0 of class 7/1/2 "
               "with one bulk-out and one bulk-in endpoint)";
    }
    if (printer.accessDenied) {
        return "a device without access rights: the guest runs everything as root";
    }
    if (!printer.configured) {
        return "an unconfigured device: the guest's USB core configures it";
    }
    // An unset count and a count of zero both pass; only a positive number of claims is refused.
    if (printer.heldByOtherClient && *printer.heldByOtherClient > 0) {
        return "held for a number of claims: in the guest another program holds it for good or not at all";
    }
    return std::nullopt;
}

} // namespace tov::gadget
