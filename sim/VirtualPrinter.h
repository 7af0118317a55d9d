#pragma once

#include "link/Clock.h"
#include "sim/PrinterDescription.h"
#include "sim/PrinterProtocol.h"
#include "sim/SimTypes.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace tov {

// A USB printer as its host sees it, without any transport: descriptors, clients with their
// interface claims and alternate settings, the kernel printer driver's binding, the control
// requests (standard, and the printer class's GET_DEVICE_ID, GET_PORT_STATUS, SOFT_RESET), bulk
// pipes served by a replaceable protocol, presence on the bus, and faults on demand.
// It is another device: every method takes its own lock, so any thread may call it.
class VirtualPrinter {
public:
    static constexpr const char* kKernelDriverName = "usblp";

    VirtualPrinter(PrinterDescription description, const Clock& clock);
    VirtualPrinter(const VirtualPrinter&) = delete;
    VirtualPrinter& operator=(const VirtualPrinter&) = delete;
    ~VirtualPrinter();

    // --- Identity and descriptors (as of now: the product ID may change on a return to the bus).
    [[nodiscard]] PrinterDescription description() const;
    [[nodiscard]] std::uint16_t vendorID() const;
    [[nodiscard]] std::uint16_t productID() const;
    // Wire format: the 18-byte device descriptor; the configuration descriptor with its
    // interface and endpoint descriptors (wTotalLength bytes); both together, as the
    // "descriptors" attribute of a device in sysfs holds them.
    [[nodiscard]] std::vector<std::uint8_t> deviceDescriptorBytes() const;
    [[nodiscard]] std::vector<std::uint8_t> configurationDescriptorBytes() const;
    [[nodiscard]] std::vector<std::uint8_t> descriptorBytes() const;
    // Given as they stand instead of the description's configuration descriptor (a malformed
    // one), wherever descriptor bytes are given; the description stays as it is.
    void setConfigurationDescriptorBytes(std::vector<std::uint8_t> bytes);
    // bConfigurationValue of the active configuration; 0 when unconfigured.
    [[nodiscard]] std::uint8_t activeConfigurationValue() const;
    void setConfigured(bool configured);

    // --- Presence on the bus. Leaving drops every client (their ids answer NoDevice from then
    // on) and every claim; a return is a fresh enumeration: new appearance number, alternate
    // settings 0, the kernel driver bound again where the description says so.
    [[nodiscard]] bool isPresent() const;
    [[nodiscard]] std::uint32_t appearance() const; // 1 on the first appearance, +1 on each return
    // Leaves now; comes back by itself after the given seconds of the clock (never when absent),
    // under the given product ID (the same when absent).
    void leaveBus(std::optional<double> returnAfterSeconds = std::nullopt,
                  std::optional<std::uint16_t> returnProductID = std::nullopt);
    // Comes back now if away, under the given product ID (the same when absent); nothing if present.
    void returnToBus(std::optional<std::uint16_t> productID = std::nullopt);

    // --- Clients. connect answers NoDevice when absent and AccessDenied under that fault.
    [[nodiscard]] SimStatus connect(SimClientId& client);
    // Releases the client's claims. Kernel drivers it detached stay detached, as on Linux.
    void disconnect(SimClientId client);
    // Busy when the kernel driver is bound, another client holds the interface, or another
    // program holds the printer interfaces (the fault below); the same client may claim twice.
    [[nodiscard]] SimStatus claimInterface(SimClientId client, std::uint8_t interfaceNumber);
    // Also puts the interface back in alternate setting 0, as the Linux kernel does.
    [[nodiscard]] SimStatus releaseInterface(SimClientId client, std::uint8_t interfaceNumber);
    // Claims the interface for the client first when nobody holds it, as the Linux kernel does.
    [[nodiscard]] SimStatus setAlternateSetting(SimClientId client, std::uint8_t interfaceNumber,
                                                std::uint8_t alternateSetting);
    [[nodiscard]] std::optional<std::uint8_t> alternateSetting(std::uint8_t interfaceNumber) const;

    // --- The kernel printer driver, per interface.
    [[nodiscard]] bool kernelDriverBound(std::uint8_t interfaceNumber) const;
    // InvalidArgument when not bound (or no such interface).
    [[nodiscard]] SimStatus detachKernelDriver(std::uint8_t interfaceNumber);
    // Busy while a client holds the interface; InvalidArgument when already bound.
    [[nodiscard]] SimStatus attachKernelDriver(std::uint8_t interfaceNumber);

    // --- Transfers. data has wLength bytes: filled for IN requests, read for OUT ones. Bulk
    // transfers go to an endpoint of the current alternate setting of an interface; an unclaimed
    // interface is claimed for the client, as the Linux kernel does. The time-out is the one the
    // host gave the transfer, as far as its transport tells it: it is recorded, never waited out.
    [[nodiscard]] SimTransferResult controlTransfer(SimClientId client, const SetupPacket& setup,
                                                    std::span<std::uint8_t> data, SimTimeout timeout = {});
    [[nodiscard]] SimTransferResult bulkOut(SimClientId client, std::uint8_t endpointAddress,
                                            std::span<const std::uint8_t> data, SimTimeout timeout = {});
    [[nodiscard]] SimTransferResult bulkIn(SimClientId client, std::uint8_t endpointAddress,
                                           std::span<std::uint8_t> buffer, SimTimeout timeout = {});

    // --- Device ID. The reply to GET_DEVICE_ID is the 2-byte big-endian length (itself
    // included) and the text, cut to wLength; or the raw reply bytes when they are set.
    [[nodiscard]] DeviceIdFields deviceId() const;
    void setDeviceId(DeviceIdFields fields);
    void setStatus(std::string status); // the STA field
    // Sent as they stand instead of the fields (non-UTF-8 text, noise, a wrong length); cleared
    // by setDeviceId.
    void setDeviceIdReply(std::vector<std::uint8_t> reply);

    // --- The bulk pipes' protocol (an AcceptingProtocol at first). A protocol that keeps the
    // status itself (FirmwareUpdateProtocol) overrides setStatus at its next catch-up.
    void setProtocol(std::shared_ptr<PrinterProtocol> protocol);
    // Bytes the printer answers on its bulk-in pipe before the protocol is asked, one reply per read.
    void queueBulkIn(std::vector<std::uint8_t> reply);

    // --- Faults.
    // Another program holds the printer-class interfaces: the next `attempts` claims of one of
    // them are refused with Busy; std::nullopt holds them for ever, 0 frees them.
    void holdByOtherClient(std::optional<unsigned> attempts);
    void setAccessDenied(bool denied);
    // GET_DEVICE_ID answers this status (Ok: answers normally).
    void setDeviceIdFault(SimStatus status);
    // Bulk transfers of one direction answer this status with no bytes moved, from the
    // transfer after the next `afterTransfers` ones on; Ok clears it.
    void setBulkOutFault(SimStatus status, unsigned afterTransfers = 0);
    void setBulkInFault(SimStatus status, unsigned afterTransfers = 0);

    // --- What the printer saw.
    [[nodiscard]] std::vector<SetupPacket> controlRequests() const;
    // The time-outs given to the transfers of a kind that reached the printer, each once.
    [[nodiscard]] std::set<SimTimeout> timeoutsSeen(TransferKind kind) const;
    // Every selection of an alternate setting by a client, in order, taken or not.
    [[nodiscard]] std::vector<AlternateSettingSelection> alternateSettingSelections() const;
    // Data of the bulk-out transfers that the printer took, in order: the first ones, as many
    // as fit whole in the log's limit, so that a large image never piles up in memory.
    [[nodiscard]] std::vector<std::vector<std::uint8_t>> bulkOutTransfers() const;
    static constexpr std::size_t kDefaultBulkOutLogLimit = std::size_t{1} << 20U;
    // Bytes the log may keep; 0 switches it off. A lower limit drops the last kept transfers.
    void setBulkOutLogLimit(std::size_t bytes);
    // Every bulk-out transfer that the printer took, and their bytes, logged or not.
    [[nodiscard]] std::uint64_t bulkOutTransferCount() const;
    [[nodiscard]] std::uint64_t bulkOutByteCount() const;
    [[nodiscard]] std::size_t clientCount() const;
    // Interface numbers that some client has claimed.
    [[nodiscard]] std::vector<std::uint8_t> claimedInterfaces() const;

private:
    friend class PrinterContext;

    struct BulkFault {
        SimStatus status = SimStatus::Ok;
        unsigned remainingGoodTransfers = 0;
    };
    struct InterfaceState {
        std::uint8_t alternateSetting = 0;
        SimClientId claimant = 0;
        bool kernelDriverBound = false;
    };
    struct EndpointLocation {
        std::uint8_t interfaceNumber = 0;
        const EndpointDescription* endpoint = nullptr;
    };

    // All private helpers expect the lock to be held.
    void refreshPresence() const;
    void appear() const;
    void comeBack(std::optional<std::uint16_t> productID) const;
    void dropClients() const;
    void leave(std::optional<double> returnAfterSeconds, std::optional<std::uint16_t> returnProductID) const;
    void logBulkOut(std::span<const std::uint8_t> bytes);
    [[nodiscard]] bool knownClient(SimClientId client) const;
    [[nodiscard]] SimStatus claim(SimClientId client, std::uint8_t interfaceNumber);
    [[nodiscard]] SimStatus selectAlternateSetting(SimClientId client, std::uint8_t interfaceNumber,
                                                   std::uint8_t alternateSetting);
    [[nodiscard]] std::optional<EndpointLocation> findEndpoint(std::uint8_t address) const;
    [[nodiscard]] SimStatus prepareBulk(SimClientId client, std::uint8_t endpointAddress, bool in,
                                        SimTimeout timeout, BulkFault& fault);
    [[nodiscard]] std::vector<std::uint8_t> configurationBytes() const;
    [[nodiscard]] SimTransferResult standardRequest(SimClientId client, const SetupPacket& setup,
                                                    std::span<std::uint8_t> data);
    [[nodiscard]] SimTransferResult classRequest(const SetupPacket& setup, std::span<std::uint8_t> data);
    [[nodiscard]] SimTransferResult deviceIdReply(std::span<std::uint8_t> data);
    [[nodiscard]] std::vector<std::uint8_t> stringDescriptor(std::uint8_t index) const;

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::shared_ptr<PrinterProtocol> protocol_;

    // The device's state. Mutable because a return to the bus that is due by the clock is
    // caught up on every reading, the const ones included.
    mutable PrinterDescription description_;
    mutable bool present_ = false;
    mutable std::uint32_t appearance_ = 0;
    mutable std::optional<double> returnAt_;
    mutable std::optional<std::uint16_t> returnProductID_;
    mutable std::set<SimClientId> clients_;
    mutable std::map<std::uint8_t, InterfaceState> interfaces_;
    bool configured_ = true;
    SimClientId nextClient_ = 1;

    // Mutable as well: the protocol may change them when it catches up (see PrinterContext).
    mutable std::optional<std::vector<std::uint8_t>> deviceIdReply_;
    mutable SimStatus deviceIdFault_ = SimStatus::Ok;
    mutable double heldTransferSeconds_ = 0.0;
    std::deque<std::vector<std::uint8_t>> bulkInReplies_;

    std::optional<unsigned> otherClientAttempts_ = 0; // std::nullopt: for ever
    bool accessDenied_ = false;
    BulkFault bulkOutFault_;
    BulkFault bulkInFault_;

    std::optional<std::vector<std::uint8_t>> rawConfigurationDescriptor_;

    std::vector<SetupPacket> controlRequests_;
    std::map<TransferKind, std::set<SimTimeout>> timeoutsSeen_;
    std::vector<AlternateSettingSelection> alternateSettingSelections_;
    std::vector<std::vector<std::uint8_t>> bulkOutTransfers_;
    std::size_t bulkOutLogLimit_ = kDefaultBulkOutLogLimit;
    std::size_t bulkOutLogBytes_ = 0;
    bool bulkOutLogFull_ = false;
    std::uint64_t bulkOutTransferCount_ = 0;
    std::uint64_t bulkOutByteCount_ = 0;
};

} // namespace tov
