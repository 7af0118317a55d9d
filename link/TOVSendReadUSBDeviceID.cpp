// Device identification over an open link.
#include "link/DeviceIdText.h"
#include "link/TOVSendReadUSB.h"

#include <array>

namespace tov {

namespace {

// Class request to an interface, data from device to host; with request 0 this is the printer
// class's device ID request.
constexpr std::uint8_t kClassInterfaceIn = 0xA1;
constexpr std::uint8_t kGetDeviceId = 0;
// The wait for data on the device ID request; the completion timeout below is 0, which means none.
constexpr std::uint32_t kDeviceIdTimeoutMs = 10000;

} // namespace

std::optional<std::string> TOVSendReadUSB::deviceID() {
    std::uint8_t configuration = 0;
    std::uint8_t number = 0;
    std::uint8_t alternateSetting = 0;
    // All three values come from the open interface; if any one read fails, the result is none.
    if (platform_.getConfigurationValue(tovIntf_, &configuration) != kUsbSuccess ||
        platform_.getInterfaceNumber(tovIntf_, &number) != kUsbSuccess ||
        platform_.getAlternateSetting(tovIntf_, &alternateSetting) != kUsbSuccess) {
        return std::nullopt;
    }
    // An unconfigured device (value 0) has no configuration index to ask about; 0 - 1 would
    // ask for index 0xFFFF.
    if (configuration == 0) {
        return std::nullopt;
    }
    std::array<std::uint8_t, kDeviceIdReplySize> reply{};
    // wValue is the configuration index, one below the value, so value 1 asks for index 0. wIndex
    // puts the interface number in the high byte and the alternate setting in the low byte:
    // interface 1, setting 2 gives 0x0102. wLength asks for the whole zero-filled reply buffer.
    UsbControlRequest request{.bmRequestType = kClassInterfaceIn,
                              .bRequest = kGetDeviceId,
                              .wValue = static_cast<std::uint16_t>(configuration - 1),
                              .wIndex = static_cast<std::uint16_t>(number << 8U | alternateSetting),
                              .wLength = static_cast<std::uint16_t>(reply.size()),
                              .data = reply.data(),
                              .noDataTimeoutMs = kDeviceIdTimeoutMs,
                              .completionTimeoutMs = 0,
                              .lengthDone = 0};
    // Synchronous, so no event loop is needed; if the request fails, the result is none.
    if (platform_.controlRequest(tovIntf_, request) != kUsbSuccess) {
        return std::nullopt;
    }
    return deviceIdTextFromReply(reply);
}

std::optional<std::string>
TOVSendReadUSB::printerInformationWithDeviceID(const std::optional<std::string>& deviceID,
                                               const std::optional<std::string>& keyString) {
    // If either the text or the key is missing, the result is none and no search is made.
    if (!deviceID || !keyString) {
        return std::nullopt;
    }
    return deviceIdValue(*deviceID, *keyString);
}

Status TOVSendReadUSB::getPrinterInformationWithDeviceModel(DeviceId& deviceModel) {
    const std::optional<std::string> text = deviceID();
    if (!text) {
        return Status::DeviceIdUnreadable;
    }
    // Each key is looked up only when the one before it was found, so the first missing key leaves
    // description as none, and the single check below covers all four.
    std::optional<std::string> model = printerInformationWithDeviceID(text, "MDL:");
    std::optional<std::string> version = model ? printerInformationWithDeviceID(text, "VER:") : std::nullopt;
    std::optional<std::string> status = version ? printerInformationWithDeviceID(text, "STA:") : std::nullopt;
    std::optional<std::string> description =
        status ? printerInformationWithDeviceID(text, "DES:") : std::nullopt;
    if (!description) {
        return Status::DeviceIdUnreadable;
    }
    // CMD is optional: a missing command set is stored as none and does not fail the call.
    std::optional<std::string> commands = printerInformationWithDeviceID(text, "CMD:");

    // The model is changed only once all four required keys were found.
    deviceModel.setText(text);
    deviceModel.setVersion(std::move(version));
    deviceModel.setModel(std::move(model));
    deviceModel.setDescription(std::move(description));
    deviceModel.setStatusText(std::move(status));
    deviceModel.setCommandSet(std::move(commands));
    return Status::Success;
}

std::int32_t TOVSendReadUSB::getSTA(unsigned long* sta, const DeviceId* deviceModel) {
    // A model whose STA text is none is treated the same as a null pointer.
    if (sta == nullptr || deviceModel == nullptr || !deviceModel->statusText()) {
        return -1;
    }
    *sta = statusValueFromText(*deviceModel->statusText());
    return 0;
}

RomMode TOVSendReadUSB::checkRomModeWithDeviceModel(const DeviceId* deviceModel) {
    unsigned long sta = 0;
    // Any failure of getSTA, whether a null model or no STA text, gives Unusable; only a value
    // that was actually read reaches the mode mapping.
    if (getSTA(&sta, deviceModel) != 0) {
        return RomMode::Unusable;
    }
    return romModeFromStatusValue(sta);
}

} // namespace tov
