/*
 * Publishes the printers of a VirtualUsbBus in a umockdev testbed, so this process's libusb finds
 * them as USB devices. Impl keeps one Slot per printer, keyed by the printer's address. The Slot
 * keeps its root-hub port and holds a Listing only while a sysfs entry and usbfs node exist for
 * the printer. sync() drops the slots of printers that left, then lists, refreshes or unlists each
 * remaining printer. sync, placeOf and the destructor hold one mutex over the slots.
 */
#include "UmockdevUsbBus.h"

#include "GlibOwners.h"
#include "UsbDeviceRecord.h"
#include "UsbdevfsHandler.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>
#include <vector>

namespace tov {

namespace {

constexpr std::uint8_t kBusNumber = 1;
constexpr std::uint8_t kFirstDeviceNumber = 2; // 1 is the root hub
constexpr std::uint8_t kLastDeviceNumber = 127;
constexpr mode_t kOpenNodeMode = 0664;
constexpr mode_t kRefusedNodeMode = 0444; // readable for enumeration, but no write access to open it

// Owns the GError in every case, so it is freed on success as well as after its message goes into
// the exception.
void check(gboolean done, GError* error, const std::string& what) {
    const GErrorPtr owner(error);
    if (!done) {
        throw std::runtime_error(what + ": " + (error != nullptr ? error->message : "failed"));
    }
}

// Whether the printer lets a new client open it (probed with a client of its own).
bool accessAllowed(VirtualPrinter& printer) {
    // Only a successful probe is disconnected again. Every status other than AccessDenied counts
    // as allowed, including other failures.
    SimClientId probe = 0;
    const SimStatus status = printer.connect(probe);
    if (status == SimStatus::Ok) {
        printer.disconnect(probe);
    }
    return status != SimStatus::AccessDenied;
}

} // namespace

class UmockdevUsbBus::Impl {
public:
    // The drivers directory is created up front, so the relative driver links written for bound
    // interfaces resolve to an existing directory.
    explicit Impl(VirtualUsbBus& bus) : bus_(bus), testbed_(umockdev_testbed_new()) {
        const GCharPtr root(umockdev_testbed_get_root_dir(testbed_.get()));
        root_ = root.get();
        std::filesystem::create_directories(testbedPath("/sys/bus/usb/drivers/") +
                                            VirtualPrinter::kKernelDriverName);
    }

    // Each listed printer is unlisted while the testbed still exists, which removes its sysfs
    // entries and detaches its ioctl handler.
    ~Impl() {
        const std::lock_guard lock(mutex_);
        for (auto& [printer, slot] : slots_) {
            if (slot.listing) {
                unlist(slot);
            }
        }
    }

    [[nodiscard]] std::string testbedPath(const std::string& path) const { return root_ + path; }

    void setTimeoutSource(std::function<SimTimeout()> source) {
        handler_.setTimeoutSource(std::move(source));
    }

    // Removal runs before any listing, so a departed printer's port is free for a newcomer in the
    // same call. If A on port 1 leaves while C arrives, C takes port 1.
    void sync() {
        const std::lock_guard lock(mutex_);
        const std::vector<std::shared_ptr<VirtualPrinter>> printers = bus_.printers();
        for (auto slot = slots_.begin(); slot != slots_.end();) {
            if (std::find(printers.begin(), printers.end(), slot->second.printer) == printers.end()) {
                if (slot->second.listing) {
                    unlist(slot->second);
                }
                slot = slots_.erase(slot);
            } else {
                ++slot;
            }
        }
        for (const std::shared_ptr<VirtualPrinter>& printer : printers) {
            syncPrinter(slotOf(printer));
        }
    }

    [[nodiscard]] std::optional<UsbDevicePlace>
    placeOf(const std::shared_ptr<VirtualPrinter>& printer) const {
        const std::lock_guard lock(mutex_);
        // Empty both for a printer never synced and for one whose slot is unlisted because the
        // printer is absent.
        const auto slot = slots_.find(printer.get());
        if (slot == slots_.end() || !slot->second.listing) {
            return std::nullopt;
        }
        return slot->second.listing->place;
    }

private:
    // What is published for one appearance of a printer. syncPrinter compares appearance and
    // configuration against the printer to detect a change, and unlist and refresh walk the
    // recorded interface numbers.
    struct Listing {
        UsbDevicePlace place;
        std::uint32_t appearance = 0;
        std::uint8_t configuration = 0;
        std::vector<std::uint8_t> interfaces;
    };
    // The port stays fixed while the slot exists, across unlisting and relisting. listing is empty
    // while the printer is absent.
    struct Slot {
        std::shared_ptr<VirtualPrinter> printer;
        std::uint8_t port = 0;
        std::optional<Listing> listing;
    };

    // A new printer gets the lowest port no slot holds. With ports 1 and 3 taken, it gets 2.
    Slot& slotOf(const std::shared_ptr<VirtualPrinter>& printer) {
        const auto found = slots_.find(printer.get());
        if (found != slots_.end()) {
            return found->second;
        }
        std::uint8_t port = 1;
        while (std::any_of(slots_.begin(), slots_.end(),
                           [&](const auto& slot) { return slot.second.port == port; })) {
            ++port;
        }
        return slots_[printer.get()] = Slot{printer, port, std::nullopt};
    }

    // A listing is dropped when the printer is absent, has a new appearance or has switched
    // configuration, since interface paths embed the configuration value. A present printer is
    // then either listed anew under a fresh device number or, if its listing survived, only
    // refreshed.
    void syncPrinter(Slot& slot) {
        VirtualPrinter& printer = *slot.printer;
        const bool present = printer.isPresent();
        if (slot.listing && (!present || slot.listing->appearance != printer.appearance() ||
                             slot.listing->configuration != printer.activeConfigurationValue())) {
            unlist(slot);
        }
        if (!present) {
            return;
        }
        if (slot.listing) {
            refresh(*slot.listing, printer);
        } else {
            list(slot);
        }
    }

    // Numbers advance round-robin from the last one handed out, rather than reusing the lowest
    // free one. They wrap from 127 back to 2 and skip numbers held by listed slots: after 127,
    // with 2 held, the next is 3.
    std::uint8_t nextDeviceNumber() {
        const auto inUse = [this](std::uint8_t number) {
            return std::any_of(slots_.begin(), slots_.end(), [&](const auto& slot) {
                return slot.second.listing && slot.second.listing->place.deviceNumber == number;
            });
        };
        do {
            lastDeviceNumber_ = lastDeviceNumber_ >= kLastDeviceNumber
                                    ? kFirstDeviceNumber
                                    : static_cast<std::uint8_t>(lastDeviceNumber_ + 1);
        } while (inUse(lastDeviceNumber_));
        return lastDeviceNumber_;
    }

    void list(Slot& slot) {
        VirtualPrinter& printer = *slot.printer;
        Listing listing{{kBusNumber, slot.port, nextDeviceNumber()},
                        printer.appearance(),
                        printer.activeConfigurationValue(),
                        {}};
        // Interface numbers are kept only for a configured device, matching usbDeviceRecord, which
        // writes no interface entries for configuration value 0.
        if (listing.configuration != 0) {
            for (const InterfaceDescription& interface : printer.description().configuration.interfaces) {
                listing.interfaces.push_back(interface.number);
            }
        }
        const std::string node = listing.place.deviceNode();
        // The handler comes first, so that the node is served from the moment it exists.
        handler_.serve(node, slot.printer);
        GError* error = nullptr;
        check(umockdev_testbed_attach_ioctl(testbed_.get(), node.c_str(), handler_.object(), &error), error,
              "attaching the usbdevfs handler to " + node);
        const std::string record = usbDeviceRecord(listing.place, printer);
        check(umockdev_testbed_add_from_string(testbed_.get(), record.c_str(), &error), error,
              "adding " + listing.place.sysfsPath());
        updateAccess(listing.place, printer);
        slot.listing = std::move(listing);
    }

    void unlist(Slot& slot) {
        const Listing& listing = *slot.listing;
        // Interfaces go first, as when the kernel removes a device.
        for (const std::uint8_t number : listing.interfaces) {
            removeDevice(listing.place.interfaceSysfsPath(listing.configuration, number));
        }
        // The device entry, the ioctl attachment and the handler go in the reverse of list's
        // order, so the node is served until its device is gone.
        removeDevice(listing.place.sysfsPath());
        const std::string node = listing.place.deviceNode();
        GError* error = nullptr;
        check(umockdev_testbed_detach_ioctl(testbed_.get(), node.c_str(), &error), error,
              "detaching the usbdevfs handler from " + node);
        handler_.stopServing(node);
        slot.listing.reset();
    }

    void removeDevice(const std::string& sysfsPath) {
        umockdev_testbed_uevent(testbed_.get(), sysfsPath.c_str(), "remove");
        umockdev_testbed_remove_device(testbed_.get(), sysfsPath.c_str());
    }

    // The parts of a listed printer that change while it stays on the bus.
    void refresh(const Listing& listing, VirtualPrinter& printer) {
        // Interfaces no longer in the description are skipped. Each remaining one has its
        // attributes rewritten, which picks up a changed alternate setting. Its driver link is
        // removed and recreated only while the kernel driver is bound.
        const PrinterDescription description = printer.description();
        for (const std::uint8_t number : listing.interfaces) {
            const InterfaceDescription* interface = description.configuration.findInterface(number);
            if (interface == nullptr) {
                continue;
            }
            const std::string path = listing.place.interfaceSysfsPath(listing.configuration, number);
            for (const auto& [name, value] : interfaceAttributes(printer, *interface)) {
                // Values are written raw here, so the newline sysfs shows is added by hand. The
                // record path adds it through attributeText instead.
                umockdev_testbed_set_attribute(testbed_.get(), path.c_str(), name.c_str(),
                                               (value + "\n").c_str());
            }
            std::filesystem::remove(testbedPath(path + "/driver"));
            if (printer.kernelDriverBound(number)) {
                umockdev_testbed_set_attribute_link(testbed_.get(), path.c_str(), "driver",
                                                    kernelDriverLinkTarget(path).c_str());
            }
        }
        updateAccess(listing.place, printer);
    }

    void updateAccess(const UsbDevicePlace& place, VirtualPrinter& printer) {
        const std::string node = testbedPath(place.deviceNode());
        // The mode follows a fresh probe on every list and refresh, so a printer that starts
        // refusing clients turns read-only at the next sync.
        if (::chmod(node.c_str(), accessAllowed(printer) ? kOpenNodeMode : kRefusedNodeMode) != 0) {
            throw std::runtime_error("cannot set the mode of " + node);
        }
    }

    VirtualUsbBus& bus_;
    UsbdevfsHandler handler_;
    GObjectPtr<UMockdevTestbed> testbed_; // after the handler: the testbed goes first
    std::string root_;
    mutable std::mutex mutex_;
    // The Slot's shared_ptr keeps the printer alive, so the raw-pointer key stays valid until the
    // slot is erased.
    std::map<const VirtualPrinter*, Slot> slots_;
    // Starts one below the first number, so the first listing gets device number 2.
    std::uint8_t lastDeviceNumber_ = kFirstDeviceNumber - 1;
};

UmockdevUsbBus::UmockdevUsbBus(VirtualUsbBus& bus) : impl_(std::make_unique<Impl>(bus)) {
}

UmockdevUsbBus::~UmockdevUsbBus() = default;

bool UmockdevUsbBus::inMockEnvironment() {
    return umockdev_in_mock_environment() != FALSE;
}

void UmockdevUsbBus::sync() {
    impl_->sync();
}

std::optional<UsbDevicePlace> UmockdevUsbBus::placeOf(const std::shared_ptr<VirtualPrinter>& printer) const {
    return impl_->placeOf(printer);
}

std::string UmockdevUsbBus::testbedPath(const std::string& path) const {
    return impl_->testbedPath(path);
}

void UmockdevUsbBus::setTimeoutSource(std::function<SimTimeout()> source) {
    impl_->setTimeoutSource(std::move(source));
}

} // namespace tov
