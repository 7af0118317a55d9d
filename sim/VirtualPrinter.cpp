/*
 * Simulates a USB printer for tests: its presence on the bus, connected clients and their
 * interface claims, kernel-driver binding, standard and printer-class control requests, and bulk
 * transfers. Each public method takes mutex_, and most call refreshPresence first so that a
 * scheduled return takes effect before anything is answered. The private helpers (claim,
 * selectAlternateSetting, prepareBulk, configurationBytes, leave, appear) expect the lock to be
 * held already. Bulk data and the Device ID request are handed to a replaceable PrinterProtocol
 * through a PrinterContext. Fault switches let tests inject failures, and logs of requests,
 * timeouts and bulk-out data let them check what happened afterwards.
 */
#include "sim/VirtualPrinter.h"

#include "sim/DescriptorBytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tov {

namespace {

constexpr std::uint8_t kDirectionIn = 0x80;
constexpr std::uint8_t kTypeMask = 0x60;
constexpr std::uint8_t kTypeStandard = 0x00;
constexpr std::uint8_t kTypeClass = 0x20;

// Standard requests.
constexpr std::uint8_t kGetStatus = 0;
constexpr std::uint8_t kClearFeature = 1;
constexpr std::uint8_t kSetFeature = 3;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kGetConfiguration = 8;
constexpr std::uint8_t kSetConfiguration = 9;
constexpr std::uint8_t kGetInterface = 10;
constexpr std::uint8_t kSetInterface = 11;

// Printer class requests.
constexpr std::uint8_t kGetDeviceId = 0;
constexpr std::uint8_t kGetPortStatus = 1;
constexpr std::uint8_t kSoftReset = 2;
constexpr std::uint8_t kPortStatusSelectedNoError = 0x18;

// Copies as much of the reply as the reply, the buffer and wLength all allow. An 18-byte device
// descriptor asked for with wLength 8 copies and reports 8 bytes.
SimTransferResult copyReply(const std::vector<std::uint8_t>& reply, std::span<std::uint8_t> data,
                            std::uint16_t wLength) {
    const std::size_t count = std::min<std::size_t>({reply.size(), data.size(), wLength});
    std::copy_n(reply.begin(), count, data.begin());
    return {SimStatus::Ok, static_cast<std::uint32_t>(count)};
}

// Caps the length a protocol reports at the size of the buffer it was given, so the caller never
// reads past what was passed in.
SimTransferResult clamped(SimTransferResult result, std::size_t limit) {
    result.length = static_cast<std::uint32_t>(std::min<std::size_t>(result.length, limit));
    return result;
}

} // namespace

VirtualPrinter::VirtualPrinter(PrinterDescription description, const Clock& clock)
    : clock_(clock), protocol_(std::make_shared<AcceptingProtocol>()), description_(std::move(description)) {
    // Done without the lock because nothing else can reach the object during construction.
    appear();
}

VirtualPrinter::~VirtualPrinter() = default;

// --- Presence.

void VirtualPrinter::refreshPresence() const {
    // A printer that left with a return time comes back the first time anyone looks at or after
    // that time. The protocol then gets a chance to advance its own timed state.
    if (!present_ && returnAt_ && clock_.now() >= *returnAt_) {
        comeBack(returnProductID_);
    }
    PrinterContext context(*this);
    protocol_->catchUp(context);
}

// Only the product ID can change on return. The vendor ID stays as it was.
void VirtualPrinter::comeBack(std::optional<std::uint16_t> productID) const {
    if (productID) {
        description_.device.productID = *productID;
    }
    appear();
}

// Each appearance bumps the counter, forgets all clients and claims, and rebuilds per-interface
// state from the description with alternate setting 0 and the described kernel-driver binding.
// configured_ is not touched.
void VirtualPrinter::appear() const {
    present_ = true;
    ++appearance_;
    returnAt_.reset();
    returnProductID_.reset();
    clients_.clear();
    interfaces_.clear();
    for (const InterfaceDescription& interface : description_.configuration.interfaces) {
        interfaces_[interface.number] = {
            .alternateSetting = 0, .claimant = 0, .kernelDriverBound = interface.kernelDriverBound};
    }
}

// Clears claims but leaves alternate settings as they are. Unlike disconnect, this does not reset
// them.
void VirtualPrinter::dropClients() const {
    clients_.clear();
    for (auto& [number, state] : interfaces_) {
        state.claimant = 0;
    }
}

// Without returnAfterSeconds the printer stays away until returnToBus is called. A pending return
// time from an earlier leave is dropped either way.
void VirtualPrinter::leave(std::optional<double> returnAfterSeconds,
                           std::optional<std::uint16_t> returnProductID) const {
    present_ = false;
    dropClients();
    returnAt_.reset();
    if (returnAfterSeconds) {
        returnAt_ = clock_.now() + *returnAfterSeconds;
    }
    returnProductID_ = returnProductID;
}

bool VirtualPrinter::isPresent() const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    return present_;
}

std::uint32_t VirtualPrinter::appearance() const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    return appearance_;
}

void VirtualPrinter::leaveBus(std::optional<double> returnAfterSeconds,
                              std::optional<std::uint16_t> returnProductID) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    leave(returnAfterSeconds, returnProductID);
}

void VirtualPrinter::returnToBus(std::optional<std::uint16_t> productID) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    if (!present_) {
        comeBack(productID);
    }
}

// --- Identity and descriptors.

PrinterDescription VirtualPrinter::description() const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    return description_;
}

// No refreshPresence here, because a return never changes the vendor ID.
std::uint16_t VirtualPrinter::vendorID() const {
    const std::lock_guard lock(mutex_);
    return description_.device.vendorID;
}

std::uint16_t VirtualPrinter::productID() const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    return description_.device.productID;
}

std::vector<std::uint8_t> VirtualPrinter::deviceDescriptorBytes() const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    return tov::deviceDescriptorBytes(description_.device);
}

// A raw descriptor set by a test wins over the one built from the description. Interface state
// still comes from the description. Callers must hold the lock.
std::vector<std::uint8_t> VirtualPrinter::configurationBytes() const {
    return rawConfigurationDescriptor_ ? *rawConfigurationDescriptor_
                                       : tov::configurationDescriptorBytes(description_.configuration);
}

std::vector<std::uint8_t> VirtualPrinter::configurationDescriptorBytes() const {
    const std::lock_guard lock(mutex_);
    return configurationBytes();
}

void VirtualPrinter::setConfigurationDescriptorBytes(std::vector<std::uint8_t> bytes) {
    const std::lock_guard lock(mutex_);
    rawConfigurationDescriptor_ = std::move(bytes);
}

std::vector<std::uint8_t> VirtualPrinter::descriptorBytes() const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    std::vector<std::uint8_t> out = tov::deviceDescriptorBytes(description_.device);
    const std::vector<std::uint8_t> configuration = configurationBytes();
    out.insert(out.end(), configuration.begin(), configuration.end());
    return out;
}

std::uint8_t VirtualPrinter::activeConfigurationValue() const {
    const std::lock_guard lock(mutex_);
    // Reports 0 while the device is unconfigured, as GET_CONFIGURATION does.
    return configured_ ? description_.configuration.value : 0;
}

void VirtualPrinter::setConfigured(bool configured) {
    const std::lock_guard lock(mutex_);
    configured_ = configured;
}

// --- Clients.

bool VirtualPrinter::knownClient(SimClientId client) const {
    // An absent printer knows no clients, so every client-bound call fails with NoDevice while it
    // is away. The lock must be held.
    return present_ && clients_.contains(client);
}

SimStatus VirtualPrinter::connect(SimClientId& client) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    // Cleared first so that a failed connect leaves the caller with 0, the value that marks an
    // interface as unclaimed.
    client = 0;
    if (!present_) {
        return SimStatus::NoDevice;
    }
    if (accessDenied_) {
        return SimStatus::AccessDenied;
    }
    client = nextClient_++;
    clients_.insert(client);
    return SimStatus::Ok;
}

void VirtualPrinter::disconnect(SimClientId client) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    // Unknown or stale client IDs are ignored, so disconnecting twice is harmless.
    if (!knownClient(client)) {
        return;
    }
    for (auto& [number, state] : interfaces_) {
        if (state.claimant == client) {
            state.claimant = 0;
            state.alternateSetting = 0;
        }
    }
    clients_.erase(client);
}

SimStatus VirtualPrinter::claim(SimClientId client, std::uint8_t interfaceNumber) {
    // The order of checks sets the status. An unknown client gives NoDevice, an unconfigured
    // device or unknown interface gives InvalidArgument, and an existing claim by this client
    // succeeds before any busy check.
    if (!knownClient(client)) {
        return SimStatus::NoDevice;
    }
    const InterfaceDescription* interface = description_.configuration.findInterface(interfaceNumber);
    const auto state = interfaces_.find(interfaceNumber);
    if (!configured_ || interface == nullptr || state == interfaces_.end()) {
        return SimStatus::InvalidArgument;
    }
    // Claiming again is idempotent and skips the other-client hold below.
    if (state->second.claimant == client) {
        return SimStatus::Ok;
    }
    if (state->second.kernelDriverBound || state->second.claimant != 0) {
        return SimStatus::Busy;
    }
    // An empty optional compares unequal to 0, so holdByOtherClient(nullopt) keeps printer-class
    // interfaces busy on every attempt. A count n makes exactly the next n attempts fail with
    // Busy, and the n+1th attempt then claims.
    if (interface->isPrinterClass() && otherClientAttempts_ != 0U) {
        if (otherClientAttempts_) {
            --*otherClientAttempts_;
        }
        return SimStatus::Busy;
    }
    state->second.claimant = client;
    return SimStatus::Ok;
}

// Locked wrapper around claim.
SimStatus VirtualPrinter::claimInterface(SimClientId client, std::uint8_t interfaceNumber) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    return claim(client, interfaceNumber);
}

SimStatus VirtualPrinter::releaseInterface(SimClientId client, std::uint8_t interfaceNumber) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    // Only the claimant may release, and releasing also resets the alternate setting to 0.
    if (!knownClient(client)) {
        return SimStatus::NoDevice;
    }
    const auto state = interfaces_.find(interfaceNumber);
    if (state == interfaces_.end() || state->second.claimant != client) {
        return SimStatus::InvalidArgument;
    }
    state->second.claimant = 0;
    state->second.alternateSetting = 0;
    return SimStatus::Ok;
}

SimStatus VirtualPrinter::selectAlternateSetting(SimClientId client, std::uint8_t interfaceNumber,
                                                 std::uint8_t alternateSetting) {
    // Recorded before the claim is tried, so failed selections by a known client still appear in
    // alternateSettingSelections.
    if (knownClient(client)) {
        alternateSettingSelections_.push_back({interfaceNumber, alternateSetting});
    }
    // Selecting a setting claims the interface implicitly, as a host stack would.
    const SimStatus claimed = claim(client, interfaceNumber);
    if (claimed != SimStatus::Ok) {
        return claimed;
    }
    // Cannot be null here because claim already rejected unknown interfaces.
    const InterfaceDescription* interface = description_.configuration.findInterface(interfaceNumber);
    if (interface->findAlternateSetting(alternateSetting) == nullptr) {
        return SimStatus::InvalidArgument;
    }
    interfaces_[interfaceNumber].alternateSetting = alternateSetting;
    return SimStatus::Ok;
}

SimStatus VirtualPrinter::setAlternateSetting(SimClientId client, std::uint8_t interfaceNumber,
                                              std::uint8_t alternateSetting) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    return selectAlternateSetting(client, interfaceNumber, alternateSetting);
}

// Empty when the printer is absent or the interface is not in the configuration.
std::optional<std::uint8_t> VirtualPrinter::alternateSetting(std::uint8_t interfaceNumber) const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    const auto state = interfaces_.find(interfaceNumber);
    if (!present_ || state == interfaces_.end()) {
        return std::nullopt;
    }
    return state->second.alternateSetting;
}

// --- Kernel driver.

bool VirtualPrinter::kernelDriverBound(std::uint8_t interfaceNumber) const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    const auto state = interfaces_.find(interfaceNumber);
    return present_ && state != interfaces_.end() && state->second.kernelDriverBound;
}

SimStatus VirtualPrinter::detachKernelDriver(std::uint8_t interfaceNumber) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    if (!present_) {
        return SimStatus::NoDevice;
    }
    const auto state = interfaces_.find(interfaceNumber);
    // Detaching an interface with no driver bound is an error, not a no-op.
    if (state == interfaces_.end() || !state->second.kernelDriverBound) {
        return SimStatus::InvalidArgument;
    }
    state->second.kernelDriverBound = false;
    return SimStatus::Ok;
}

SimStatus VirtualPrinter::attachKernelDriver(std::uint8_t interfaceNumber) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    if (!present_) {
        return SimStatus::NoDevice;
    }
    const InterfaceDescription* interface = description_.configuration.findInterface(interfaceNumber);
    const auto state = interfaces_.find(interfaceNumber);
    // Only printer-class interfaces can have the driver reattached, and only when it is currently
    // detached.
    if (interface == nullptr || !interface->isPrinterClass() || state == interfaces_.end() ||
        state->second.kernelDriverBound) {
        return SimStatus::InvalidArgument;
    }
    // A driver cannot be attached over a client's claim.
    if (state->second.claimant != 0) {
        return SimStatus::Busy;
    }
    state->second.kernelDriverBound = true;
    return SimStatus::Ok;
}

// --- Control transfers.

SimTransferResult VirtualPrinter::controlTransfer(SimClientId client, const SetupPacket& setup,
                                                  std::span<std::uint8_t> data, SimTimeout timeout) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    if (!knownClient(client)) {
        return {SimStatus::NoDevice, 0};
    }
    // The buffer must hold the whole wLength, which lets the handlers below slice it to wLength
    // without a bounds check.
    if (data.size() < setup.wLength) {
        return {SimStatus::InvalidArgument, 0};
    }
    // Logged before dispatch, so requests that stall are still recorded with their timeout.
    controlRequests_.push_back(setup);
    timeoutsSeen_[TransferKind::Control].insert(timeout);
    switch (setup.bmRequestType & kTypeMask) {
    case kTypeStandard:
        return standardRequest(client, setup, data);
    case kTypeClass:
        return classRequest(setup, data);
    // Vendor and reserved request types always stall.
    default:
        return {SimStatus::Stall, 0};
    }
}

SimTransferResult VirtualPrinter::standardRequest(SimClientId client, const SetupPacket& setup,
                                                  std::span<std::uint8_t> data) {
    // wValue's low byte carries the descriptor index, configuration value or alternate setting,
    // and its high byte the descriptor type. wIndex's low byte is the interface number. Any
    // request arriving in the wrong direction falls through to a stall.
    const bool in = (setup.bmRequestType & kDirectionIn) != 0;
    const auto low = static_cast<std::uint8_t>(setup.wValue & 0xFFU);
    const auto high = static_cast<std::uint8_t>(setup.wValue >> 8U);
    const auto interfaceNumber = static_cast<std::uint8_t>(setup.wIndex & 0xFFU);
    switch (setup.bRequest) {
    case kGetStatus:
        if (in) {
            return copyReply({0, 0}, data, setup.wLength);
        }
        break;
    case kClearFeature:
    case kSetFeature:
        if (!in) {
            return {SimStatus::Ok, 0};
        }
        break;
    case kGetDescriptor:
        if (!in) {
            break;
        }
        // Descriptor type 1 is the device descriptor, 2 with index 0 the configuration, and 3 a
        // string. An empty string descriptor makes the request stall.
        if (high == 1) {
            return copyReply(tov::deviceDescriptorBytes(description_.device), data, setup.wLength);
        }
        if (high == 2 && low == 0) {
            return copyReply(configurationBytes(), data, setup.wLength);
        }
        if (high == 3) {
            const std::vector<std::uint8_t> text = stringDescriptor(low);
            if (!text.empty()) {
                return copyReply(text, data, setup.wLength);
            }
        }
        break;
    case kGetConfiguration:
        if (in) {
            return copyReply({configured_ ? description_.configuration.value : std::uint8_t{0}}, data,
                             setup.wLength);
        }
        break;
    case kSetConfiguration:
        if (in) {
            break;
        }
        // Changing the configuration is refused with Busy while any interface is claimed.
        if (std::any_of(interfaces_.begin(), interfaces_.end(),
                        [](const auto& entry) { return entry.second.claimant != 0; })) {
            return {SimStatus::Busy, 0};
        }
        // Value 0 unconfigures. Any value other than 0 or the described configuration value
        // stalls.
        if (low == 0 || low == description_.configuration.value) {
            configured_ = low != 0;
            return {SimStatus::Ok, 0};
        }
        break;
    case kGetInterface:
        if (in && configured_ && interfaces_.contains(interfaceNumber)) {
            // operator[] cannot insert here because contains was checked just above.
            return copyReply({interfaces_[interfaceNumber].alternateSetting}, data, setup.wLength);
        }
        break;
    case kSetInterface:
        if (!in) {
            // Goes through selectAlternateSetting, so SET_INTERFACE also claims the interface and
            // is logged.
            return {selectAlternateSetting(client, interfaceNumber, low), 0};
        }
        break;
    default:
        break;
    }
    return {SimStatus::Stall, 0};
}

SimTransferResult VirtualPrinter::classRequest(const SetupPacket& setup, std::span<std::uint8_t> data) {
    // Numbers above 0xFF cannot name an interface, since findInterface takes a byte. An
    // unconfigured device has no printer interface.
    const auto isPrinterInterface = [this](std::uint16_t number) {
        const InterfaceDescription* interface =
            number > 0xFF ? nullptr
                          : description_.configuration.findInterface(static_cast<std::uint8_t>(number));
        return configured_ && interface != nullptr && interface->isPrinterClass();
    };
    // GET_DEVICE_ID takes the interface number from wIndex's high byte. GET_PORT_STATUS below
    // takes the whole of wIndex.
    if (setup.bmRequestType == 0xA1 && setup.bRequest == kGetDeviceId &&
        isPrinterInterface(setup.wIndex >> 8U)) {
        PrinterContext context(*this);
        // The protocol may make the printer leave or set a Device ID fault from this callback, so
        // both are checked only after it runs.
        protocol_->beforeDeviceId(context);
        if (!present_) {
            return {SimStatus::NoDevice, 0};
        }
        if (deviceIdFault_ != SimStatus::Ok) {
            return {deviceIdFault_, 0};
        }
        // Slicing to wLength is bounded by the size check in controlTransfer.
        return deviceIdReply(data.first(setup.wLength));
    }
    if (setup.bmRequestType == 0xA1 && setup.bRequest == kGetPortStatus && isPrinterInterface(setup.wIndex)) {
        return copyReply({kPortStatusSelectedNoError}, data, setup.wLength);
    }
    // Soft reset is accepted for either request type without checking which interface is named.
    if ((setup.bmRequestType == 0x21 || setup.bmRequestType == 0x23) && setup.bRequest == kSoftReset) {
        return {SimStatus::Ok, 0};
    }
    return {SimStatus::Stall, 0};
}

SimTransferResult VirtualPrinter::deviceIdReply(std::span<std::uint8_t> data) {
    // A raw reply set by a test is sent as is. setDeviceId clears it, and setStatus does not.
    if (deviceIdReply_) {
        return copyReply(*deviceIdReply_, data, static_cast<std::uint16_t>(data.size()));
    }
    const std::string text = description_.deviceId.text();
    // The two-byte big-endian prefix counts itself, and the total is capped at 0xFFFF. Text of 6
    // characters gives total 8, prefix bytes 0x00 0x08, then the 6 characters.
    const std::size_t total = std::min<std::size_t>(text.size() + 2, 0xFFFF);
    std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(total >> 8U),
                                    static_cast<std::uint8_t>(total & 0xFFU)};
    reply.insert(reply.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(total - 2));
    return copyReply(reply, data, static_cast<std::uint16_t>(data.size()));
}

std::vector<std::uint8_t> VirtualPrinter::stringDescriptor(std::uint8_t index) const {
    const DeviceDescription& device = description_.device;
    // String indices are fixed: 0 languages, 1 manufacturer, 2 product, 3 serial number. An empty
    // field yields no descriptor, which makes the request stall.
    switch (index) {
    case 0:
        return languageDescriptorBytes();
    case 1:
        return device.manufacturer.empty() ? std::vector<std::uint8_t>{}
                                           : stringDescriptorBytes(device.manufacturer);
    case 2:
        return device.product.empty() ? std::vector<std::uint8_t>{} : stringDescriptorBytes(device.product);
    case 3:
        return device.serialNumber.empty() ? std::vector<std::uint8_t>{}
                                           : stringDescriptorBytes(device.serialNumber);
    default:
        return {};
    }
}

// --- Bulk transfers.

std::optional<VirtualPrinter::EndpointLocation> VirtualPrinter::findEndpoint(std::uint8_t address) const {
    // Searches only the current alternate setting of each interface, in ascending interface order,
    // and returns the first endpoint with that address. The returned pointer points into
    // description_.
    for (const auto& [number, state] : interfaces_) {
        const InterfaceDescription* interface = description_.configuration.findInterface(number);
        const AlternateSettingDescription* setting =
            interface == nullptr ? nullptr : interface->findAlternateSetting(state.alternateSetting);
        if (setting == nullptr) {
            continue;
        }
        for (const EndpointDescription& endpoint : setting->endpoints) {
            if (endpoint.address == address) {
                return EndpointLocation{number, &endpoint};
            }
        }
    }
    return std::nullopt;
}

SimStatus VirtualPrinter::prepareBulk(SimClientId client, std::uint8_t endpointAddress, bool in,
                                      SimTimeout timeout, BulkFault& fault) {
    // Lock held by the caller. An unknown client fails before the timeout is logged. Every later
    // failure is logged with the timeout first.
    if (!knownClient(client)) {
        return SimStatus::NoDevice;
    }
    timeoutsSeen_[in ? TransferKind::BulkIn : TransferKind::BulkOut].insert(timeout);
    const std::optional<EndpointLocation> location =
        configured_ ? findEndpoint(endpointAddress) : std::nullopt;
    // The endpoint must exist in the current settings, be bulk and match the direction. An
    // unconfigured device has no endpoints.
    if (!location || location->endpoint->type != EndpointType::Bulk || location->endpoint->isIn() != in) {
        return SimStatus::InvalidArgument;
    }
    // Bulk traffic claims the endpoint's interface implicitly, so it is Busy while the kernel
    // driver or another client holds it.
    const SimStatus claimed = claim(client, location->interfaceNumber);
    if (claimed != SimStatus::Ok) {
        return claimed;
    }
    // A fault lets remainingGoodTransfers transfers through, counting down, and then fails every
    // transfer until it is replaced. setBulkOutFault(Stall, 2) passes two transfers and stalls the
    // third and every one after it.
    if (fault.status != SimStatus::Ok) {
        if (fault.remainingGoodTransfers == 0) {
            return fault.status;
        }
        --fault.remainingGoodTransfers;
    }
    return SimStatus::Ok;
}

SimTransferResult VirtualPrinter::bulkOut(SimClientId client, std::uint8_t endpointAddress,
                                          std::span<const std::uint8_t> data, SimTimeout timeout) {
    SimTransferResult result;
    double hold = 0.0;
    {
        const std::lock_guard lock(mutex_);
        refreshPresence();
        const SimStatus ready = prepareBulk(client, endpointAddress, false, timeout, bulkOutFault_);
        if (ready != SimStatus::Ok) {
            return {ready, 0};
        }
        // Reset before the callback so that only holds asked for during this transfer, through
        // holdTransferFor, count.
        heldTransferSeconds_ = 0.0;
        PrinterContext context(*this);
        result = clamped(protocol_->bulkOut(context, endpointAddress, data), data.size());
        hold = std::exchange(heldTransferSeconds_, 0.0);
        // Only the bytes the protocol took are logged.
        logBulkOut(data.first(result.length));
    }
    // A paced pipe: others may use the printer meanwhile, as during a real transfer.
    if (hold > 0.0) {
        // The sleep happens after the lock is released.
        clock_.sleepFor(hold);
    }
    return result;
}

void VirtualPrinter::logBulkOut(std::span<const std::uint8_t> bytes) {
    // Zero-length transfers change no counter.
    if (bytes.empty()) {
        return;
    }
    ++bulkOutTransferCount_;
    bulkOutByteCount_ += bytes.size();
    // Counters always grow, but whole transfers are logged only while they fit under the limit.
    // Once one does not fit, the log closes for good, even to later smaller transfers. With limit
    // 10 and 6 bytes logged, a 5-byte transfer closes it.
    if (!bulkOutLogFull_ && bytes.size() <= bulkOutLogLimit_ - bulkOutLogBytes_) {
        bulkOutTransfers_.emplace_back(bytes.begin(), bytes.end());
        bulkOutLogBytes_ += bytes.size();
    } else {
        bulkOutLogFull_ = true; // the log stays a prefix of what was taken
    }
}

SimTransferResult VirtualPrinter::bulkIn(SimClientId client, std::uint8_t endpointAddress,
                                         std::span<std::uint8_t> buffer, SimTimeout timeout) {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    const SimStatus ready = prepareBulk(client, endpointAddress, true, timeout, bulkInFault_);
    if (ready != SimStatus::Ok) {
        return {ready, 0};
    }
    // Queued replies are served one per transfer before the protocol is asked. Reply bytes beyond
    // the buffer are dropped, not kept for the next read.
    if (!bulkInReplies_.empty()) {
        const std::vector<std::uint8_t> reply = std::move(bulkInReplies_.front());
        bulkInReplies_.pop_front();
        const std::size_t count = std::min(reply.size(), buffer.size());
        std::copy_n(reply.begin(), count, buffer.begin());
        return {SimStatus::Ok, static_cast<std::uint32_t>(count)};
    }
    PrinterContext context(*this);
    return clamped(protocol_->bulkIn(context, endpointAddress, buffer), buffer.size());
}

// --- Device ID, protocol and faults.

DeviceIdFields VirtualPrinter::deviceId() const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    return description_.deviceId;
}

void VirtualPrinter::setDeviceId(DeviceIdFields fields) {
    const std::lock_guard lock(mutex_);
    description_.deviceId = std::move(fields);
    // Drops any raw reply so the new fields are what GET_DEVICE_ID returns.
    deviceIdReply_.reset();
}

void VirtualPrinter::setStatus(std::string status) {
    const std::lock_guard lock(mutex_);
    // Changes only the status field. A raw reply set through setDeviceIdReply still takes
    // precedence.
    description_.deviceId.status = std::move(status);
}

void VirtualPrinter::setDeviceIdReply(std::vector<std::uint8_t> reply) {
    const std::lock_guard lock(mutex_);
    deviceIdReply_ = std::move(reply);
}

void VirtualPrinter::setProtocol(std::shared_ptr<PrinterProtocol> protocol) {
    const std::lock_guard lock(mutex_);
    // A null protocol falls back to one that accepts everything. The new protocol is told it is
    // attached while the lock is held.
    protocol_ = protocol ? std::move(protocol) : std::make_shared<AcceptingProtocol>();
    PrinterContext context(*this);
    protocol_->attached(context);
}

void VirtualPrinter::queueBulkIn(std::vector<std::uint8_t> reply) {
    const std::lock_guard lock(mutex_);
    bulkInReplies_.push_back(std::move(reply));
}

void VirtualPrinter::holdByOtherClient(std::optional<unsigned> attempts) {
    const std::lock_guard lock(mutex_);
    // See claim: an empty value holds printer-class interfaces indefinitely, and a count n fails
    // the next n claims.
    otherClientAttempts_ = attempts;
}

void VirtualPrinter::setAccessDenied(bool denied) {
    const std::lock_guard lock(mutex_);
    accessDenied_ = denied;
}

void VirtualPrinter::setDeviceIdFault(SimStatus status) {
    const std::lock_guard lock(mutex_);
    deviceIdFault_ = status;
}

void VirtualPrinter::setBulkOutFault(SimStatus status, unsigned afterTransfers) {
    const std::lock_guard lock(mutex_);
    // The fault starts after afterTransfers more successful transfers. Status Ok turns it off.
    bulkOutFault_ = {status, afterTransfers};
}

void VirtualPrinter::setBulkInFault(SimStatus status, unsigned afterTransfers) {
    const std::lock_guard lock(mutex_);
    bulkInFault_ = {status, afterTransfers};
}

// --- Observation.

std::vector<SetupPacket> VirtualPrinter::controlRequests() const {
    const std::lock_guard lock(mutex_);
    return controlRequests_;
}

std::set<SimTimeout> VirtualPrinter::timeoutsSeen(TransferKind kind) const {
    const std::lock_guard lock(mutex_);
    const auto seen = timeoutsSeen_.find(kind);
    return seen == timeoutsSeen_.end() ? std::set<SimTimeout>{} : seen->second;
}

std::vector<AlternateSettingSelection> VirtualPrinter::alternateSettingSelections() const {
    const std::lock_guard lock(mutex_);
    return alternateSettingSelections_;
}

std::vector<std::vector<std::uint8_t>> VirtualPrinter::bulkOutTransfers() const {
    const std::lock_guard lock(mutex_);
    return bulkOutTransfers_;
}

void VirtualPrinter::setBulkOutLogLimit(std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    bulkOutLogLimit_ = bytes;
    // Lowering the limit drops the newest logged transfers until the rest fit. It then closes the
    // log, so it stays a prefix of the traffic.
    while (bulkOutLogBytes_ > bulkOutLogLimit_) {
        bulkOutLogBytes_ -= bulkOutTransfers_.back().size();
        bulkOutTransfers_.pop_back();
        bulkOutLogFull_ = true;
    }
}

std::uint64_t VirtualPrinter::bulkOutTransferCount() const {
    const std::lock_guard lock(mutex_);
    return bulkOutTransferCount_;
}

std::uint64_t VirtualPrinter::bulkOutByteCount() const {
    const std::lock_guard lock(mutex_);
    return bulkOutByteCount_;
}

std::size_t VirtualPrinter::clientCount() const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    return clients_.size();
}

std::vector<std::uint8_t> VirtualPrinter::claimedInterfaces() const {
    const std::lock_guard lock(mutex_);
    refreshPresence();
    std::vector<std::uint8_t> claimed;
    // Returned in ascending interface order, following the map.
    for (const auto& [number, state] : interfaces_) {
        if (state.claimant != 0) {
            claimed.push_back(number);
        }
    }
    return claimed;
}

// --- The protocol's view.

double PrinterContext::now() const {
    // The context methods take no lock. The printer invokes protocol callbacks only from code that
    // already holds mutex_.
    return printer_.clock_.now();
}

const DeviceIdFields& PrinterContext::deviceId() const {
    return printer_.description_.deviceId;
}

// Like VirtualPrinter::setDeviceId, this discards a raw reply override.
void PrinterContext::setDeviceId(DeviceIdFields fields) {
    printer_.description_.deviceId = std::move(fields);
    printer_.deviceIdReply_.reset();
}

void PrinterContext::setStatus(std::string status) {
    printer_.description_.deviceId.status = std::move(status);
}

void PrinterContext::leaveBus(std::optional<double> returnAfterSeconds,
                              std::optional<std::uint16_t> returnProductID) {
    // Takes effect at once. Clients and claims are dropped while the callback is still running.
    printer_.leave(returnAfterSeconds, returnProductID);
}

void PrinterContext::returnToBus(std::optional<std::uint16_t> productID) {
    // A present printer is left alone, since appearing again would drop its clients.
    if (!printer_.present_) {
        printer_.comeBack(productID);
    }
}

void PrinterContext::setDeviceIdFault(SimStatus status) {
    printer_.deviceIdFault_ = status;
}

void PrinterContext::holdTransferFor(double seconds) {
    // Holds add up within one callback. Only bulkOut reads and clears them after its callback, so
    // holds asked for in other callbacks are discarded when the next bulk-out transfer starts.
    printer_.heldTransferSeconds_ += seconds;
}

} // namespace tov
