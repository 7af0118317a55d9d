/*
 * Answers queries over a printer's USB description and builds the standard one. Lookups return a
 * pointer into the owning vector, or null when nothing matches, so a pointer stays valid only
 * while that vector is unchanged.
 */
#include "sim/PrinterDescription.h"

#include "BuildConfig.h"

#include <algorithm>

namespace tov {

std::uint8_t AlternateSettingDescription::endpointCount() const {
    // A stated count overrides the real one. Otherwise the size is capped to fit one byte, so 300
    // endpoints report 255.
    return statedEndpointCount.value_or(
        static_cast<std::uint8_t>(std::min<std::size_t>(endpoints.size(), 255)));
}

bool InterfaceDescription::isPrinterClass() const {
    // One alternate setting of class 7 is enough, whatever the others are.
    return std::any_of(
        alternateSettings.begin(), alternateSettings.end(),
        [](const AlternateSettingDescription& setting) { return setting.interfaceClass == 7; });
}

const AlternateSettingDescription*
InterfaceDescription::findAlternateSetting(std::uint8_t alternateSetting) const {
    const auto it = std::find_if(alternateSettings.begin(), alternateSettings.end(),
                                 [&](const AlternateSettingDescription& setting) {
                                     return setting.alternateSetting == alternateSetting;
                                 });
    // With duplicate setting numbers, the first match is returned.
    return it == alternateSettings.end() ? nullptr : &*it;
}

const InterfaceDescription* ConfigurationDescription::findInterface(std::uint8_t number) const {
    const auto it =
        std::find_if(interfaces.begin(), interfaces.end(),
                     [&](const InterfaceDescription& interface) { return interface.number == number; });
    return it == interfaces.end() ? nullptr : &*it;
}

std::string DeviceIdFields::text() const {
    std::string out;
    const auto add = [&out](const char* key, const std::optional<std::string>& value) {
        if (value) {
            out += key;
            out += *value;
            out += ';';
        }
    };
    // Fields come out in this fixed order, each as key, value and semicolon. Only model "IJ-100"
    // and status "10" give "MDL:IJ-100;STA:10;". With every field absent, the text is empty.
    add("MFG:", manufacturer);
    add("CMD:", commandSet);
    add("MDL:", model);
    add("CLS:", printerClass);
    add("DES:", description);
    add("VER:", version);
    add("STA:", status);
    return out;
}

PrinterDescription PrinterDescription::standard(std::uint16_t productID) {
    PrinterDescription printer;
    // The vendor ID comes from the build configuration; only the product ID varies per call.
    printer.device.vendorID = kUsbVendorID;
    printer.device.productID = productID;
    printer.device.manufacturer = "TOV";
    printer.device.product = "Virtual Inkjet IJ-100";
    printer.device.serialNumber = "VP000001";

    AlternateSettingDescription setting;
    // 0x01 is the bulk-out pipe and 0x82 the bulk-in pipe, because bit 7 of the address marks IN.
    setting.endpoints = {{.address = 0x01, .type = EndpointType::Bulk, .maxPacketSize = 512, .interval = 0},
                         {.address = 0x82, .type = EndpointType::Bulk, .maxPacketSize = 512, .interval = 0}};
    printer.configuration.interfaces = {
        {.number = 0, .alternateSettings = {setting}, .kernelDriverBound = false}};

    printer.deviceId = {.manufacturer = "TOV",
                        .commandSet = "IJL,ZAVI",
                        .model = "IJ-100",
                        .printerClass = "PRINTER",
                        .description = "TOV IJ-100",
                        .version = "1.020",
                        .status = "10"};
    return printer;
}

} // namespace tov
