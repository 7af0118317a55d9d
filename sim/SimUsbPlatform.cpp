/*
 * Emulates a host USB platform over a VirtualUsbBus, handing out UsbRef handles that key into
 * objects_, where a variant records what each handle is. A client goes openRegistry, matchDevices
 * and iteratorNext to get device entries, then createDeviceInterface and openDevice or
 * openDeviceSeize, which connects to the printer and claims its printer-class interfaces. It then
 * uses createInterfaceIterator, iteratorNext, createInterfaceInterface and openInterface before
 * control and bulk transfers. A bulk transfer runs on the printer when it starts and queues a
 * Completion on the calling thread's Loop, and runCurrentLoop hands it to the callback once an
 * event source for that interface is on the loop. mutex_ guards all state but is let go around
 * printer bulk calls and callbacks.
 */
#include "sim/SimUsbPlatform.h"

#include <algorithm>
#include <deque>
#include <span>
#include <variant>

namespace tov {

namespace {

// Carries no state; only closeRegistry removes it, and releaseObject refuses it.
struct RegistryObject {};
struct DeviceIteratorObject {
    // A snapshot of the matching printers taken by matchDevices; printers that arrive later are
    // not added.
    std::deque<std::shared_ptr<VirtualPrinter>> remaining;
};
struct DeviceEntryObject {
    std::shared_ptr<VirtualPrinter> printer;
    // The printer's appearance when the entry was made, compared later so that an entry from
    // before a replug is refused.
    std::uint32_t appearance = 0;
};
// An opened-or-not device handle; open, client, held and detached are set together by openDeviceAs
// and cleared together by closeDeviceLocked, with client 0 while closed.
struct DeviceObject {
    std::shared_ptr<VirtualPrinter> printer;
    std::uint32_t appearance = 0;
    bool open = false;
    SimClientId client = 0;
    std::vector<std::uint8_t> held;     // printer interfaces claimed by the open
    std::vector<std::uint8_t> detached; // interfaces taken from the kernel driver by a seize
};
struct InterfaceIteratorObject {
    UsbRef device = 0;
    // Interface numbers still to hand out, in ascending order, each number once.
    std::deque<std::uint8_t> remaining;
};
struct InterfaceEntryObject {
    UsbRef device = 0;
    std::uint8_t number = 0;
};
struct InterfaceObject {
    UsbRef device = 0;
    std::uint8_t number = 0;
    bool open = false;
    // When false while open, the claim belongs to the device open and closing the interface must
    // not release it.
    bool claimedHere = false; // claimed by openInterface rather than by the device open
};
struct EventSourceObject {
    // The interface whose completions this source delivers; the interface need not be open when
    // the source is made.
    UsbRef interface = 0;
};

// A finished transfer waiting for delivery; the result and length are fixed when the transfer
// starts, not when the callback runs.
struct Completion {
    UsbRef interface = 0;
    UsbCompletion callback = nullptr;
    void* context = nullptr;
    UsbReturn result = kUsbSuccess;
    std::uint32_t length = 0;
};

// SimStatus::Error, and any value outside the enumeration, falls through to kUsbError.
UsbReturn toUsbReturn(SimStatus status) {
    switch (status) {
    case SimStatus::Ok:
        return kUsbSuccess;
    case SimStatus::Stall:
        return kUsbPipeStalled;
    case SimStatus::Timeout:
        return kUsbTimeout;
    case SimStatus::NoDevice:
        return kUsbNoDevice;
    case SimStatus::Busy:
        return kUsbExclusiveAccess;
    case SimStatus::AccessDenied:
        return kUsbNotPermitted;
    case SimStatus::InvalidArgument:
        return kUsbBadArgument;
    case SimStatus::Error:
        break;
    }
    return kUsbError;
}

bool matches(std::uint16_t wanted, std::uint8_t value) {
    return wanted == kUsbFindInterfaceDontCare || wanted == value;
}

// All four fields must match; a request with every field set to don't-care matches every alternate
// setting.
bool matches(const UsbInterfaceRequest& request, const AlternateSettingDescription& setting) {
    return matches(request.interfaceClass, setting.interfaceClass) &&
           matches(request.interfaceSubClass, setting.interfaceSubClass) &&
           matches(request.interfaceProtocol, setting.interfaceProtocol) &&
           matches(request.alternateSetting, setting.alternateSetting);
}

// Returns null both for an unknown ref and for a ref of another kind, so callers treat a handle of
// the wrong kind like a missing one.
template <class T, class Objects> T* findIn(Objects& objects, UsbRef ref) {
    const auto it = objects.find(ref);
    return it == objects.end() ? nullptr : std::get_if<T>(&it->second->value);
}

// An interface reference with the open device it belongs to.
struct Target {
    InterfaceObject* interface = nullptr;
    DeviceObject* device = nullptr;
    UsbReturn status = kUsbSuccess;
};

// Checks in order: an unknown interface gives kUsbBadArgument, a missing or closed device gives
// kUsbNoDevice, and a closed interface gives kUsbError only when mustBeOpen is set. A closed
// interface on a closed device therefore reports kUsbNoDevice.
template <class Objects> Target resolveInterface(Objects& objects, UsbRef ref, bool mustBeOpen) {
    Target target;
    target.interface = findIn<InterfaceObject>(objects, ref);
    if (target.interface == nullptr) {
        target.status = kUsbBadArgument;
        return target;
    }
    target.device = findIn<DeviceObject>(objects, target.interface->device);
    if (target.device == nullptr || !target.device->open) {
        target.status = kUsbNoDevice;
    } else if (mustBeOpen && !target.interface->open) {
        target.status = kUsbError;
    }
    return target;
}

// The current alternate setting of an interface; none while the printer is away.
std::optional<AlternateSettingDescription> currentSetting(const VirtualPrinter& printer,
                                                          std::uint8_t number) {
    // A setting is found only when the printer reports an alternate and the active configuration
    // has that interface and setting; otherwise the result is empty.
    const std::optional<std::uint8_t> alternate = printer.alternateSetting(number);
    const PrinterDescription description = printer.description();
    const InterfaceDescription* interface = description.configuration.findInterface(number);
    const AlternateSettingDescription* setting =
        alternate && interface != nullptr ? interface->findAlternateSetting(*alternate) : nullptr;
    // A copy is returned because description is a local that dies with this call.
    return setting != nullptr ? std::optional(*setting) : std::nullopt;
}

} // namespace

// One handle's payload; each is kept behind a unique_ptr so pointers from findIn stay valid while
// other objects are added to the map.
struct SimUsbPlatform::Object {
    std::variant<RegistryObject, DeviceIteratorObject, DeviceEntryObject, DeviceObject,
                 InterfaceIteratorObject, InterfaceEntryObject, InterfaceObject, EventSourceObject>
        value;
};

// Per-thread delivery state: the event sources added on that thread, completions in the order
// their transfers started, and a stop request.
struct SimUsbPlatform::Loop {
    std::set<UsbRef> sources;
    std::deque<Completion> pending;
    bool stopped = false;
};

SimUsbPlatform::SimUsbPlatform(VirtualUsbBus& bus) : bus_(bus) {
}

// Interfaces are closed first, while their devices still have clients to release claims with, then
// devices are disconnected; the objects themselves stay in the map.
SimUsbPlatform::~SimUsbPlatform() {
    const std::lock_guard lock(mutex_);
    for (const auto& [ref, object] : objects_) {
        closeInterfaceLocked(ref);
    }
    for (const auto& [ref, object] : objects_) {
        closeDeviceLocked(ref);
    }
}

// Counts every handle not yet released or closed, registries included.
std::size_t SimUsbPlatform::liveReferences() const {
    const std::lock_guard lock(mutex_);
    return objects_.size();
}

std::size_t SimUsbPlatform::referencesMade() const {
    const std::lock_guard lock(mutex_);
    return nextRef_ - 1U;
}

// A set of active faults: turning one on twice or off when already off changes nothing.
void SimUsbPlatform::setFault(SimPlatformFault fault, bool failing) {
    const std::lock_guard lock(mutex_);
    if (failing) {
        faults_.insert(fault);
    } else {
        faults_.erase(fault);
    }
}

// Refs come from a counter that only grows, so a released ref is never handed out again by the
// same platform.
UsbRef SimUsbPlatform::addObject(Object object) {
    const UsbRef ref = nextRef_++;
    objects_.emplace(ref, std::make_unique<Object>(std::move(object)));
    return ref;
}

// The caller must hold mutex_. Each thread gets its own Loop on first use, and loops are never
// removed.
SimUsbPlatform::Loop& SimUsbPlatform::currentLoop() {
    std::unique_ptr<Loop>& loop = loops_[std::this_thread::get_id()];
    if (!loop) {
        loop = std::make_unique<Loop>();
    }
    return *loop;
}

// --- Registry and device matching.

UsbReturn SimUsbPlatform::openRegistry(UsbRef* registry) {
    const std::lock_guard lock(mutex_);
    // The output is zeroed before the fault check, so a failed open leaves 0 in it.
    if (registry == nullptr) {
        return kUsbBadArgument;
    }
    *registry = 0;
    if (failing(SimPlatformFault::OpenRegistry)) {
        return kUsbError;
    }
    *registry = addObject({RegistryObject{}});
    return kUsbSuccess;
}

void SimUsbPlatform::closeRegistry(UsbRef registry) {
    const std::lock_guard lock(mutex_);
    // Only registry refs are erased here; a ref of any other kind is left alone.
    if (findIn<RegistryObject>(objects_, registry) != nullptr) {
        objects_.erase(registry);
    }
}

// The iterator holds only printers present now whose vendor and product IDs both match.
UsbReturn SimUsbPlatform::matchDevices(UsbRef registry, std::int32_t vendorID, std::int32_t productID,
                                       UsbRef* iterator) {
    const std::lock_guard lock(mutex_);
    if (iterator == nullptr || findIn<RegistryObject>(objects_, registry) == nullptr) {
        return kUsbBadArgument;
    }
    *iterator = 0;
    if (failing(SimPlatformFault::MatchDevices)) {
        return kUsbError;
    }
    DeviceIteratorObject devices;
    for (const std::shared_ptr<VirtualPrinter>& printer : bus_.presentPrinters()) {
        if (printer->vendorID() == vendorID && printer->productID() == productID) {
            devices.remaining.push_back(printer);
        }
    }
    *iterator = addObject({std::move(devices)});
    return kUsbSuccess;
}

// Serves both iterator kinds; each call makes a new entry ref that the caller must release. It
// returns 0 when the iterator is exhausted, unknown, or not an iterator.
UsbRef SimUsbPlatform::iteratorNext(UsbRef iterator) {
    const std::lock_guard lock(mutex_);
    if (auto* devices = findIn<DeviceIteratorObject>(objects_, iterator);
        devices && !devices->remaining.empty()) {
        std::shared_ptr<VirtualPrinter> printer = std::move(devices->remaining.front());
        devices->remaining.pop_front();
        // The appearance is taken now, at iteration, not when matchDevices ran.
        const std::uint32_t appearance = printer->appearance();
        return addObject({DeviceEntryObject{std::move(printer), appearance}});
    }
    if (auto* interfaces = findIn<InterfaceIteratorObject>(objects_, iterator);
        interfaces && !interfaces->remaining.empty()) {
        const std::uint8_t number = interfaces->remaining.front();
        interfaces->remaining.pop_front();
        return addObject({InterfaceEntryObject{interfaces->device, number}});
    }
    return 0;
}

// closeInterfaceLocked and closeDeviceLocked each ignore refs of other kinds, so one call suits
// any object. The ref is then taken off the source set of every thread's loop before it is erased.
void SimUsbPlatform::releaseObject(UsbRef object) {
    const std::lock_guard lock(mutex_);
    const auto it = objects_.find(object);
    if (it == objects_.end() || std::holds_alternative<RegistryObject>(it->second->value)) {
        return; // a registry is given back with closeRegistry
    }
    closeInterfaceLocked(object);
    closeDeviceLocked(object);
    for (auto& [thread, loop] : loops_) {
        loop->sources.erase(object);
    }
    objects_.erase(object);
}

// --- Devices.

UsbReturn SimUsbPlatform::createDeviceInterface(UsbRef deviceEntry, UsbRef* device) {
    const std::lock_guard lock(mutex_);
    const auto* entry = findIn<DeviceEntryObject>(objects_, deviceEntry);
    if (device == nullptr || entry == nullptr) {
        return kUsbBadArgument;
    }
    *device = 0;
    if (failing(SimPlatformFault::CreateDeviceInterface)) {
        return kUsbError;
    }
    // A changed appearance means the printer left and came back since iteration, so the entry is
    // stale even though the printer is present again.
    if (entry->printer->appearance() != entry->appearance || !entry->printer->isPresent()) {
        return kUsbNoDevice;
    }
    DeviceObject opened;
    opened.printer = entry->printer;
    opened.appearance = entry->appearance;
    *device = addObject({std::move(opened)});
    return kUsbSuccess;
}

UsbReturn SimUsbPlatform::openDevice(UsbRef device) {
    return openDeviceAs(device, false);
}

UsbReturn SimUsbPlatform::openDeviceSeize(UsbRef device) {
    return openDeviceAs(device, true);
}

// An already open handle gives kUsbExclusiveAccess, and a replug since the handle was made gives
// kUsbNoDevice. Otherwise the printer is connected as a new client, and its printer-class
// interfaces are claimed if it is configured.
UsbReturn SimUsbPlatform::openDeviceAs(UsbRef device, bool seize) {
    const std::lock_guard lock(mutex_);
    auto* target = findIn<DeviceObject>(objects_, device);
    if (target == nullptr) {
        return kUsbBadArgument;
    }
    if (target->open) {
        return kUsbExclusiveAccess;
    }
    VirtualPrinter& printer = *target->printer;
    if (printer.appearance() != target->appearance) {
        return kUsbNoDevice;
    }
    SimClientId client = 0;
    const SimStatus connected = printer.connect(client);
    if (connected != SimStatus::Ok) {
        return toUsbReturn(connected);
    }
    // The open takes every printer interface, as an exclusive open of the device would; an
    // unconfigured device has none.
    std::vector<std::uint8_t> held;
    std::vector<std::uint8_t> detached;
    UsbReturn result = kUsbSuccess;
    // With no active configuration nothing is claimed, and the open succeeds with empty held and
    // detached lists.
    const bool configured = printer.activeConfigurationValue() != 0;
    for (const InterfaceDescription& interface : printer.description().configuration.interfaces) {
        if (!configured || !interface.isPrinterClass()) {
            continue;
        }
        if (printer.kernelDriverBound(interface.number)) {
            // A plain open fails on any interface still bound to the kernel driver; only a seize
            // detaches it, and a failed detach fails the open too.
            if (!seize || printer.detachKernelDriver(interface.number) != SimStatus::Ok) {
                result = kUsbExclusiveAccess;
                break;
            }
            detached.push_back(interface.number);
        }
        const SimStatus claimed = printer.claimInterface(client, interface.number);
        if (claimed != SimStatus::Ok) {
            result = toUsbReturn(claimed);
            break;
        }
        held.push_back(interface.number);
    }
    // On failure, disconnecting drops the claims made so far, and every driver this open detached
    // is reattached, so the printer is left as it was found.
    if (result != kUsbSuccess) {
        printer.disconnect(client);
        for (const std::uint8_t number : detached) {
            (void)printer.attachKernelDriver(number);
        }
        return result;
    }
    target->open = true;
    target->client = client;
    target->held = std::move(held);
    target->detached = std::move(detached);
    return kUsbSuccess;
}

void SimUsbPlatform::closeDevice(UsbRef device) {
    const std::lock_guard lock(mutex_);
    closeDeviceLocked(device);
}

// Every open interface of this device is closed first, while the client is still valid for
// releasing claims.
void SimUsbPlatform::closeDeviceLocked(UsbRef device) {
    auto* target = findIn<DeviceObject>(objects_, device);
    if (target == nullptr || !target->open) {
        return;
    }
    for (const auto& [ref, object] : objects_) {
        if (const auto* interface = std::get_if<InterfaceObject>(&object->value);
            interface && interface->device == device) {
            closeInterfaceLocked(ref);
        }
    }
    // Disconnecting releases the claims; the kernel driver gets back what a seize took.
    target->printer->disconnect(target->client);
    for (const std::uint8_t number : target->detached) {
        (void)target->printer->attachKernelDriver(number);
    }
    target->open = false;
    target->client = 0;
    target->held.clear();
    target->detached.clear();
}

// Needs an open device whose printer has not been replugged. An unconfigured printer gives an
// empty iterator with kUsbSuccess. An interface is listed once if any of its alternate settings
// matches.
UsbReturn SimUsbPlatform::createInterfaceIterator(UsbRef device, const UsbInterfaceRequest& request,
                                                  UsbRef* iterator) {
    const std::lock_guard lock(mutex_);
    const auto* target = findIn<DeviceObject>(objects_, device);
    if (iterator == nullptr || target == nullptr) {
        return kUsbBadArgument;
    }
    *iterator = 0;
    if (!target->open || failing(SimPlatformFault::CreateInterfaceIterator)) {
        return kUsbError;
    }
    const VirtualPrinter& printer = *target->printer;
    if (printer.appearance() != target->appearance || !printer.isPresent()) {
        return kUsbNoDevice;
    }
    InterfaceIteratorObject interfaces{.device = device, .remaining = {}};
    if (printer.activeConfigurationValue() != 0) {
        std::vector<std::uint8_t> numbers;
        for (const InterfaceDescription& interface : printer.description().configuration.interfaces) {
            if (std::any_of(
                    interface.alternateSettings.begin(), interface.alternateSettings.end(),
                    [&](const AlternateSettingDescription& setting) { return matches(request, setting); })) {
                numbers.push_back(interface.number);
            }
        }
        std::sort(numbers.begin(), numbers.end());
        interfaces.remaining.assign(numbers.begin(), numbers.end());
    }
    *iterator = addObject({std::move(interfaces)});
    return kUsbSuccess;
}

// --- Interfaces.

UsbReturn SimUsbPlatform::createInterfaceInterface(UsbRef interfaceEntry, UsbRef* interface) {
    const std::lock_guard lock(mutex_);
    const auto* entry = findIn<InterfaceEntryObject>(objects_, interfaceEntry);
    if (interface == nullptr || entry == nullptr) {
        return kUsbBadArgument;
    }
    *interface = 0;
    if (failing(SimPlatformFault::CreateInterfaceInterface)) {
        return kUsbError;
    }
    const auto* device = findIn<DeviceObject>(objects_, entry->device);
    if (device == nullptr || !device->open) {
        return kUsbNoDevice;
    }
    InterfaceObject created;
    created.device = entry->device;
    created.number = entry->number;
    *interface = addObject({created});
    return kUsbSuccess;
}

// An interface already held by the device open is not claimed again; any other interface is
// claimed under the device's client. The interface then starts in alternate setting 0.
UsbReturn SimUsbPlatform::openInterface(UsbRef interface) {
    const std::lock_guard lock(mutex_);
    const Target target = resolveInterface(objects_, interface, false);
    if (target.status != kUsbSuccess) {
        return target.status;
    }
    if (target.interface->open) {
        return kUsbExclusiveAccess;
    }
    VirtualPrinter& printer = *target.device->printer;
    const std::uint8_t number = target.interface->number;
    const bool heldByDevice = std::find(target.device->held.begin(), target.device->held.end(), number) !=
                              target.device->held.end();
    if (!heldByDevice) {
        const SimStatus claimed = printer.claimInterface(target.device->client, number);
        if (claimed != SimStatus::Ok) {
            return toUsbReturn(claimed);
        }
    }
    // An empty value, when the printer has no setting to report, also differs from 0, so the reset
    // is tried then too and its failure is returned.
    if (printer.alternateSetting(number) != std::uint8_t{0}) {
        const SimStatus reset = printer.setAlternateSetting(target.device->client, number, 0);
        if (reset != SimStatus::Ok) {
            // Only a claim made by this call is undone; the device open keeps its own.
            if (!heldByDevice) {
                (void)printer.releaseInterface(target.device->client, number);
            }
            return toUsbReturn(reset);
        }
    }
    target.interface->open = true;
    target.interface->claimedHere = !heldByDevice;
    return kUsbSuccess;
}

void SimUsbPlatform::closeInterface(UsbRef interface) {
    const std::lock_guard lock(mutex_);
    closeInterfaceLocked(interface);
}

// The resolution status is ignored here: what matters is that the interface exists and is open,
// and the device is used only if it is still found.
void SimUsbPlatform::closeInterfaceLocked(UsbRef interface) {
    const Target target = resolveInterface(objects_, interface, true);
    if (target.interface == nullptr || !target.interface->open) {
        return;
    }
    // Given back in alternate setting 0, as a release does on Linux.
    if (target.device != nullptr) {
        VirtualPrinter& printer = *target.device->printer;
        const std::uint8_t number = target.interface->number;
        // An interface held by the device open is not released, only put back to setting 0;
        // value_or(0) skips the reset when the printer reports no setting.
        if (target.interface->claimedHere) {
            (void)printer.releaseInterface(target.device->client, number);
        } else if (printer.alternateSetting(number).value_or(0) != 0) {
            (void)printer.setAlternateSetting(target.device->client, number, 0);
        }
    }
    target.interface->open = false;
    target.interface->claimedHere = false;
    // Completions not yet delivered are dropped with the interface.
    for (auto& [thread, loop] : loops_) {
        std::erase_if(loop->pending,
                      [&](const Completion& completion) { return completion.interface == interface; });
    }
}

// Works whenever the interface exists, even if it or its device is closed, because the resolution
// status is not checked.
UsbReturn SimUsbPlatform::getInterfaceNumber(UsbRef interface, std::uint8_t* number) {
    const std::lock_guard lock(mutex_);
    const Target target = resolveInterface(objects_, interface, false);
    if (number == nullptr || target.interface == nullptr) {
        return kUsbBadArgument;
    }
    *number = target.interface->number;
    return kUsbSuccess;
}

UsbReturn SimUsbPlatform::getNumEndpoints(UsbRef interface, std::uint8_t* count) {
    const std::lock_guard lock(mutex_);
    const Target target = resolveInterface(objects_, interface, true);
    // A null output is checked before the resolution status, so it wins over every other failure.
    if (count == nullptr) {
        return kUsbBadArgument;
    }
    if (target.status != kUsbSuccess) {
        return target.status;
    }
    const std::optional<AlternateSettingDescription> setting =
        currentSetting(*target.device->printer, target.interface->number);
    if (!setting) {
        return kUsbNoDevice;
    }
    *count = setting->endpointCount();
    return kUsbSuccess;
}

UsbReturn SimUsbPlatform::setAlternateInterface(UsbRef interface, std::uint8_t alternateSetting) {
    const std::lock_guard lock(mutex_);
    const Target target = resolveInterface(objects_, interface, true);
    if (target.status != kUsbSuccess) {
        return target.status;
    }
    return toUsbReturn(target.device->printer->setAlternateSetting(
        target.device->client, target.interface->number, alternateSetting));
}

UsbReturn SimUsbPlatform::getPipeProperties(UsbRef interface, std::uint8_t pipeRef,
                                            UsbPipeProperties* properties) {
    const std::lock_guard lock(mutex_);
    const Target target = resolveInterface(objects_, interface, true);
    if (properties == nullptr) {
        return kUsbBadArgument;
    }
    if (target.status != kUsbSuccess) {
        return target.status;
    }
    const std::optional<AlternateSettingDescription> setting =
        currentSetting(*target.device->printer, target.interface->number);
    if (!setting) {
        return kUsbNoDevice;
    }
    // Pipe refs count endpoints from 1: with two endpoints, refs 1 and 2 are valid, while 0 and 3
    // give kUsbBadArgument.
    if (pipeRef == 0 || pipeRef > setting->endpoints.size()) {
        return kUsbBadArgument;
    }
    const EndpointDescription& endpoint = setting->endpoints[pipeRef - 1U];
    properties->direction = endpoint.isIn() ? UsbDirection::In : UsbDirection::Out;
    // The low four bits of the address give the endpoint number, so address 0x81 reports number 1.
    properties->number = static_cast<std::uint8_t>(endpoint.address & 0x0FU);
    properties->transferType = static_cast<UsbTransferType>(endpoint.type);
    properties->maxPacketSize = endpoint.maxPacketSize;
    properties->interval = endpoint.interval;
    return kUsbSuccess;
}

// The interface need not be open, but the device must be open and its printer present.
UsbReturn SimUsbPlatform::getConfigurationValue(UsbRef interface, std::uint8_t* value) {
    const std::lock_guard lock(mutex_);
    const Target target = resolveInterface(objects_, interface, false);
    if (value == nullptr) {
        return kUsbBadArgument;
    }
    if (target.status != kUsbSuccess) {
        return target.status;
    }
    if (!target.device->printer->isPresent()) {
        return kUsbNoDevice;
    }
    *value = target.device->printer->activeConfigurationValue();
    return kUsbSuccess;
}

UsbReturn SimUsbPlatform::getAlternateSetting(UsbRef interface, std::uint8_t* alternateSetting) {
    const std::lock_guard lock(mutex_);
    const Target target = resolveInterface(objects_, interface, false);
    if (alternateSetting == nullptr) {
        return kUsbBadArgument;
    }
    if (target.status != kUsbSuccess) {
        return target.status;
    }
    const std::optional<std::uint8_t> current =
        target.device->printer->alternateSetting(target.interface->number);
    if (!current) {
        return kUsbNoDevice;
    }
    *alternateSetting = *current;
    return kUsbSuccess;
}

UsbReturn SimUsbPlatform::controlRequest(UsbRef interface, UsbControlRequest& request) {
    const std::lock_guard lock(mutex_);
    // Cleared first so that every early failure reports zero bytes done.
    request.lengthDone = 0;
    const Target target = resolveInterface(objects_, interface, true);
    if (target.status != kUsbSuccess) {
        return target.status;
    }
    // A null buffer is allowed only for a request with no data stage.
    if (request.data == nullptr && request.wLength > 0) {
        return kUsbBadArgument;
    }
    const SetupPacket setup{.bmRequestType = request.bmRequestType,
                            .bRequest = request.bRequest,
                            .wValue = request.wValue,
                            .wIndex = request.wIndex,
                            .wLength = request.wLength};
    // The span covers exactly wLength bytes of the caller's buffer, and the printer reads or fills
    // it depending on the direction in bmRequestType.
    const SimTransferResult result = target.device->printer->controlTransfer(
        target.device->client, setup, std::span(static_cast<std::uint8_t*>(request.data), request.wLength));
    request.lengthDone = result.length;
    return toUsbReturn(result.status);
}

// --- Bulk transfers and the event loop.

UsbReturn SimUsbPlatform::writePipeAsync(UsbRef interface, std::uint8_t pipeRef, const void* buffer,
                                         std::uint32_t size, std::uint32_t /*noDataTimeoutMs*/,
                                         std::uint32_t /*completionTimeoutMs*/, UsbCompletion callback,
                                         void* context) {
    // The printer only reads from the buffer of a write.
    return startBulk(interface, pipeRef, false, const_cast<void*>(buffer), size, callback, context);
}

// Both time-outs are accepted and ignored; the transfer is done before this returns.
UsbReturn SimUsbPlatform::readPipeAsync(UsbRef interface, std::uint8_t pipeRef, void* buffer,
                                        std::uint32_t size, std::uint32_t /*noDataTimeoutMs*/,
                                        std::uint32_t /*completionTimeoutMs*/, UsbCompletion callback,
                                        void* context) {
    return startBulk(interface, pipeRef, true, buffer, size, callback, context);
}

// Validates the handle, callback, buffer and endpoint, which must be a bulk endpoint of the
// requested direction. The transfer then runs with mutex_ released, and its result is queued on
// the caller's loop. kUsbNoDevice is returned at once and queues no completion, but any other
// outcome, failures included, reaches the callback.
UsbReturn SimUsbPlatform::startBulk(UsbRef interface, std::uint8_t pipeRef, bool in, void* buffer,
                                    std::uint32_t size, UsbCompletion callback, void* context) {
    std::unique_lock lock(mutex_);
    const Target target = resolveInterface(objects_, interface, true);
    if (target.status != kUsbSuccess) {
        return target.status;
    }
    if (callback == nullptr || (buffer == nullptr && size > 0)) {
        return kUsbBadArgument;
    }
    // Holding its own shared_ptr keeps the printer alive while the lock is released, even if the
    // device is closed meanwhile.
    const std::shared_ptr<VirtualPrinter> printer = target.device->printer;
    const SimClientId client = target.device->client;
    const std::optional<AlternateSettingDescription> setting =
        currentSetting(*printer, target.interface->number);
    if (!setting) {
        return kUsbNoDevice;
    }
    if (pipeRef == 0 || pipeRef > setting->endpoints.size()) {
        return kUsbBadArgument;
    }
    const EndpointDescription& endpoint = setting->endpoints[pipeRef - 1U];
    if (endpoint.type != EndpointType::Bulk || endpoint.isIn() != in) {
        return kUsbBadArgument;
    }
    // The printer may take its time over a paced transfer: the platform stays free meanwhile.
    lock.unlock();
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    const SimTransferResult result = in ? printer->bulkIn(client, endpoint.address, {bytes, size})
                                        : printer->bulkOut(client, endpoint.address, {bytes, size});
    if (result.status == SimStatus::NoDevice) {
        return kUsbNoDevice;
    }
    // The completion is queued under the lock on the calling thread's loop, so only a
    // runCurrentLoop on this same thread delivers it.
    lock.lock();
    currentLoop().pending.push_back({.interface = interface,
                                     .callback = callback,
                                     .context = context,
                                     .result = toUsbReturn(result.status),
                                     .length = result.length});
    return kUsbSuccess;
}

// Only needs the interface to exist; it need not be open.
UsbReturn SimUsbPlatform::createInterfaceAsyncEventSource(UsbRef interface, UsbRef* source) {
    const std::lock_guard lock(mutex_);
    if (source == nullptr || findIn<InterfaceObject>(objects_, interface) == nullptr) {
        return kUsbBadArgument;
    }
    *source = 0;
    if (failing(SimPlatformFault::CreateEventSource)) {
        return kUsbError;
    }
    *source = addObject({EventSourceObject{interface}});
    return kUsbSuccess;
}

// An unknown or non-source ref is ignored. The source joins only the calling thread's loop, so a
// source added on one thread does not deliver completions queued on another.
void SimUsbPlatform::addSourceToCurrentLoop(UsbRef source) {
    const std::lock_guard lock(mutex_);
    if (findIn<EventSourceObject>(objects_, source) != nullptr) {
        currentLoop().sources.insert(source);
    }
}

void SimUsbPlatform::removeSourceFromCurrentLoop(UsbRef source) {
    const std::lock_guard lock(mutex_);
    currentLoop().sources.erase(source);
}

// Delivers queued completions of this thread in order, but only those whose interface has a source
// on the loop. The set is rebuilt on each pass because callbacks may add or remove sources or
// release objects. It returns as soon as nothing listened for is pending, so it never blocks, and
// completions for unlistened interfaces stay queued.
void SimUsbPlatform::runCurrentLoop() {
    std::unique_lock lock(mutex_);
    // A stop requested before the run is discarded here.
    currentLoop().stopped = false;
    while (!currentLoop().stopped) {
        Loop& loop = currentLoop();
        std::set<UsbRef> listened;
        for (const UsbRef source : loop.sources) {
            if (const auto* event = findIn<EventSourceObject>(objects_, source)) {
                listened.insert(event->interface);
            }
        }
        const auto due =
            std::find_if(loop.pending.begin(), loop.pending.end(), [&](const Completion& completion) {
                return listened.contains(completion.interface);
            });
        // Transfers complete when they start, so nothing more can arrive for this thread.
        if (due == loop.pending.end()) {
            break;
        }
        // Copied out and erased before the lock is dropped, so the callback may call back into the
        // platform, for example to start the next transfer.
        const Completion completion = *due;
        loop.pending.erase(due);
        lock.unlock();
        completion.callback(completion.context, completion.result, completion.length);
        lock.lock();
    }
    // Cleared on the way out, so a stop made by the last callback does not end the next run early.
    currentLoop().stopped = false;
}

// Affects only the calling thread's loop; from within a callback it ends the run after that
// callback returns.
void SimUsbPlatform::stopCurrentLoop() {
    const std::lock_guard lock(mutex_);
    currentLoop().stopped = true;
}

} // namespace tov
