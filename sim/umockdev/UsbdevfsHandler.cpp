/*
 * Serves libusb's usbdevfs ioctls on simulated device nodes by turning each one into a
 * VirtualPrinter call and each SimStatus into an errno. A State object holds a map from device
 * node to printer and a map from umockdev client to Client, both guarded by one mutex. State is
 * shared by reference-counted pointer with the GLib signal handlers. umockdev's client-connected
 * signal opens a printer client, notify::connected drops it when the client goes away, and
 * handle-ioctl runs handle() and completes the ioctl with its result. Each submitted URB goes
 * straight to a per-client completed queue, or, on time-out, to a pending list until it is
 * discarded; reaping pops the completed queue in order.
 */
#include "UsbdevfsHandler.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <deque>
#include <linux/ioctl.h>
#include <linux/usb/ch9.h>
#include <linux/usbdevice_fs.h>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace tov {

namespace {

// A control URB's buffer begins with the 8-byte USB setup packet, and the data stage follows it.
constexpr std::size_t kSetupSize = 8;
// The bits written back for USBDEVFS_GET_CAPABILITIES.
constexpr std::uint32_t kCapabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                        USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_BULK_SCATTER_GATHER |
                                        USBDEVFS_CAP_REAP_AFTER_DISCONNECT;

// What an ioctl returns: a result, or -1 with an errno.
struct Answer {
    long result = 0;
    // Zero means success; onIoctl passes both fields to umockdev_ioctl_client_complete.
    int error = 0;
};

Answer failure(int error) {
    return {-1, error};
}

// errno of a request the device refused; claimInterface differs from the others for a bad number.
int errnoOf(SimStatus status, int invalidArgument = EINVAL) {
    // Example: Stall becomes EPIPE, as for a halted endpoint; Error and any status not listed fall
    // through to EIO.
    switch (status) {
    case SimStatus::Ok:
        return 0;
    case SimStatus::NoDevice:
        return ENODEV;
    case SimStatus::Busy:
        return EBUSY;
    case SimStatus::AccessDenied:
        return EACCES;
    case SimStatus::InvalidArgument:
        return invalidArgument;
    case SimStatus::Stall:
        return EPIPE;
    case SimStatus::Timeout:
        return ETIMEDOUT;
    case SimStatus::Error:
        break;
    }
    return EIO;
}

// Ok gives result 0 with error 0; any other status gives -1 with the mapped errno.
Answer answerOf(SimStatus status, int invalidArgument = EINVAL) {
    return status == SimStatus::Ok ? Answer{} : failure(errnoOf(status, invalidArgument));
}

std::uint16_t littleEndian16(const std::uint8_t* bytes) {
    // USB setup fields are little-endian: bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8U));
}

// Fields in setup-packet order: bmRequestType, bRequest, then wValue at offset 2, wIndex at 4 and
// wLength at 6.
SetupPacket setupPacketOf(const std::uint8_t* bytes) {
    return {bytes[0], bytes[1], littleEndian16(bytes + 2), littleEndian16(bytes + 4),
            littleEndian16(bytes + 6)};
}

// A resolved piece of the client's memory; the client sees changes to it when the ioctl completes.
GObjectPtr<UMockdevIoctlData> resolve(UMockdevIoctlData* parent, std::size_t offset, std::size_t length) {
    // No error out-parameter is passed, so a failed resolve shows only as a null object, which
    // view and the callers turn into EFAULT.
    return GObjectPtr<UMockdevIoctlData>(umockdev_ioctl_data_resolve(parent, offset, length, nullptr));
}

// Null unless the data exists and holds at least sizeof(T) bytes, so a caller can read or write a
// whole T without running past the client's buffer.
template <class T> T* view(UMockdevIoctlData* data) {
    return data != nullptr && static_cast<std::size_t>(data->data_len) >= sizeof(T)
               ? reinterpret_cast<T*>(data->data)
               : nullptr;
}

void setInterfaceDriverName(usbdevfs_getdriver& request, const char* name) {
    // Zeroing first and copying at most size-1 bytes keeps the name NUL-terminated even when the
    // source is longer than the field.
    std::memset(request.driver, 0, sizeof request.driver);
    std::strncpy(request.driver, name, sizeof request.driver - 1);
}

} // namespace

// Every public method takes mutex_, because umockdev's worker thread and callers of serve or
// stopServing can run at the same time.
class UsbdevfsHandler::State {
public:
    void serve(const std::string& deviceNode, std::shared_ptr<VirtualPrinter> printer) {
        const std::lock_guard lock(mutex_);
        // Replaces any printer already served at this node; clients that are already open keep the
        // printer they connected to.
        printers_[deviceNode] = std::move(printer);
    }

    void stopServing(const std::string& deviceNode) {
        const std::lock_guard lock(mutex_);
        printers_.erase(deviceNode);
        // Dropped clients stay in the map, so their later ioctls find the entry and fail with
        // ENODEV from the stored refusal.
        for (auto& [key, client] : clients_) {
            if (client.deviceNode == deviceNode) {
                drop(client);
            }
        }
    }

    void setTimeoutSource(TimeoutSource source) {
        const std::lock_guard lock(mutex_);
        timeoutSource_ = std::move(source);
    }

    // Called by the handler's destructor: disconnects every printer client and empties both maps,
    // because the signal handlers can still hold State afterwards.
    void forgetEverything() {
        const std::lock_guard lock(mutex_);
        for (auto& [key, client] : clients_) {
            drop(client);
        }
        clients_.clear();
        printers_.clear();
    }

    void connected(UMockdevIoctlClient* handle) {
        const std::lock_guard lock(mutex_);
        // operator[] creates the entry before any check, so a refused open is still recorded and
        // its later ioctls report that refusal's errno.
        Client& client = clients_[handle];
        client.deviceNode = umockdev_ioctl_client_get_devnode(handle);
        const auto printer = printers_.find(client.deviceNode);
        if (printer == printers_.end()) {
            client.refusal = SimStatus::NoDevice;
            return;
        }
        // The printer may refuse the open, for example with Busy or AccessDenied; the refusal is
        // kept and mapped to an errno by every later ioctl.
        client.refusal = printer->second->connect(client.id);
        if (client.refusal == SimStatus::Ok) {
            client.printer = printer->second;
            // The appearance recorded now lets onBus tell this printer apart from one that left
            // the bus and came back.
            client.appearance = client.printer->appearance();
        }
    }

    void vanished(UMockdevIoctlClient* handle) {
        const std::lock_guard lock(mutex_);
        const auto client = clients_.find(handle);
        if (client != clients_.end()) {
            // Disconnects from the printer and discards unreaped URBs before the entry is erased.
            drop(client->second);
            clients_.erase(client);
        }
    }

    // The lock is held for the whole ioctl, so printer calls from all clients run one at a time.
    Answer handle(UMockdevIoctlClient* handle) {
        const std::lock_guard lock(mutex_);
        const auto found = clients_.find(handle);
        if (found == clients_.end()) {
            return failure(ENODEV);
        }
        Client& client = found->second;
        const unsigned long request = umockdev_ioctl_client_get_request(handle);
        UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(handle);
        // A refused or dropped client answers every request with its stored refusal's errno; for
        // example, NoDevice gives ENODEV.
        if (!client.printer) {
            return failure(errnoOf(client.refusal));
        }
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES:
            return capabilities(client, argument);
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_RELEASEINTERFACE:
            return claim(client, argument, request == USBDEVFS_CLAIMINTERFACE);
        case USBDEVFS_SETINTERFACE:
            return setInterface(client, argument);
        case USBDEVFS_GETDRIVER:
            return getDriver(client, argument);
        case USBDEVFS_IOCTL:
            return driverIoctl(client, argument);
        case USBDEVFS_SUBMITURB:
            return submit(client, argument);
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY:
            return reap(client, argument);
        case USBDEVFS_DISCARDURB:
            return discard(client, argument);
        case USBDEVFS_CLEAR_HALT:
        case USBDEVFS_RESETEP:
        case USBDEVFS_RESET:
            // These requests are accepted without touching the printer, as long as it is still the
            // device this client opened.
            return onBus(client) ? Answer{} : failure(ENODEV);
        case USBDEVFS_GET_SPEED:
            // The speed is the ioctl's return value rather than data written to the argument.
            return onBus(client) ? Answer{USB_SPEED_HIGH, 0} : failure(ENODEV);
        default:
            // ENOTTY is the errno for an ioctl request the node does not support.
            return failure(ENOTTY);
        }
    }

private:
    struct Client {
        std::string deviceNode;
        std::shared_ptr<VirtualPrinter> printer; // null when the open was refused or the node is gone
        SimClientId id = 0;
        // The reason the open failed, or NoDevice after drop; it stays Ok while printer is set.
        SimStatus refusal = SimStatus::Ok;
        // The printer's appearance() at connect time, which onBus compares against.
        std::uint32_t appearance = 0;
        std::deque<GObjectPtr<UMockdevIoctlData>> completed; // URBs to reap, in completion order
        std::vector<GObjectPtr<UMockdevIoctlData>> pending;  // URBs the device let time out
    };

    // Leaves the Client in place with a null printer, so the node's remaining ioctls fail with
    // ENODEV; queued URB data is released with the queues.
    void drop(Client& client) {
        if (client.printer) {
            client.printer->disconnect(client.id);
        }
        client.printer.reset();
        client.refusal = SimStatus::NoDevice;
        client.completed.clear();
        client.pending.clear();
    }

    // The printer is still the one this client opened.
    static bool onBus(const Client& client) {
        // A printer that left the bus and came back reports a different appearance, so a client of
        // the old appearance counts as disconnected.
        return client.printer->isPresent() && client.printer->appearance() == client.appearance;
    }

    static Answer capabilities(const Client& client, UMockdevIoctlData* argument) {
        if (!onBus(client)) {
            return failure(ENODEV);
        }
        // Maps a 32-bit word of the client's memory; the value written becomes visible to the
        // client when the ioctl completes.
        const GObjectPtr<UMockdevIoctlData> data = resolve(argument, 0, sizeof(std::uint32_t));
        auto* capabilities = view<std::uint32_t>(data.get());
        if (capabilities == nullptr) {
            return failure(EFAULT);
        }
        *capabilities = kCapabilities;
        return {};
    }

    static Answer claim(const Client& client, UMockdevIoctlData* argument, bool take) {
        // Claim and release skip the onBus check; the printer's own status decides the outcome.
        const GObjectPtr<UMockdevIoctlData> data = resolve(argument, 0, sizeof(unsigned));
        const auto* number = view<unsigned>(data.get());
        if (number == nullptr) {
            return failure(EFAULT);
        }
        // Interface numbers are one byte. A larger number gets ENOENT for a claim and EINVAL for a
        // release, matching how InvalidArgument is mapped below.
        if (*number > 0xFF) {
            return failure(take ? ENOENT : EINVAL);
        }
        const auto interfaceNumber = static_cast<std::uint8_t>(*number);
        if (take) {
            return answerOf(client.printer->claimInterface(client.id, interfaceNumber), ENOENT);
        }
        return answerOf(client.printer->releaseInterface(client.id, interfaceNumber));
    }

    static Answer setInterface(const Client& client, UMockdevIoctlData* argument) {
        const GObjectPtr<UMockdevIoctlData> data = resolve(argument, 0, sizeof(usbdevfs_setinterface));
        const auto* request = view<usbdevfs_setinterface>(data.get());
        if (request == nullptr) {
            return failure(EFAULT);
        }
        // Both numbers are checked before being narrowed, so 256 is refused instead of wrapping to
        // 0.
        if (request->interface > 0xFF || request->altsetting > 0xFF) {
            return failure(EINVAL);
        }
        return answerOf(client.printer->setAlternateSetting(client.id,
                                                            static_cast<std::uint8_t>(request->interface),
                                                            static_cast<std::uint8_t>(request->altsetting)));
    }

    // The driver bound to an interface: the kernel printer driver, "usbfs" for a program's claim.
    static Answer getDriver(const Client& client, UMockdevIoctlData* argument) {
        if (!onBus(client)) {
            return failure(ENODEV);
        }
        const GObjectPtr<UMockdevIoctlData> data = resolve(argument, 0, sizeof(usbdevfs_getdriver));
        auto* request = view<usbdevfs_getdriver>(data.get());
        if (request == nullptr) {
            return failure(EFAULT);
        }
        // An out-of-range number answers ENODATA, the same as an interface with no driver.
        if (request->interface > 0xFF) {
            return failure(ENODATA);
        }
        const auto number = static_cast<std::uint8_t>(request->interface);
        // The kernel driver takes precedence: an interface it is bound to reports its name even if
        // the interface also appears among the claims.
        if (client.printer->kernelDriverBound(number)) {
            setInterfaceDriverName(*request, VirtualPrinter::kKernelDriverName);
            return {};
        }
        // Otherwise, a claimed interface reports usbfs, and any other interface has no driver.
        const std::vector<std::uint8_t> claimed = client.printer->claimedInterfaces();
        if (std::find(claimed.begin(), claimed.end(), number) != claimed.end()) {
            setInterfaceDriverName(*request, "usbfs");
            return {};
        }
        return failure(ENODATA);
    }

    // USBDEVFS_IOCTL: detaching the kernel driver from an interface and attaching it again.
    static Answer driverIoctl(const Client& client, UMockdevIoctlData* argument) {
        if (!onBus(client)) {
            return failure(ENODEV);
        }
        const GObjectPtr<UMockdevIoctlData> data = resolve(argument, 0, sizeof(usbdevfs_ioctl));
        const auto* request = view<usbdevfs_ioctl>(data.get());
        if (request == nullptr) {
            return failure(EFAULT);
        }
        // ifno is signed, so negative values are refused as well as values above one byte.
        if (request->ifno < 0 || request->ifno > 0xFF) {
            return failure(EINVAL);
        }
        const auto number = static_cast<std::uint8_t>(request->ifno);
        const auto code = static_cast<unsigned long>(request->ioctl_code);
        if (code == USBDEVFS_DISCONNECT) {
            const SimStatus detached = client.printer->detachKernelDriver(number);
            // Here the printer's InvalidArgument is reported as ENODATA; other statuses use the
            // common mapping.
            return detached == SimStatus::InvalidArgument ? failure(ENODATA) : answerOf(detached);
        }
        if (code == USBDEVFS_CONNECT) {
            const SimStatus attached = client.printer->attachKernelDriver(number);
            switch (attached) {
            case SimStatus::Ok:
                return {1, 0}; // a driver was bound
            case SimStatus::InvalidArgument:
                return {0, 0}; // none would bind, or one already is
            default:
                return answerOf(attached);
            }
        }
        // Only the disconnect and connect codes are handled inside USBDEVFS_IOCTL.
        return failure(ENOTTY);
    }

    // Not static, because it reads timeoutSource_. The resolved URB record is kept in a queue, so
    // reap can later hand back the client's own URB address.
    Answer submit(Client& client, UMockdevIoctlData* argument) {
        GObjectPtr<UMockdevIoctlData> urbData = resolve(argument, 0, sizeof(usbdevfs_urb));
        auto* urb = view<usbdevfs_urb>(urbData.get());
        // A negative length would wrap when cast to size_t, so it is refused first.
        if (urb == nullptr || urb->buffer_length < 0) {
            return failure(EFAULT);
        }
        const auto length = static_cast<std::size_t>(urb->buffer_length);
        const GObjectPtr<UMockdevIoctlData> buffer =
            length == 0 ? nullptr : resolve(urbData.get(), offsetof(usbdevfs_urb, buffer), length);
        if (length != 0 && buffer == nullptr) {
            return failure(EFAULT);
        }
        const std::span<std::uint8_t> bytes =
            buffer ? std::span<std::uint8_t>(buffer->data, length) : std::span<std::uint8_t>();
        // Asked once per URB; without a source, the printer gets no time-out.
        const SimTimeout timeout = timeoutSource_ ? timeoutSource_() : std::nullopt;
        SimTransferResult result;
        switch (urb->type) {
        case USBDEVFS_URB_TYPE_CONTROL:
            // For example, a 12-byte buffer gives an 8-byte setup packet and 4 data bytes; fewer
            // than 8 bytes cannot hold a setup packet.
            if (bytes.size() < kSetupSize) {
                return failure(EINVAL);
            }
            result = client.printer->controlTransfer(client.id, setupPacketOf(bytes.data()),
                                                     bytes.subspan(kSetupSize), timeout);
            break;
        case USBDEVFS_URB_TYPE_BULK:
            // Bit 7 of the endpoint address (USB_DIR_IN, 0x80) marks an IN endpoint: 0x81 reads
            // and 0x02 writes.
            result = (urb->endpoint & USB_DIR_IN) != 0
                         ? client.printer->bulkIn(client.id, urb->endpoint, bytes, timeout)
                         : client.printer->bulkOut(client.id, urb->endpoint, bytes, timeout);
            break;
        default:
            return failure(EINVAL);
        }
        switch (result.status) {
        case SimStatus::Ok:
        case SimStatus::Stall:
        case SimStatus::Error:
            // Stall and Error complete the URB with a negative status rather than failing the
            // submit ioctl, so the program learns of the failure when it reaps.
            urb->status = result.status == SimStatus::Ok      ? 0
                          : result.status == SimStatus::Stall ? -EPIPE
                                                              : -EPROTO;
            urb->actual_length = static_cast<int>(result.length);
            // The URB data moves into the completed queue, where the next reap picks it up.
            client.completed.push_back(std::move(urbData));
            return {};
        case SimStatus::Timeout:
            // A timed-out transfer completes only when the program discards it; discard then sets
            // its status.
            client.pending.push_back(std::move(urbData));
            return {};
        default:
            // Other statuses, such as NoDevice, fail the submit itself, and nothing is queued.
            return failure(errnoOf(result.status));
        }
    }

    // Blocking and non-blocking reaps are answered alike and never wait: with nothing completed,
    // the answer is EAGAIN while the device is present and ENODEV once it is gone.
    static Answer reap(Client& client, UMockdevIoctlData* argument) {
        if (client.completed.empty()) {
            return failure(onBus(client) ? EAGAIN : ENODEV);
        }
        // The argument is where the client wants the URB pointer written.
        const GObjectPtr<UMockdevIoctlData> slot = resolve(argument, 0, sizeof(void*));
        if (slot == nullptr) {
            return failure(EFAULT);
        }
        const GObjectPtr<UMockdevIoctlData> urb = std::move(client.completed.front());
        client.completed.pop_front();
        // Writes the client-side address of the URB record, so libusb gets back the same pointer
        // it submitted.
        umockdev_ioctl_data_set_ptr(slot.get(), 0, urb.get());
        return {};
    }

    static Answer discard(Client& client, UMockdevIoctlData* argument) {
        // The argument carries the URB's client address itself, which is compared with each
        // pending record's client_addr.
        const auto* address = view<gulong>(argument);
        if (address == nullptr) {
            return failure(EFAULT);
        }
        const auto found = std::find_if(client.pending.begin(), client.pending.end(),
                                        [&](const auto& urb) { return urb->client_addr == *address; });
        if (found == client.pending.end()) {
            // Only pending URBs can be discarded; an already completed or unknown URB gets EINVAL.
            return failure(EINVAL);
        }
        auto* urb = view<usbdevfs_urb>(found->get());
        // The discarded URB gets -ENOENT and no data, then moves to the completed queue so that
        // the next reap returns it.
        urb->status = -ENOENT;
        urb->actual_length = 0;
        client.completed.push_back(std::move(*found));
        client.pending.erase(found);
        return {};
    }

    std::mutex mutex_;
    // Read by submit under the mutex.
    TimeoutSource timeoutSource_;
    std::map<std::string, std::shared_ptr<VirtualPrinter>> printers_; // by device node
    // Keyed by umockdev's client handle, with one entry for each open of a device node.
    std::map<UMockdevIoctlClient*, Client> clients_;
};

namespace {

using StateRef = std::shared_ptr<UsbdevfsHandler::State>;

// Destroy notifier of a signal connection: deletes the heap StateRef, releasing that connection's
// share of State.
void releaseStateRef(gpointer data, GClosure*) {
    std::unique_ptr<StateRef>(static_cast<StateRef*>(data)).reset();
}

// Connects a handler that holds its own reference to the state for as long as the connection
// lives; GLib owns that reference and gives it back through releaseStateRef.
template <class Handler>
void connectWithState(gpointer instance, const char* signal, Handler handler, const StateRef& state) {
    // The heap copy keeps State alive until GLib disconnects the handler, even after the
    // UsbdevfsHandler itself is destroyed.
    auto reference = std::make_unique<StateRef>(state);
    g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), reference.release(),
                          releaseStateRef, static_cast<GConnectFlags>(0));
}

// Only the change to disconnected matters; it drops the client's entry.
void onClientConnectionChanged(UMockdevIoctlClient* client, GParamSpec*, gpointer data) {
    if (!umockdev_ioctl_client_get_connected(client)) {
        (*static_cast<StateRef*>(data))->vanished(client);
    }
}

void onClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    const StateRef& state = *static_cast<StateRef*>(data);
    state->connected(client);
    // Watches the client's connected property, so its entry is dropped when it closes the node.
    connectWithState(client, "notify::connected", &onClientConnectionChanged, state);
}

gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    const Answer answer = (*static_cast<StateRef*>(data))->handle(client);
    // Each ioctl is completed here with the handler's result and errno.
    umockdev_ioctl_client_complete(client, answer.result, answer.error);
    // TRUE tells umockdev that this handler dealt with the ioctl.
    return TRUE;
}

} // namespace

// state_ is created before object_, so the connections below can copy its pointer.
UsbdevfsHandler::UsbdevfsHandler() : state_(std::make_shared<State>()), object_(umockdev_ioctl_base_new()) {
    connectWithState(object_.get(), "client-connected", &onClientConnected, state_);
    connectWithState(object_.get(), "handle-ioctl", &onIoctl, state_);
}

UsbdevfsHandler::~UsbdevfsHandler() {
    // The signal handlers may outlive this object, so State is emptied rather than freed: later
    // ioctls find no client and get ENODEV, and new opens find no printer.
    state_->forgetEverything();
}

void UsbdevfsHandler::serve(const std::string& deviceNode, std::shared_ptr<VirtualPrinter> printer) {
    state_->serve(deviceNode, std::move(printer));
}

void UsbdevfsHandler::stopServing(const std::string& deviceNode) {
    state_->stopServing(deviceNode);
}

void UsbdevfsHandler::setTimeoutSource(TimeoutSource source) {
    state_->setTimeoutSource(std::move(source));
}

} // namespace tov
