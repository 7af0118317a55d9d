#pragma once

#include "sim/PrinterDescription.h"
#include "sim/SimTypes.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tov {

class VirtualPrinter;

// What a protocol may see and change of its printer while it is called. The printer's lock is
// held meanwhile, so a protocol uses this view and never the printer's public methods.
class PrinterContext {
public:
    PrinterContext(const PrinterContext&) = delete;
    PrinterContext& operator=(const PrinterContext&) = delete;
    ~PrinterContext() = default;

    // Seconds on the printer's clock.
    [[nodiscard]] double now() const;
    [[nodiscard]] const DeviceIdFields& deviceId() const;
    void setDeviceId(DeviceIdFields fields);
    void setStatus(std::string status);
    // Leaves the bus now; see VirtualPrinter::leaveBus.
    void leaveBus(std::optional<double> returnAfterSeconds, std::optional<std::uint16_t> returnProductID);
    // Comes back now if away; see VirtualPrinter::returnToBus.
    void returnToBus(std::optional<std::uint16_t> productID);
    // See VirtualPrinter::setDeviceIdFault.
    void setDeviceIdFault(SimStatus status);
    // The bulk transfer being handled completes only after these seconds of the clock; the
    // printer waits outside its lock.
    void holdTransferFor(double seconds);

private:
    friend class VirtualPrinter;
    // Const: the protocol also catches up from the printer's const readers, and everything it
    // may change is the printer's mutable state.
    explicit PrinterContext(const VirtualPrinter& printer) : printer_(printer) {}

    const VirtualPrinter& printer_;
};

// The printer's side of the bulk pipes: what it does with the bytes it receives and what it
// answers on its bulk-in pipe. Replaceable, so that command protocols come without changes to
// the transport model. Called with the printer's lock held, from any client's thread.
class PrinterProtocol {
public:
    PrinterProtocol() = default;
    PrinterProtocol(const PrinterProtocol&) = delete;
    PrinterProtocol& operator=(const PrinterProtocol&) = delete;
    virtual ~PrinterProtocol() = default;

    // Bytes written to a bulk-out endpoint; the result's length is how many the printer took.
    [[nodiscard]] virtual SimTransferResult bulkOut(PrinterContext& printer, std::uint8_t endpointAddress,
                                                    std::span<const std::uint8_t> data) = 0;
    // Room on a bulk-in endpoint; the result's length is how many bytes were filled in.
    [[nodiscard]] virtual SimTransferResult bulkIn(PrinterContext& printer, std::uint8_t endpointAddress,
                                                   std::span<std::uint8_t> buffer) = 0;
    // Before the device ID is answered, so that a state that moves with time can catch up.
    virtual void beforeDeviceId(PrinterContext& printer) { (void)printer; }
    // Once, when it is set on a printer.
    virtual void attached(PrinterContext& printer) { (void)printer; }
    // Whenever the printer is asked anything (presence, descriptors, clients, transfers), before
    // it answers, so that a state that moves with time can catch up.
    virtual void catchUp(PrinterContext& printer) { (void)printer; }
};

// Takes every byte written and has nothing to say on its bulk-in pipe (a read times out).
class AcceptingProtocol final : public PrinterProtocol {
public:
    [[nodiscard]] SimTransferResult bulkOut(PrinterContext& printer, std::uint8_t endpointAddress,
                                            std::span<const std::uint8_t> data) override;
    [[nodiscard]] SimTransferResult bulkIn(PrinterContext& printer, std::uint8_t endpointAddress,
                                           std::span<std::uint8_t> buffer) override;
};

} // namespace tov
