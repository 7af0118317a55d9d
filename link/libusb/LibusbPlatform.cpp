/*
 * Exposes libusb through a table of numbered objects: registries, device iterators and entries,
 * devices, interface iterators and entries, interfaces and event sources, each kept under a
 * nonzero UsbRef until releaseObject. A client goes through a registry, matchDevices,
 * iteratorNext, createDeviceInterface, openDevice, createInterfaceIterator, iteratorNext,
 * createInterfaceInterface and openInterface. It then needs an event source added to its loop
 * before any pipe transfer. mutex_ guards only the table: every call copies the session or device
 * it needs out under the lock and does USB traffic unlocked. Pipe transfers named async run
 * synchronously in the call and post their completion to loops_.
 */
#include "LibusbPlatform.h"

#include "LibusbDescriptors.h"
#include "LibusbDeviceSession.h"
#include "LibusbOwners.h"
#include "LibusbStatus.h"
#include "ThreadEventLoops.h"

#include <libusb.h>
#include <map>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace tov {

namespace {

struct RegistryObject {
    LibusbContextPtr context;
};
struct DeviceIteratorObject {
    // Devices matched when the iterator was made; next indexes the one iteratorNext hands out
    // next.
    std::vector<LibusbDeviceRef> devices;
    std::size_t next = 0;
};
struct DeviceEntryObject {
    LibusbDeviceRef device;
};
struct DeviceObject {
    LibusbDeviceRef device;
    std::shared_ptr<LibusbDeviceSession> session; // null while closed
};
struct InterfaceIteratorObject {
    std::shared_ptr<LibusbDeviceSession> session;
    // Interface numbers matched when the iterator was made, handed out in order by iteratorNext.
    std::vector<std::uint8_t> numbers;
    std::size_t next = 0;
};
struct InterfaceEntryObject {
    std::shared_ptr<LibusbDeviceSession> session;
    std::uint8_t number = 0;
};
struct InterfaceObject {
    std::shared_ptr<LibusbDeviceSession> session;
    std::uint8_t number = 0;
    // open and alternateSetting are kept here rather than read from the device; openInterface and
    // setAlternateInterface update them only after the device accepts.
    bool open = false;
    std::uint8_t alternateSetting = 0;
};
struct EventSourceObject {
    // The interface ref this source serves; transfer checks that one exists for its interface.
    UsbRef interface = 0;
};

using Object =
    std::variant<RegistryObject, DeviceIteratorObject, DeviceEntryObject, DeviceObject,
                 InterfaceIteratorObject, InterfaceEntryObject, InterfaceObject, EventSourceObject>;

// What an interface operation needs, copied out of the table so that USB traffic runs unlocked.
struct InterfaceView {
    std::shared_ptr<LibusbDeviceSession> session;
    std::uint8_t number = 0;
    bool open = false;
    std::uint8_t alternateSetting = 0;
};

// Endpoint `pipeRef` (1-based) of an interface's alternate setting.
UsbReturn findPipe(const InterfaceView& view, std::uint8_t pipeRef, libusb_endpoint_descriptor* endpoint) {
    // Looked up in the configuration cached at the open, for the setting last selected.
    const libusb_interface_descriptor* setting =
        findAlternateSetting(view.session->configuration(), view.number, view.alternateSetting);
    if (setting == nullptr) {
        return kUsbError;
    }
    // Example: with two endpoints, pipeRef 1 and 2 map to endpoint[0] and endpoint[1]; 0 and 3 are
    // refused.
    if (pipeRef == 0 || pipeRef > setting->bNumEndpoints) {
        return kUsbBadArgument;
    }
    *endpoint = setting->endpoint[pipeRef - 1];
    endpoint->extra = nullptr; // valid only while the session lives; not needed
    endpoint->extra_length = 0;
    return kUsbSuccess;
}

} // namespace

class LibusbPlatform::Impl {
public:
    // The table is swapped out under the lock and destroyed unlocked, so sessions close and libusb
    // frees its objects without mutex_ held.
    ~Impl() {
        std::map<UsbRef, Object> objects;
        {
            std::lock_guard lock(mutex_);
            objects.swap(objects_);
        }
        // Each object holds what it depends on (an interface its open device, a device its
        // context), so whatever the order, device handles are closed before their context ends.
        objects.clear();
    }

    // Caller holds mutex_. Gives null both for an unknown ref and for a ref of another kind.
    template <class T> T* find(UsbRef ref) {
        const auto found = objects_.find(ref);
        return found == objects_.end() ? nullptr : std::get_if<T>(&found->second);
    }

    UsbRef add(Object object) {
        // Caller holds mutex_. 0 is skipped, as iteratorNext returns it for no more, and so is any
        // ref still in the table should the counter come round again.
        do {
            ++lastRef_;
        } while (lastRef_ == 0 || objects_.contains(lastRef_));
        objects_.emplace(lastRef_, std::move(object));
        return lastRef_;
    }

    // Takes an object out of the table; the caller lets it go unlocked.
    std::optional<Object> take(UsbRef ref) {
        const auto found = objects_.find(ref);
        if (found == objects_.end()) {
            return std::nullopt;
        }
        // Moved out of the map before the erase, so the caller holds the only copy.
        Object object = std::move(found->second);
        objects_.erase(found);
        return object;
    }

    // Takes mutex_ itself and returns a snapshot, which another thread may make stale as soon as
    // it is returned.
    std::optional<InterfaceView> interfaceView(UsbRef ref) {
        std::lock_guard lock(mutex_);
        const InterfaceObject* interface = find<InterfaceObject>(ref);
        if (interface == nullptr) {
            return std::nullopt;
        }
        return InterfaceView{interface->session, interface->number, interface->open,
                             interface->alternateSetting};
    }

    // Caller holds mutex_; this is a linear scan over every object.
    bool hasEventSource(UsbRef interface) const {
        for (const auto& [ref, object] : objects_) {
            const auto* source = std::get_if<EventSourceObject>(&object);
            if (source != nullptr && source->interface == interface) {
                return true;
            }
        }
        return false;
    }

    UsbReturn openDevice(UsbRef ref, bool seize) {
        std::optional<LibusbDeviceRef> device;
        {
            std::lock_guard lock(mutex_);
            const DeviceObject* object = find<DeviceObject>(ref);
            if (object == nullptr) {
                return kUsbBadArgument;
            }
            // An open session refuses a second open; a closed leftover is replaced.
            if (object->session && object->session->isOpen()) {
                return kUsbExclusiveAccess;
            }
            device = object->device;
        }
        std::shared_ptr<LibusbDeviceSession> session;
        // Opened unlocked, as claiming interfaces and detaching drivers talk to the device.
        const UsbReturn opened = LibusbDeviceSession::open(*device, seize, &session);
        if (opened != kUsbSuccess) {
            return opened;
        }
        std::lock_guard lock(mutex_);
        // Looked up again because the lock was let go during the open.
        DeviceObject* object = find<DeviceObject>(ref);
        if (object == nullptr) {
            return kUsbBadArgument; // released meanwhile; the session closes as it goes
        }
        object->session = std::move(session);
        return kUsbSuccess;
    }

    // Releases an interface's own claim and forgets its pending completions.
    void closeInterface(UsbRef ref) {
        std::shared_ptr<LibusbDeviceSession> session;
        std::uint8_t number = 0;
        {
            std::lock_guard lock(mutex_);
            InterfaceObject* interface = find<InterfaceObject>(ref);
            // Already closed or unknown: there is nothing to release, so a repeated close does
            // nothing.
            if (interface == nullptr || !interface->open) {
                return;
            }
            // Marked closed under the lock before the claim goes, so transfers started after this
            // see it closed.
            interface->open = false;
            session = interface->session;
            number = interface->number;
        }
        session->releaseInterface(number);
    }

    UsbReturn transfer(UsbRef interface, std::uint8_t pipeRef, void* buffer, std::uint32_t size,
                       UsbDirection direction, unsigned int timeoutMs, UsbCompletion callback,
                       void* context) {
        if (callback == nullptr) {
            return kUsbBadArgument;
        }
        const std::optional<InterfaceView> view = interfaceView(interface);
        if (!view) {
            return kUsbBadArgument;
        }
        {
            std::lock_guard lock(mutex_);
            // A transfer needs an open interface and an event source for it, since the completion
            // goes to the loops.
            if (!view->open || !hasEventSource(interface)) {
                return kUsbError;
            }
        }
        libusb_endpoint_descriptor endpoint{};
        const UsbReturn found = findPipe(*view, pipeRef, &endpoint);
        if (found != kUsbSuccess) {
            return found;
        }
        const UsbPipeProperties pipe = pipePropertiesOf(endpoint);
        // Only bulk pipes are served, and the pipe's direction must match the call: a read on an
        // OUT pipe is refused.
        if (pipe.transferType != UsbTransferType::Bulk || pipe.direction != direction) {
            return kUsbBadArgument;
        }
        std::uint32_t done = 0;
        // The transfer runs to its end here on the caller's thread. The call returns kUsbSuccess
        // even when the transfer failed; the failure and byte count go in the posted completion.
        const UsbReturn result =
            view->session->bulkTransfer(endpoint.bEndpointAddress, buffer, size, timeoutMs, &done);
        loops_.post({interface, callback, context, result, done});
        return kUsbSuccess;
    }

    // Guards objects_ and lastRef_; never held across USB traffic.
    mutable std::mutex mutex_;
    std::map<UsbRef, Object> objects_;
    UsbRef lastRef_ = 0;
    ThreadEventLoops loops_;
};

LibusbPlatform::LibusbPlatform() : impl_(std::make_unique<Impl>()) {
}

LibusbPlatform::~LibusbPlatform() = default;

UsbReturn LibusbPlatform::openRegistry(UsbRef* registry) {
    LibusbContextPtr context;
    // Each registry gets a context of its own.
    const int made = makeLibusbContext(&context);
    if (made != LIBUSB_SUCCESS) {
        return usbReturnFromLibusb(made);
    }
    std::lock_guard lock(impl_->mutex_);
    *registry = impl_->add(RegistryObject{std::move(context)});
    return kUsbSuccess;
}

void LibusbPlatform::closeRegistry(UsbRef registry) {
    // Declared outside the lock's block, so the registry is destroyed only after mutex_ is let go.
    std::optional<Object> taken;
    {
        std::lock_guard lock(impl_->mutex_);
        // A ref of any other kind is left in the table.
        if (impl_->find<RegistryObject>(registry) != nullptr) {
            taken = impl_->take(registry);
        }
    }
    // The context itself ends when the last device listed from it is let go.
}

UsbReturn LibusbPlatform::matchDevices(UsbRef registry, std::int32_t vendorID, std::int32_t productID,
                                       UsbRef* iterator) {
    LibusbContextPtr context;
    {
        std::lock_guard lock(impl_->mutex_);
        const RegistryObject* object = impl_->find<RegistryObject>(registry);
        if (object == nullptr) {
            return kUsbBadArgument;
        }
        context = object->context;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context.get(), &list);
    if (count < 0) {
        return usbReturnFromLibusb(static_cast<int>(count));
    }
    DeviceIteratorObject matches;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        // vendorID and productID are compared as ints against the 16-bit ids, so a value outside 0
        // to 65535, such as -1, matches nothing; an unreadable descriptor is skipped.
        if (libusb_get_device_descriptor(list[i], &descriptor) == LIBUSB_SUCCESS &&
            descriptor.idVendor == vendorID && descriptor.idProduct == productID) {
            matches.devices.emplace_back(context, list[i]);
        }
    }
    // Each match took its own reference on emplace, so freeing the list with unref leaves the
    // matches alive.
    libusb_free_device_list(list, 1);
    std::lock_guard lock(impl_->mutex_);
    *iterator = impl_->add(std::move(matches));
    return kUsbSuccess;
}

UsbRef LibusbPlatform::iteratorNext(UsbRef iterator) {
    std::lock_guard lock(impl_->mutex_);
    if (auto* devices = impl_->find<DeviceIteratorObject>(iterator)) {
        if (devices->next >= devices->devices.size()) {
            return 0;
        }
        // Each call adds a new entry object, which stays in the table until releaseObject.
        return impl_->add(DeviceEntryObject{devices->devices[devices->next++]});
    }
    if (auto* interfaces = impl_->find<InterfaceIteratorObject>(iterator)) {
        if (interfaces->next >= interfaces->numbers.size()) {
            return 0;
        }
        return impl_->add(InterfaceEntryObject{interfaces->session, interfaces->numbers[interfaces->next++]});
    }
    // Returns 0 for an exhausted iterator and for any ref that is not an iterator.
    return 0;
}

void LibusbPlatform::releaseObject(UsbRef object) {
    // Works on a ref of any kind: each step below is a no-op for kinds it doesn't concern. An open
    // interface gives back its claim, and its pending completions are dropped before the object
    // goes.
    impl_->closeInterface(object);
    impl_->loops_.forgetInterface(object);
    impl_->loops_.forgetSource(object);
    std::optional<Object> taken;
    {
        std::lock_guard lock(impl_->mutex_);
        taken = impl_->take(object);
    }
    if (taken) {
        // The session is closed outright, not just let go, because interface objects may share it
        // and must see it closed.
        if (auto* device = std::get_if<DeviceObject>(&*taken); device != nullptr && device->session) {
            device->session->close();
        }
    }
}

UsbReturn LibusbPlatform::createDeviceInterface(UsbRef deviceEntry, UsbRef* device) {
    // Locked for the whole call; nothing here touches the device.
    std::lock_guard lock(impl_->mutex_);
    const DeviceEntryObject* entry = impl_->find<DeviceEntryObject>(deviceEntry);
    if (entry == nullptr) {
        return kUsbBadArgument;
    }
    *device = impl_->add(DeviceObject{entry->device, nullptr});
    return kUsbSuccess;
}

UsbReturn LibusbPlatform::openDevice(UsbRef device) {
    return impl_->openDevice(device, false);
}

UsbReturn LibusbPlatform::openDeviceSeize(UsbRef device) {
    return impl_->openDevice(device, true);
}

void LibusbPlatform::closeDevice(UsbRef device) {
    std::shared_ptr<LibusbDeviceSession> session;
    {
        std::lock_guard lock(impl_->mutex_);
        DeviceObject* object = impl_->find<DeviceObject>(device);
        if (object == nullptr) {
            return;
        }
        // Moved out, so the device can be opened again; the close itself happens unlocked.
        session = std::move(object->session);
    }
    if (session) {
        session->close(); // interfaces still holding it see it closed
    }
}

UsbReturn LibusbPlatform::createInterfaceIterator(UsbRef device, const UsbInterfaceRequest& request,
                                                  UsbRef* iterator) {
    std::shared_ptr<LibusbDeviceSession> session;
    {
        std::lock_guard lock(impl_->mutex_);
        const DeviceObject* object = impl_->find<DeviceObject>(device);
        if (object == nullptr) {
            return kUsbBadArgument;
        }
        session = object->session;
    }
    // Interfaces can only be listed from an open device, since the configuration comes from its
    // session.
    if (!session || !session->isOpen()) {
        return kUsbError;
    }
    InterfaceIteratorObject interfaces{session, matchingInterfaceNumbers(session->configuration(), request),
                                       0};
    std::lock_guard lock(impl_->mutex_);
    *iterator = impl_->add(std::move(interfaces));
    return kUsbSuccess;
}

UsbReturn LibusbPlatform::createInterfaceInterface(UsbRef interfaceEntry, UsbRef* interface) {
    std::lock_guard lock(impl_->mutex_);
    const InterfaceEntryObject* entry = impl_->find<InterfaceEntryObject>(interfaceEntry);
    if (entry == nullptr) {
        return kUsbBadArgument;
    }
    *interface = impl_->add(InterfaceObject{entry->session, entry->number, false, 0});
    return kUsbSuccess;
}

UsbReturn LibusbPlatform::openInterface(UsbRef interface) {
    const std::optional<InterfaceView> view = impl_->interfaceView(interface);
    if (!view) {
        return kUsbBadArgument;
    }
    // Judged from the snapshot; an interface already open is refused, not claimed again.
    if (view->open) {
        return kUsbExclusiveAccess;
    }
    // Claims the interface (or keeps the open's claim on it) and selects setting 0 on the device.
    const UsbReturn claimed = view->session->claimInterface(view->number);
    if (claimed != kUsbSuccess) {
        return claimed;
    }
    std::lock_guard lock(impl_->mutex_);
    // Recorded only if the object wasn't released while the claim ran.
    if (InterfaceObject* object = impl_->find<InterfaceObject>(interface)) {
        object->open = true;
        object->alternateSetting = 0;
    }
    return kUsbSuccess;
}

void LibusbPlatform::closeInterface(UsbRef interface) {
    impl_->closeInterface(interface);
    impl_->loops_.forgetInterface(interface);
}

UsbReturn LibusbPlatform::getInterfaceNumber(UsbRef interface, std::uint8_t* number) {
    // Answers from the snapshot; the interface need not be open.
    const std::optional<InterfaceView> view = impl_->interfaceView(interface);
    if (!view) {
        return kUsbBadArgument;
    }
    *number = view->number;
    return kUsbSuccess;
}

UsbReturn LibusbPlatform::getNumEndpoints(UsbRef interface, std::uint8_t* count) {
    const std::optional<InterfaceView> view = impl_->interfaceView(interface);
    if (!view) {
        return kUsbBadArgument;
    }
    // Read from the cached configuration for the setting last selected; the interface need not be
    // open.
    const libusb_interface_descriptor* setting =
        findAlternateSetting(view->session->configuration(), view->number, view->alternateSetting);
    if (setting == nullptr) {
        return kUsbError;
    }
    *count = setting->bNumEndpoints;
    return kUsbSuccess;
}

UsbReturn LibusbPlatform::setAlternateInterface(UsbRef interface, std::uint8_t alternateSetting) {
    const std::optional<InterfaceView> view = impl_->interfaceView(interface);
    if (!view) {
        return kUsbBadArgument;
    }
    if (!view->open) {
        return kUsbError;
    }
    // The new setting is recorded only after the device accepts it, so later pipe look-ups follow
    // the device.
    const UsbReturn selected = view->session->setAlternateSetting(view->number, alternateSetting);
    if (selected != kUsbSuccess) {
        return selected;
    }
    std::lock_guard lock(impl_->mutex_);
    if (InterfaceObject* object = impl_->find<InterfaceObject>(interface)) {
        object->alternateSetting = alternateSetting;
    }
    return kUsbSuccess;
}

UsbReturn LibusbPlatform::getPipeProperties(UsbRef interface, std::uint8_t pipeRef,
                                            UsbPipeProperties* properties) {
    const std::optional<InterfaceView> view = impl_->interfaceView(interface);
    if (!view) {
        return kUsbBadArgument;
    }
    // Pipes are looked up only on an open interface, unlike getNumEndpoints.
    if (!view->open) {
        return kUsbError;
    }
    libusb_endpoint_descriptor endpoint{};
    const UsbReturn found = findPipe(*view, pipeRef, &endpoint);
    if (found != kUsbSuccess) {
        return found;
    }
    *properties = pipePropertiesOf(endpoint);
    return kUsbSuccess;
}

UsbReturn LibusbPlatform::getConfigurationValue(UsbRef interface, std::uint8_t* value) {
    const std::optional<InterfaceView> view = impl_->interfaceView(interface);
    if (!view) {
        return kUsbBadArgument;
    }
    // Asks the device itself rather than the cached configuration; gives kUsbError once the
    // session is closed.
    return view->session->configurationValue(value);
}

UsbReturn LibusbPlatform::getAlternateSetting(UsbRef interface, std::uint8_t* alternateSetting) {
    const std::optional<InterfaceView> view = impl_->interfaceView(interface);
    if (!view) {
        return kUsbBadArgument;
    }
    *alternateSetting = view->alternateSetting;
    return kUsbSuccess;
}

UsbReturn LibusbPlatform::controlRequest(UsbRef interface, UsbControlRequest& request) {
    const std::optional<InterfaceView> view = impl_->interfaceView(interface);
    if (!view) {
        return kUsbBadArgument;
    }
    // Needs an open interface; the session then checks the buffer against wLength.
    if (!view->open) {
        return kUsbError;
    }
    return view->session->controlTransfer(request);
}

UsbReturn LibusbPlatform::writePipeAsync(UsbRef interface, std::uint8_t pipeRef, const void* buffer,
                                         std::uint32_t size, std::uint32_t noDataTimeoutMs,
                                         std::uint32_t completionTimeoutMs, UsbCompletion callback,
                                         void* context) {
    // libusb takes a mutable buffer for both directions; it only reads it for a write.
    return impl_->transfer(interface, pipeRef, const_cast<void*>(buffer), size, UsbDirection::Out,
                           libusbTimeoutMs(noDataTimeoutMs, completionTimeoutMs), callback, context);
}

UsbReturn LibusbPlatform::readPipeAsync(UsbRef interface, std::uint8_t pipeRef, void* buffer,
                                        std::uint32_t size, std::uint32_t noDataTimeoutMs,
                                        std::uint32_t completionTimeoutMs, UsbCompletion callback,
                                        void* context) {
    return impl_->transfer(interface, pipeRef, buffer, size, UsbDirection::In,
                           libusbTimeoutMs(noDataTimeoutMs, completionTimeoutMs), callback, context);
}

UsbReturn LibusbPlatform::createInterfaceAsyncEventSource(UsbRef interface, UsbRef* source) {
    std::lock_guard lock(impl_->mutex_);
    if (impl_->find<InterfaceObject>(interface) == nullptr) {
        return kUsbBadArgument;
    }
    *source = impl_->add(EventSourceObject{interface});
    return kUsbSuccess;
}

void LibusbPlatform::addSourceToCurrentLoop(UsbRef source) {
    UsbRef interface = 0;
    {
        std::lock_guard lock(impl_->mutex_);
        const EventSourceObject* object = impl_->find<EventSourceObject>(source);
        if (object == nullptr) {
            return;
        }
        interface = object->interface;
    }
    // Registered with the loops outside mutex_.
    impl_->loops_.addSource(source, interface);
}

void LibusbPlatform::removeSourceFromCurrentLoop(UsbRef source) {
    impl_->loops_.removeSource(source);
}

void LibusbPlatform::runCurrentLoop() {
    impl_->loops_.run();
}

void LibusbPlatform::stopCurrentLoop() {
    impl_->loops_.stop();
}

std::size_t LibusbPlatform::heldReferenceCount() const {
    std::lock_guard lock(impl_->mutex_);
    // Counts objects of every kind, including entries never released.
    return impl_->objects_.size();
}

} // namespace tov
