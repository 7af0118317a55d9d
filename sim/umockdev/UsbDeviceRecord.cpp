/*
 * Builds the umockdev text record for a present printer. It has a device paragraph of path, node,
 * udev properties, escaped attributes and descriptor bytes, then one paragraph per describable
 * interface of the active configuration. UmockdevUsbBus also calls interfaceAttributes and
 * kernelDriverLinkTarget when it refreshes a listed printer, so the first record and later
 * refreshes write the same values and driver links.
 */
#include "UsbDeviceRecord.h"

#include "text/Hex.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

namespace tov {

namespace {

// Right-aligned in two columns, as sysfs shows bAlternateSetting.
std::string twoColumns(unsigned value) {
    // Alternate setting 0 becomes " 0".
    char text[16];
    std::snprintf(text, sizeof text, "%2u", value);
    return text;
}

std::string threeDigits(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%03u", value);
    return text;
}

// Attribute text with umockdev's escapes and the trailing newline sysfs gives.
std::string attributeText(const std::string& value) {
    // Backslash and newline become two-character escapes. The closing newline is written as an
    // escape too, so the value stays on its record line. A value of A, newline, B is written as
    // A\nB\n, each \n being a backslash and an n.
    std::string escaped;
    for (const char c : value) {
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    escaped += "\\n";
    return escaped;
}

// Class, subclass and protocol of every alternate setting, as udev lists them.
std::string usbInterfacesProperty(const ConfigurationDescription& configuration) {
    // Each class, subclass and protocol triple appears once, in first-seen order, even when
    // several settings or interfaces share it. Each triple follows a colon and the list ends with
    // one more colon, so a configuration without settings yields ":".
    std::set<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>> seen;
    std::string list;
    for (const InterfaceDescription& interface : configuration.interfaces) {
        for (const AlternateSettingDescription& setting : interface.alternateSettings) {
            if (seen.emplace(setting.interfaceClass, setting.interfaceSubClass, setting.interfaceProtocol)
                    .second) {
                list += ':';
                list += hexDigits(setting.interfaceClass, 2);
                list += hexDigits(setting.interfaceSubClass, 2);
                list += hexDigits(setting.interfaceProtocol, 2);
            }
        }
    }
    list += ':';
    return list;
}

std::string deviceParagraph(const UsbDevicePlace& place, const VirtualPrinter& printer,
                            const PrinterDescription& description) {
    const DeviceDescription& device = description.device;
    const std::uint8_t configuration = printer.activeConfigurationValue();
    const std::string vendor = hexDigits(device.vendorID, 4);
    const std::string product = hexDigits(device.productID, 4);
    std::string record;
    // Cutting the prefix relies on sysfsPath starting with "/sys" and deviceNode with "/dev/".
    record += "P: " + place.sysfsPath().substr(4) + "\n";  // without "/sys"
    record += "N: " + place.deviceNode().substr(5) + "\n"; // without "/dev/"
    record += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n";
    record += "E: DEVNAME=" + place.deviceNode() + "\n";
    record += "E: BUSNUM=" + threeDigits(place.busNumber) + "\n";
    record += "E: DEVNUM=" + threeDigits(place.deviceNumber) + "\n";
    // PRODUCT passes width 1 to hexDigits, unlike the width 4 used for ID_VENDOR_ID, ID_MODEL_ID
    // and idVendor.
    record += "E: PRODUCT=" + hexDigits(device.vendorID, 1) + "/" + hexDigits(device.productID, 1) + "/" +
              hexDigits(device.bcdDevice, 1) + "\n";
    record += "E: ID_VENDOR_ID=" + vendor + "\nE: ID_MODEL_ID=" + product + "\n";
    record += "E: ID_USB_INTERFACES=" + usbInterfacesProperty(description.configuration) + "\n";
    record += "A: idVendor=" + attributeText(vendor) + "\n";
    record += "A: idProduct=" + attributeText(product) + "\n";
    record += "A: bcdDevice=" + attributeText(hexDigits(device.bcdDevice, 4)) + "\n";
    record += "A: busnum=" + attributeText(std::to_string(place.busNumber)) + "\n";
    record += "A: devnum=" + attributeText(std::to_string(place.deviceNumber)) + "\n";
    record += "A: speed=" + attributeText("480") + "\n";
    record += "A: bNumConfigurations=" + attributeText("1") + "\n";
    // An unconfigured device has an empty bConfigurationValue.
    record += "A: bConfigurationValue=" +
              (configuration == 0 ? std::string() : attributeText(std::to_string(configuration))) + "\n";
    // Empty strings are left out rather than written as empty attributes.
    if (!device.manufacturer.empty()) {
        record += "A: manufacturer=" + attributeText(device.manufacturer) + "\n";
    }
    if (!device.product.empty()) {
        record += "A: product=" + attributeText(device.product) + "\n";
    }
    if (!device.serialNumber.empty()) {
        record += "A: serial=" + attributeText(device.serialNumber) + "\n";
    }
    record += "H: descriptors=" + hexBytes(printer.descriptorBytes()) + "\n";
    return record;
}

std::string interfaceParagraph(const UsbDevicePlace& place, const VirtualPrinter& printer,
                               std::uint8_t configuration, const InterfaceDescription& interface) {
    const auto attributes = interfaceAttributes(printer, interface);
    // An interface whose current alternate setting isn't described gets no paragraph.
    // interfaceAttributes makes that same lookup, so setting below is non-null once this check
    // passes.
    if (attributes.empty()) {
        return {};
    }
    const std::string path = place.interfaceSysfsPath(configuration, interface.number);
    const AlternateSettingDescription* setting =
        interface.findAlternateSetting(printer.alternateSetting(interface.number).value_or(0));
    std::string record;
    record += "P: " + path.substr(4) + "\n";
    record += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n";
    // INTERFACE is decimal and slash-separated, while the matching attributes are hex.
    record += "E: INTERFACE=" + std::to_string(setting->interfaceClass) + "/" +
              std::to_string(setting->interfaceSubClass) + "/" + std::to_string(setting->interfaceProtocol) +
              "\n";
    for (const auto& [name, value] : attributes) {
        record += "A: " + name + "=" + attributeText(value) + "\n";
    }
    if (printer.kernelDriverBound(interface.number)) {
        record += "L: driver=" + kernelDriverLinkTarget(path) + "\n";
    }
    return record;
}

} // namespace

std::vector<std::pair<std::string, std::string>> interfaceAttributes(const VirtualPrinter& printer,
                                                                     const InterfaceDescription& interface) {
    // A printer that reports no alternate setting for the interface is taken to use setting 0. An
    // undescribed setting yields no attributes, which both callers treat as nothing to write.
    const std::uint8_t alternate = printer.alternateSetting(interface.number).value_or(0);
    const AlternateSettingDescription* setting = interface.findAlternateSetting(alternate);
    if (setting == nullptr) {
        return {};
    }
    return {{"bInterfaceNumber", hexDigits(interface.number, 2)},
            {"bAlternateSetting", twoColumns(alternate)},
            {"bInterfaceClass", hexDigits(setting->interfaceClass, 2)},
            {"bInterfaceSubClass", hexDigits(setting->interfaceSubClass, 2)},
            {"bInterfaceProtocol", hexDigits(setting->interfaceProtocol, 2)},
            {"bNumEndpoints", hexDigits(setting->endpointCount(), 2)}};
}

// For /sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0, seven slashes give six "../" steps.
// These lead from the interface directory back to /sys, to which bus/usb/drivers/ is appended.
std::string kernelDriverLinkTarget(const std::string& interfaceSysfsPath) {
    // One "../" per directory between the link and /sys.
    const auto depth = std::count(interfaceSysfsPath.begin(), interfaceSysfsPath.end(), '/') - 1;
    std::string target;
    for (long i = 0; i < depth; ++i) {
        target += "../";
    }
    return target + "bus/usb/drivers/" + VirtualPrinter::kKernelDriverName;
}

// An absent printer yields an empty record, and an unconfigured one gets only the device
// paragraph. Every paragraph already ends in a newline, so the extra "\n" before each child leaves
// a blank line between paragraphs.
std::string usbDeviceRecord(const UsbDevicePlace& place, const VirtualPrinter& printer) {
    if (!printer.isPresent()) {
        return {};
    }
    const PrinterDescription description = printer.description();
    std::string record = deviceParagraph(place, printer, description);
    const std::uint8_t configuration = printer.activeConfigurationValue();
    if (configuration == 0) {
        return record;
    }
    for (const InterfaceDescription& interface : description.configuration.interfaces) {
        const std::string child = interfaceParagraph(place, printer, configuration, interface);
        if (!child.empty()) {
            record += "\n" + child;
        }
    }
    return record;
}

} // namespace tov
