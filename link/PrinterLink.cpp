/*
 * Finds and opens a USB printer with one vendor and product ID through a UsbBackend, claims its
 * bidirectional printer interfaces, and moves bytes over bulk pipes of one of them. open lists the
 * devices and, for each match, opens a handle and seizes the printer interfaces of its active
 * configuration, waiting on the clock while they are held. It then tries interfaces 0 and 1 in
 * ascending order; openInterface and findPipes record the interface number, setting, endpoints and
 * pipe references. send, receive and the device-ID and descriptor reads need an open link and use
 * those recorded members. close drops the handle and the interface state but keeps the pipe
 * references.
 */
#include "link/PrinterLink.h"

#include "link/DeviceIdText.h"
#include "text/Hex.h"
#include "text/Log.h"
#include "text/Utf8.h"

#include <algorithm>
#include <array>

namespace tov {

namespace {

// The bidirectional printer interface: class printer, subclass printers, protocol bidirectional.
constexpr std::uint8_t kPrinterClass = 7;
constexpr std::uint8_t kPrinterSubClass = 1;
constexpr std::uint8_t kBidirectionalProtocol = 2;
// open tries only interfaces 0 and 1; a higher printer interface is still claimed by seize but
// never opened.
constexpr std::uint8_t kHighestInterfaceNumber = 1;
// An interface without endpoints in its setting 0 is looked at in setting 1, 13 pipes of it.
constexpr std::uint8_t kAlternateSettingWithPipes = 1;
constexpr std::size_t kPipesScannedInAlternateSetting = 13;

// seize makes one plain try and then up to five more, each after one wait, so an open can spend
// about 5 s waiting.
constexpr int kSeizeAttempts = 5;
constexpr double kSeizeWaitSeconds = 1.0;

constexpr std::chrono::milliseconds kTransferTimeout{60000};
constexpr std::chrono::milliseconds kDeviceIdTimeout{10000};
constexpr std::uint8_t kClassInterfaceIn = 0xA1;
constexpr std::uint8_t kGetDeviceId = 0;

constexpr std::chrono::milliseconds kDescriptorTimeout{1000};
constexpr std::uint8_t kStandardDeviceIn = 0x80;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kDeviceDescriptor = 1;
constexpr std::uint8_t kStringDescriptor = 3;
// Byte 16 of the standard device descriptor is iSerialNumber, the index of the serial number
// string; 0 there means the device has none.
constexpr std::size_t kSerialNumberIndexOffset = 16;
// A descriptor's bLength is one byte.
constexpr std::size_t kLargestDescriptor = 255;

// Vendor and product ID as lsusb shows them: 3a5c:1101.
std::string usbIds(std::uint16_t vendorId, std::uint32_t productId) {
    return hexDigits(vendorId, 4) + ":" + hexDigits(productId, 4);
}

// Log lines name the device by bus and address as well, so two printers with the same IDs can be
// told apart.
std::string deviceNameOf(const UsbDevice& device) {
    return usbIds(device.vendorId, device.productId) + " (bus " + std::to_string(device.busNumber) +
           ", address " + std::to_string(device.address) + ")";
}

bool isBidirectionalPrinter(const UsbInterfaceSetting& setting) {
    return setting.interfaceClass == kPrinterClass && setting.interfaceSubClass == kPrinterSubClass &&
           setting.interfaceProtocol == kBidirectionalProtocol;
}

// Numbers of the interfaces that have a bidirectional printer setting, ascending.
std::vector<std::uint8_t> printerInterfaces(const std::optional<UsbConfiguration>& configuration) {
    std::vector<std::uint8_t> numbers;
    if (configuration) {
        for (const UsbInterfaceSetting& setting : configuration->settings) {
            if (isBidirectionalPrinter(setting)) {
                numbers.push_back(setting.interfaceNumber);
            }
        }
    }
    // Each alternate setting is listed separately, so one interface can match more than once;
    // sorting and unique leave each number once. For example, settings of interfaces 1, 0, 0 give
    // {0, 1}. A missing configuration gives an empty list.
    std::ranges::sort(numbers);
    const auto duplicates = std::ranges::unique(numbers);
    numbers.erase(duplicates.begin(), duplicates.end());
    return numbers;
}

} // namespace

PrinterLink::PrinterLink(UsbBackend& usb, const Clock& clock, std::uint16_t vendorId)
    : usb_(usb), clock_(clock), vendorId_(vendorId) {
}

PrinterLink::~PrinterLink() {
    close();
}

bool PrinterLink::matches(const UsbDevice& device, std::uint32_t productId) const {
    return device.vendorId == vendorId_ && device.productId == productId;
}

// Counts matches in a fresh listing without opening anything or touching the link's members. A
// listing failure reports PrinterNotFound here, while open reports RegistryFailed for the same
// failure.
Status PrinterLink::findPrinter(std::uint32_t productId) {
    std::vector<UsbDevice> devices;
    if (const UsbResult listed = usb_.listDevices(devices); listed != UsbResult::Ok) {
        logDebug(LogArea::Link, "listing the USB devices failed: ", nameOf(listed));
        return Status::PrinterNotFound;
    }
    const auto count =
        std::ranges::count_if(devices, [&](const UsbDevice& device) { return matches(device, productId); });
    logDebug(LogArea::Link, "printers ", usbIds(vendorId_, productId), " attached: ", count);
    if (count == 0) {
        return Status::PrinterNotFound;
    }
    return count == 1 ? Status::Success : Status::SeveralPrinters;
}

Status PrinterLink::open(std::uint32_t productId) {
    // Closing first means a second open never keeps the earlier handle or interface state; the
    // pipe references survive it.
    close();
    std::vector<UsbDevice> devices;
    if (const UsbResult listed = usb_.listDevices(devices); listed != UsbResult::Ok) {
        logDebug(LogArea::Link, "listing the USB devices failed: ", nameOf(listed));
        return Status::RegistryFailed;
    }
    for (const UsbDevice& device : devices) {
        if (!matches(device, productId)) {
            continue;
        }
        // Set before the open attempt so that failure logs name this device; it stays set even
        // when the open fails.
        deviceName_ = deviceNameOf(device);
        std::unique_ptr<UsbDeviceHandle> handle;
        // Taken from the listing before the device is opened. With no active configuration the
        // list is empty, so seize claims nothing and succeeds, and the check below then returns
        // DeviceIdUnreadable.
        const std::vector<std::uint8_t> interfaces = printerInterfaces(device.activeConfiguration);
        if (const UsbResult opened = usb_.open(device, handle); opened != UsbResult::Ok) {
            logDebug(LogArea::Link, deviceName_, ": open failed: ", nameOf(opened));
            continue; // the next printer may open
        }
        // A device whose interfaces can't be taken is skipped, and its handle goes out of scope at
        // the end of this pass.
        if (!seize(*handle, interfaces)) {
            logDebug(LogArea::Link, deviceName_, ": its printer interfaces could not be taken");
            continue;
        }
        // The first printer that opens is the one: its interfaces decide the open.
        if (!device.activeConfiguration) {
            logDebug(LogArea::Link, deviceName_, ": its active configuration could not be read");
            return Status::DeviceIdUnreadable;
        }
        // Only a successful openInterface moves the handle into device_, which is what makes
        // isOpen true; on every other path the link stays closed.
        for (const std::uint8_t number : interfaces) {
            if (number <= kHighestInterfaceNumber &&
                openInterface(*handle, *device.activeConfiguration, number)) {
                device_ = std::move(handle);
                logDebug(LogArea::Link, deviceName_, " open: interface ", int{interfaceNumber_}, ", setting ",
                         int{alternateSetting_}, ", pipes in ", int{inPipe_}, " and out ", int{outPipe_});
                return Status::Success;
            }
        }
        logDebug(LogArea::Link, deviceName_, ": no printer interface with usable pipes");
        return Status::PrinterNotFound;
    }
    logDebug(LogArea::Link, "no printer ", usbIds(vendorId_, productId), " opened");
    return Status::PrinterNotFound;
}

// The first take leaves kernel drivers bound, and each retry after a wait detaches them. Example:
// a driver bound to interface 0 gives Held, then after a 1 s wait the detaching take gives Taken,
// so seize returns true. Failed ends it at once, and Held on every try ends with false after five
// waits.
bool PrinterLink::seize(UsbDeviceHandle& device, const std::vector<std::uint8_t>& interfaces) {
    Take taken = take(device, interfaces, false);
    for (int attempt = 0; taken == Take::Held && attempt < kSeizeAttempts; ++attempt) {
        logDebug(LogArea::Link, deviceName_,
                 ": printer interfaces held by a kernel driver or another program; try ", attempt + 1, " of ",
                 kSeizeAttempts, " in ", secondsText(kSeizeWaitSeconds));
        clock_.sleepFor(kSeizeWaitSeconds);
        taken = take(device, interfaces, true);
    }
    return taken == Take::Taken;
}

// Claims the printer interfaces. Held: a kernel driver is bound to one (unless it may be taken
// from it) or another program holds one.
PrinterLink::Take PrinterLink::take(UsbDeviceHandle& device, const std::vector<std::uint8_t>& interfaces,
                                    bool fromKernelDriver) {
    // Stops at the first interface that is held or fails; interfaces claimed before that stop are
    // not released here, so the next try meets them already claimed.
    for (const std::uint8_t number : interfaces) {
        bool bound = false;
        if (device.kernelDriverActive(number, bound) != UsbResult::Ok) {
            return Take::Failed;
        }
        if (bound) {
            if (!fromKernelDriver) {
                return Take::Held;
            }
            // NotFound: the driver let go by itself meanwhile.
            const UsbResult detached = device.detachKernelDriver(number);
            if (detached != UsbResult::Ok && detached != UsbResult::NotFound) {
                return Take::Failed;
            }
        }
        const UsbResult claimed = device.claimInterface(number);
        // Busy means the interface is claimed elsewhere; reporting it as Held makes seize wait and
        // retry instead of giving up.
        if (claimed == UsbResult::Busy) {
            return Take::Held;
        }
        if (claimed != UsbResult::Ok) {
            return Take::Failed;
        }
    }
    return Take::Taken;
}

// The claimed interface is in setting 0. Without endpoints there, setting 1 is selected and 13
// of its pipes are read; a refused interface is put back in setting 0.
bool PrinterLink::openInterface(UsbDeviceHandle& device, const UsbConfiguration& configuration,
                                std::uint8_t interfaceNumber) {
    // Setting 0 must appear in the configuration, or the interface is refused.
    const UsbInterfaceSetting* setting = configuration.findSetting(interfaceNumber, 0);
    if (setting == nullptr) {
        return false;
    }
    if (!setting->endpoints.empty()) {
        // With endpoints in setting 0, the count equals their number, so findPipes can't run past
        // the end.
        if (!findPipes(*setting, setting->endpoints.size())) {
            return false;
        }
    } else {
        // The device is switched before the configuration is consulted for setting 1. If that
        // setting is missing or has fewer than 13 endpoints, the device is switched back to
        // setting 0.
        if (device.setAlternateSetting(interfaceNumber, kAlternateSettingWithPipes) != UsbResult::Ok) {
            return false;
        }
        setting = configuration.findSetting(interfaceNumber, kAlternateSettingWithPipes);
        if (setting == nullptr || !findPipes(*setting, kPipesScannedInAlternateSetting)) {
            (void)device.setAlternateSetting(interfaceNumber, 0);
            return false;
        }
    }
    // Only on success are the interface, its setting and a copy of its endpoints recorded;
    // bulkEndpoint resolves the pipe references against this copy.
    interfaceNumber_ = interfaceNumber;
    alternateSetting_ = setting->alternateSetting;
    endpoints_ = setting->endpoints;
    return true;
}

// Reads pipes 1 to count and takes the lowest bulk pipe of each direction, unless one was taken
// before; false at the first pipe the setting does not have (what was taken stays).
bool PrinterLink::findPipes(const UsbInterfaceSetting& setting, std::size_t count) {
    // References are 1-based positions in setting.endpoints. Example: endpoints interrupt-in,
    // bulk-out, bulk-in, bulk-in give outPipe_ 2 and inPipe_ 3. A reference that is already
    // nonzero keeps its value.
    for (std::size_t pipe = 1; pipe <= count; ++pipe) {
        // A count above the setting's endpoint count ends the scan with false; this happens in
        // setting 1 when it has fewer than 13 endpoints.
        if (pipe > setting.endpoints.size()) {
            return false;
        }
        const UsbEndpoint& endpoint = setting.endpoints[pipe - 1];
        if (endpoint.transferType() != UsbTransferType::Bulk) {
            continue;
        }
        std::uint8_t& found = endpoint.isIn() ? inPipe_ : outPipe_;
        if (found == 0) {
            found = static_cast<std::uint8_t>(pipe);
        }
    }
    return true;
}

// Clears the handle and the interface state only; inPipe_, outPipe_ and deviceName_ keep their
// values.
void PrinterLink::close() {
    if (device_ != nullptr) {
        logDebug(LogArea::Link, deviceName_, " closed");
    }
    device_.reset();
    endpoints_.clear();
    interfaceNumber_ = 0;
    alternateSetting_ = 0;
}

// Checks that the reference is in 1..endpoints_.size() and that the endpoint there is bulk in the
// wanted direction. Reference 0, one beyond the copy, or a wrong type gives null, which send and
// receive turn into TransferFailed.
const UsbEndpoint* PrinterLink::bulkEndpoint(std::uint8_t pipe, bool in) const {
    if (pipe == 0 || pipe > endpoints_.size()) {
        return nullptr;
    }
    const UsbEndpoint& endpoint = endpoints_[pipe - 1U];
    return endpoint.transferType() == UsbTransferType::Bulk && endpoint.isIn() == in ? &endpoint : nullptr;
}

Status PrinterLink::send(std::span<const std::uint8_t> bytes) {
    // Resolved before the open check; on a closed link endpoints_ is empty, so the result is null
    // in any case.
    const UsbEndpoint* endpoint = bulkEndpoint(outPipe_, false);
    if (!isOpen() || endpoint == nullptr) {
        logWarning(LogArea::Link, "bulk write of ", bytes.size(), " bytes: no printer open with an out pipe");
        return Status::TransferFailed;
    }
    std::size_t sent = 0;
    // One transfer of the whole span, neither split nor retried; sent reports how many bytes
    // moved.
    const UsbResult result = device_->bulkWrite(endpoint->address, bytes, kTransferTimeout, sent);
    // A write that the printer took only in part has lost data, whatever its status says.
    if (result == UsbResult::Ok && sent == bytes.size()) {
        logDebug(LogArea::Link, deviceName_, ": bulk write to endpoint ", HexNumber{endpoint->address, 2},
                 ": ", sent, " bytes");
        return Status::Success;
    }
    logWarning(LogArea::Link, deviceName_, ": bulk write to endpoint ", HexNumber{endpoint->address, 2},
               " failed: ", nameOf(result), ", ", sent, " of ", bytes.size(), " bytes moved");
    return Status::TransferFailed;
}

Status PrinterLink::receive(std::span<std::uint8_t> buffer, std::size_t& received) {
    // Zeroed first so that a caller sees 0 after the early failure as well.
    received = 0;
    const UsbEndpoint* endpoint = bulkEndpoint(inPipe_, true);
    if (!isOpen() || endpoint == nullptr) {
        logWarning(LogArea::Link, "bulk read: no printer open with an in pipe");
        return Status::TransferFailed;
    }
    // An Ok read may fill less than the buffer; a short read still counts as success, with
    // received telling how much arrived.
    const UsbResult result = device_->bulkRead(endpoint->address, buffer, kTransferTimeout, received);
    if (result != UsbResult::Ok) {
        logWarning(LogArea::Link, deviceName_, ": bulk read from endpoint ", HexNumber{endpoint->address, 2},
                   " failed: ", nameOf(result), ", ", received, " bytes moved");
        return Status::TransferFailed;
    }
    logDebug(LogArea::Link, deviceName_, ": bulk read from endpoint ", HexNumber{endpoint->address, 2}, ": ",
             received, " bytes");
    return Status::Success;
}

std::optional<std::string> PrinterLink::readDeviceIdText() {
    if (!isOpen()) {
        return std::nullopt;
    }
    std::uint8_t configuration = 0;
    // An unconfigured device (value 0) has no configuration index to ask about.
    if (const UsbResult read = device_->configurationValue(configuration);
        read != UsbResult::Ok || configuration == 0) {
        logDebug(LogArea::Link, deviceName_, ": no configuration to ask for the device ID (", nameOf(read),
                 ")");
        return std::nullopt;
    }
    // The value field carries the configuration index, one less than the configuration value. The
    // index field carries the interface number in its high byte and the alternate setting in its
    // low byte. Example: configuration value 1, interface 0, setting 1 give value 0 and index
    // 0x0001.
    const UsbControlSetup setup{.requestType = kClassInterfaceIn,
                                .request = kGetDeviceId,
                                .value = static_cast<std::uint16_t>(configuration - 1),
                                .index =
                                    static_cast<std::uint16_t>(interfaceNumber_ << 8U | alternateSetting_)};
    // Zero-filled, so every byte the transfer did not write reads as zero.
    std::array<std::uint8_t, kDeviceIdReplySize> reply{};
    std::size_t transferred = 0;
    if (const UsbResult read = device_->controlTransferIn(setup, reply, kDeviceIdTimeout, transferred);
        read != UsbResult::Ok) {
        logDebug(LogArea::Link, deviceName_, ": GET_DEVICE_ID failed: ", nameOf(read));
        return std::nullopt;
    }
    // The zero fill ends the text: neither the length field nor the count moved is trusted.
    std::optional<std::string> text = deviceIdTextFromReply(reply);
    if (text) {
        logDebug(LogArea::Link, deviceName_, ": GET_DEVICE_ID: ", *text);
    } else {
        logDebug(LogArea::Link, deviceName_, ": GET_DEVICE_ID: ", transferred,
                 " bytes that are no UTF-8 text");
    }
    return text;
}

// Both failures give DeviceIdUnreadable; only the log tells an unreadable reply from one missing a
// required field.
Status PrinterLink::readDeviceId(DeviceId& device) {
    const std::optional<std::string> text = readDeviceIdText();
    if (!text) {
        return Status::DeviceIdUnreadable;
    }
    if (!device.refill(*text)) {
        logDebug(LogArea::Link, deviceName_, ": the device ID lacks MDL, VER, STA or DES");
        return Status::DeviceIdUnreadable;
    }
    return Status::Success;
}

std::optional<std::vector<std::uint8_t>> PrinterLink::readDescriptor(std::uint8_t type, std::uint8_t index,
                                                                     std::uint16_t language) {
    // The value field holds the descriptor type in its high byte and the index in its low byte, so
    // string descriptor index 2 gives 0x0302. The index field holds the language ID, 0 for a
    // non-string descriptor.
    const UsbControlSetup setup{.requestType = kStandardDeviceIn,
                                .request = kGetDescriptor,
                                .value = static_cast<std::uint16_t>(type << 8U | index),
                                .index = language};
    std::vector<std::uint8_t> bytes(kLargestDescriptor);
    std::size_t transferred = 0;
    if (const UsbResult read = device_->controlTransferIn(setup, bytes, kDescriptorTimeout, transferred);
        read != UsbResult::Ok) {
        logDebug(LogArea::Link, deviceName_, ": GET_DESCRIPTOR ", int{type}, "/", int{index},
                 " failed: ", nameOf(read));
        return std::nullopt;
    }
    // Trims to the bytes transferred; the min keeps a reported count larger than the buffer from
    // growing it.
    bytes.resize(std::min(transferred, bytes.size()));
    return bytes;
}

std::optional<std::string> PrinterLink::readSerialNumber() {
    if (!isOpen()) {
        return std::nullopt;
    }
    // readDescriptor uses device_ without checking it, so the isOpen check above must come first.
    const auto device = readDescriptor(kDeviceDescriptor, 0, 0);
    // The device descriptor must reach byte 16 and name a nonzero string index there.
    if (!device || device->size() <= kSerialNumberIndexOffset || (*device)[kSerialNumberIndexOffset] == 0) {
        return std::nullopt;
    }
    // String descriptor 0 lists the languages, two bytes each, after its own two-byte head.
    const auto languages = readDescriptor(kStringDescriptor, 0, 0);
    if (!languages || languages->size() < 4) {
        return std::nullopt;
    }
    // Takes the first language ID, little-endian: bytes 0x09 and 0x04 at offsets 2 and 3 give
    // 0x0409.
    const auto language = static_cast<std::uint16_t>((*languages)[2] | (*languages)[3] << 8U);
    const auto serial = readDescriptor(kStringDescriptor, (*device)[kSerialNumberIndexOffset], language);
    // The reply must be a string descriptor, with type 3 in byte 1.
    if (!serial || serial->size() < 2 || (*serial)[1] != kStringDescriptor) {
        return std::nullopt;
    }
    // bLength, from byte 0, is capped at the bytes received. Example: bLength 10 with 10 bytes
    // received gives 8 bytes of UTF-16LE after the head, 4 characters. A length of 2 or less means
    // no characters.
    const std::size_t length = std::min<std::size_t>((*serial)[0], serial->size());
    if (length <= 2) {
        return std::nullopt;
    }
    std::string text = utf8FromUtf16Le(std::span(*serial).subspan(2, length - 2));
    logDebug(LogArea::Link, deviceName_, ": serial number ", text);
    return text;
}

} // namespace tov
