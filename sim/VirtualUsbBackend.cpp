/*
 * Serves the printers of a virtual bus through the UsbBackend interface. listDevices snapshots
 * each present printer and gives it a key that holds the printer and its appearance number. open
 * checks that key against the printer, connects a client and wraps the client id in a Handle,
 * which forwards claims, detaches, alternate settings and transfers to the printer. resultOf turns
 * the printer's statuses into libusb-style results. A State shared by the backend and every handle
 * carries the stack faults that tests switch on and the count of open handles, so a handle keeps
 * working and counting after the backend is gone.
 */
#include "sim/VirtualUsbBackend.h"

#include <limits>
#include <mutex>
#include <set>

namespace tov {

namespace {

// The identity of one listed device. open casts a key back to this type, so a key made elsewhere
// is refused with InvalidArgument.
struct VirtualDeviceKey final : UsbDeviceKey {
    VirtualDeviceKey(std::shared_ptr<VirtualPrinter> listed, std::uint32_t listedAppearance)
        : printer(std::move(listed)), appearance(listedAppearance) {}
    std::shared_ptr<VirtualPrinter> printer;
    std::uint32_t appearance; // the printer's appearance on the bus when it was listed
};

// What libusb answers for the errno that the printer's status stands for. The printer tells
// no such interface or setting by InvalidArgument, which claims and selections report as NotFound.
UsbResult resultOf(SimStatus status, UsbResult invalidArgument = UsbResult::InvalidArgument) {
    switch (status) {
    case SimStatus::Ok:
        return UsbResult::Ok;
    case SimStatus::Stall:
        return UsbResult::Stall;
    case SimStatus::Timeout:
        return UsbResult::Timeout;
    case SimStatus::NoDevice:
        return UsbResult::NoDevice;
    case SimStatus::Busy:
        return UsbResult::Busy;
    case SimStatus::AccessDenied:
        return UsbResult::AccessDenied;
    case SimStatus::InvalidArgument:
        return invalidArgument;
    // Error, and any value outside the enumerators, falls through to Io.
    case SimStatus::Error:
        break;
    }
    return UsbResult::Io;
}

// The endpoint type's numeric value is passed as the attributes byte unchanged.
UsbEndpoint endpointOf(const EndpointDescription& endpoint) {
    return {.address = endpoint.address,
            .attributes = static_cast<std::uint8_t>(endpoint.type),
            .maxPacketSize = endpoint.maxPacketSize,
            .interval = endpoint.interval};
}

// The configuration as libusb reads it from the printer's descriptors. A setting that states
// more endpoints than follow it makes them unreadable; one that states fewer has only those.
std::optional<UsbConfiguration> configurationOf(const ConfigurationDescription& description,
                                                std::uint8_t activeValue) {
    UsbConfiguration configuration;
    // Unconfigured (value 0): a default configuration with no settings, not std::nullopt, so the
    // device still shows a configuration.
    if (activeValue == 0) {
        return configuration;
    }
    configuration.value = activeValue;
    // Each alternate setting of each interface becomes one flat entry, in the description's order.
    for (const InterfaceDescription& interface : description.interfaces) {
        for (const AlternateSettingDescription& setting : interface.alternateSettings) {
            // For example, a setting that states 3 endpoints but describes 2 makes the whole
            // configuration std::nullopt. One that states 1 of 2 lists only the first.
            const std::size_t count = setting.endpointCount();
            if (count > setting.endpoints.size()) {
                return std::nullopt;
            }
            UsbInterfaceSetting listed{.interfaceNumber = interface.number,
                                       .alternateSetting = setting.alternateSetting,
                                       .interfaceClass = setting.interfaceClass,
                                       .interfaceSubClass = setting.interfaceSubClass,
                                       .interfaceProtocol = setting.interfaceProtocol,
                                       .endpoints = {}};
            for (std::size_t i = 0; i < count; ++i) {
                listed.endpoints.push_back(endpointOf(setting.endpoints[i]));
            }
            configuration.settings.push_back(std::move(listed));
        }
    }
    return configuration;
}

} // namespace

// Has its own mutex, so tests can switch faults while handles run on other threads.
class VirtualUsbBackend::State {
public:
    [[nodiscard]] bool failing(VirtualUsbFault fault) const {
        const std::lock_guard lock(mutex_);
        return faults_.contains(fault);
    }
    void setFault(VirtualUsbFault fault, bool failing) {
        const std::lock_guard lock(mutex_);
        if (failing) {
            faults_.insert(fault);
        } else {
            faults_.erase(fault);
        }
    }
    // Called from the Handle constructor and paired with closed() in its destructor. A count above
    // zero after a test means a handle was never destroyed.
    void opened() {
        const std::lock_guard lock(mutex_);
        ++openHandles_;
    }
    void closed() {
        const std::lock_guard lock(mutex_);
        --openHandles_;
    }
    [[nodiscard]] std::size_t openHandles() const {
        const std::lock_guard lock(mutex_);
        return openHandles_;
    }

private:
    mutable std::mutex mutex_;
    std::set<VirtualUsbFault> faults_;
    std::size_t openHandles_ = 0;
};

// One client of a printer.
class VirtualUsbBackend::Handle final : public UsbDeviceHandle {
public:
    // Made only after connect succeeded. The client id belongs to this handle alone.
    Handle(std::shared_ptr<State> state, std::shared_ptr<VirtualPrinter> printer, std::uint32_t appearance,
           SimClientId client)
        : state_(std::move(state)), printer_(std::move(printer)), appearance_(appearance), client_(client) {
        state_->opened();
    }

    ~Handle() override {
        // Disconnecting releases the claims; the kernel driver gets back what was taken from it.
        printer_->disconnect(client_);
        // Only interfaces this handle detached are reattached, and only after disconnect.
        // attachKernelDriver answers Busy while a client holds the interface. Its results are
        // ignored here.
        for (const std::uint8_t number : detached_) {
            (void)printer_->attachKernelDriver(number);
        }
        state_->closed();
    }

    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // kernelDriverActive, configurationValue and detachKernelDriver check the appearance
    // themselves. The other calls rely on the printer, which answers NoDevice for a client that
    // leaving the bus dropped.
    [[nodiscard]] UsbResult kernelDriverActive(std::uint8_t interfaceNumber, bool& active) override {
        if (!onBus()) {
            return UsbResult::NoDevice;
        }
        active = printer_->kernelDriverBound(interfaceNumber);
        return UsbResult::Ok;
    }

    [[nodiscard]] UsbResult detachKernelDriver(std::uint8_t interfaceNumber) override {
        if (!onBus()) {
            return UsbResult::NoDevice;
        }
        // Recorded only on success, so the destructor reattaches exactly what this handle took.
        // InvalidArgument (not bound, or no such interface) is reported as NotFound.
        const SimStatus detached = printer_->detachKernelDriver(interfaceNumber);
        if (detached == SimStatus::Ok) {
            detached_.insert(interfaceNumber);
        }
        return resultOf(detached, UsbResult::NotFound);
    }

    [[nodiscard]] UsbResult claimInterface(std::uint8_t interfaceNumber) override {
        // The stack fails before the printer sees the claim, so nothing is claimed and the answer
        // is Io, not Busy.
        if (state_->failing(VirtualUsbFault::ClaimInterface)) {
            return UsbResult::Io;
        }
        return resultOf(printer_->claimInterface(client_, interfaceNumber), UsbResult::NotFound);
    }

    [[nodiscard]] UsbResult setAlternateSetting(std::uint8_t interfaceNumber,
                                                std::uint8_t alternateSetting) override {
        return resultOf(printer_->setAlternateSetting(client_, interfaceNumber, alternateSetting),
                        UsbResult::NotFound);
    }

    [[nodiscard]] UsbResult configurationValue(std::uint8_t& value) override {
        if (!onBus()) {
            return UsbResult::NoDevice;
        }
        value = printer_->activeConfigurationValue();
        return UsbResult::Ok;
    }

    [[nodiscard]] UsbResult controlTransferIn(const UsbControlSetup& setup, std::span<std::uint8_t> data,
                                              std::chrono::milliseconds timeout,
                                              std::size_t& transferred) override {
        transferred = 0;
        // Only device-to-host requests (bit 7 of bmRequestType) are served. wLength is the buffer
        // size, so a buffer over 65535 bytes is refused before any packet reaches the printer.
        if ((setup.requestType & 0x80U) == 0 || data.size() > std::numeric_limits<std::uint16_t>::max()) {
            return UsbResult::InvalidArgument;
        }
        const SetupPacket packet{.bmRequestType = setup.requestType,
                                 .bRequest = setup.request,
                                 .wValue = setup.value,
                                 .wIndex = setup.index,
                                 .wLength = static_cast<std::uint16_t>(data.size())};
        const SimTransferResult result = printer_->controlTransfer(client_, packet, data, timeout);
        // The length is reported whatever the status, so a failed transfer may still report bytes
        // moved.
        transferred = result.length;
        return resultOf(result.status);
    }

    [[nodiscard]] UsbResult bulkWrite(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                      std::chrono::milliseconds timeout, std::size_t& transferred) override {
        transferred = 0;
        // Refused transfers never reach the printer, so they are not counted, logged or recorded
        // with their time-out.
        if (const UsbResult refused = refusedBulk(endpoint, false, data.size()); refused != UsbResult::Ok) {
            return refused;
        }
        const SimTransferResult result = printer_->bulkOut(client_, endpoint, data, timeout);
        transferred = result.length;
        return resultOf(result.status);
    }

    [[nodiscard]] UsbResult bulkRead(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                     std::chrono::milliseconds timeout, std::size_t& transferred) override {
        transferred = 0;
        if (const UsbResult refused = refusedBulk(endpoint, true, data.size()); refused != UsbResult::Ok) {
            return refused;
        }
        const SimTransferResult result = printer_->bulkIn(client_, endpoint, data, timeout);
        transferred = result.length;
        return resultOf(result.status);
    }

private:
    // The printer is still the one that was opened.
    [[nodiscard]] bool onBus() const {
        // For example, a handle opened at appearance 1 is off the bus once the printer leaves and
        // returns as appearance 2, even though the printer is present.
        return printer_->isPresent() && printer_->appearance() == appearance_;
    }

    // What the stack answers before a bulk transfer reaches the printer.
    [[nodiscard]] UsbResult refusedBulk(std::uint8_t endpoint, bool in, std::size_t size) const {
        // The endpoint's direction bit must match the call: writing to 0x81 or reading from 0x02
        // answers InvalidArgument.
        if (((endpoint & 0x80U) != 0) != in || size > std::numeric_limits<std::uint32_t>::max()) {
            return UsbResult::InvalidArgument;
        }
        // Checked after the arguments, so bad arguments still answer InvalidArgument while this
        // fault is on.
        return state_->failing(VirtualUsbFault::BulkTransfer) ? UsbResult::Io : UsbResult::Ok;
    }

    std::shared_ptr<State> state_;
    std::shared_ptr<VirtualPrinter> printer_;
    std::uint32_t appearance_;
    SimClientId client_;
    std::set<std::uint8_t> detached_;
};

// Holds the bus by reference: the bus must outlive the backend, though not its handles.
VirtualUsbBackend::VirtualUsbBackend(VirtualUsbBus& bus) : bus_(bus), state_(std::make_shared<State>()) {
}

VirtualUsbBackend::~VirtualUsbBackend() = default;

UsbResult VirtualUsbBackend::listDevices(std::vector<UsbDevice>& devices) {
    // Cleared first, so a failed listing leaves an empty vector.
    devices.clear();
    if (state_->failing(VirtualUsbFault::ListDevices)) {
        return UsbResult::Io;
    }
    // The address is the place in attach order plus one, absent printers included. With A, B and C
    // attached and B away, the list has addresses 1 and 3, and B gets 2 again when it returns.
    const std::vector<std::shared_ptr<VirtualPrinter>> attached = bus_.printers();
    for (std::size_t place = 0; place < attached.size(); ++place) {
        const std::shared_ptr<VirtualPrinter>& printer = attached[place];
        if (!printer->isPresent()) {
            continue;
        }
        // The appearance captured here ties the key to this enumeration. A later return to the bus
        // makes the key stale.
        const std::uint32_t appearance = printer->appearance();
        const PrinterDescription description = printer->description();
        std::optional<UsbConfiguration> configuration;
        // Under this fault the device is still listed, with no active configuration.
        if (!state_->failing(VirtualUsbFault::ReadConfiguration)) {
            configuration = configurationOf(description.configuration, printer->activeConfigurationValue());
        }
        devices.push_back({.busNumber = 1,
                           .address = static_cast<std::uint8_t>(place + 1),
                           .vendorId = description.device.vendorID,
                           .productId = description.device.productID,
                           .activeConfiguration = std::move(configuration),
                           .key = std::make_shared<const VirtualDeviceKey>(printer, appearance)});
    }
    return UsbResult::Ok;
}

UsbResult VirtualUsbBackend::open(const UsbDevice& device, std::unique_ptr<UsbDeviceHandle>& handle) {
    const auto* key = dynamic_cast<const VirtualDeviceKey*>(device.key.get());
    if (key == nullptr) {
        return UsbResult::InvalidArgument;
    }
    if (state_->failing(VirtualUsbFault::OpenDevice)) {
        return UsbResult::Io;
    }
    VirtualPrinter& printer = *key->printer;
    // A stale listing answers NoDevice: the printer is away, or it has returned since it was
    // listed.
    if (!printer.isPresent() || printer.appearance() != key->appearance) {
        return UsbResult::NoDevice;
    }
    SimClientId client = 0;
    // connect may refuse with NoDevice or AccessDenied, which pass through unchanged.
    if (const SimStatus connected = printer.connect(client); connected != SimStatus::Ok) {
        return resultOf(connected);
    }
    // The handle shares the State and the printer, which lets it outlive the backend.
    handle = std::make_unique<Handle>(state_, key->printer, key->appearance, client);
    return UsbResult::Ok;
}

void VirtualUsbBackend::setFault(VirtualUsbFault fault, bool failing) {
    state_->setFault(fault, failing);
}

std::size_t VirtualUsbBackend::openHandleCount() const {
    return state_->openHandles();
}

} // namespace tov
