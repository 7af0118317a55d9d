#pragma once

#include "link/Clock.h"
#include "sim/PrinterDescription.h"
#include "sim/VirtualPrinter.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tov {

// The virtual printers plugged into the machine, in the order they were attached (the order
// in which a backend lists them). A printer that left the bus for a while (VirtualPrinter::
// leaveBus) keeps its place and is listed again once it is back.
class VirtualUsbBus {
public:
    explicit VirtualUsbBus(const Clock& clock);
    VirtualUsbBus(const VirtualUsbBus&) = delete;
    VirtualUsbBus& operator=(const VirtualUsbBus&) = delete;
    ~VirtualUsbBus() = default;

    // The clock of the printers made by attach(description).
    [[nodiscard]] const Clock& clock() const { return clock_; }

    // Plugs in a new printer running on the bus's clock.
    std::shared_ptr<VirtualPrinter> attach(PrinterDescription description);
    void attach(std::shared_ptr<VirtualPrinter> printer);
    // Pulls a printer out for good: it leaves the bus and is no longer listed.
    void detach(const std::shared_ptr<VirtualPrinter>& printer);

    // Every attached printer, present or away for a while.
    [[nodiscard]] std::vector<std::shared_ptr<VirtualPrinter>> printers() const;
    // The printers on the bus now.
    [[nodiscard]] std::vector<std::shared_ptr<VirtualPrinter>> presentPrinters() const;

private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<VirtualPrinter>> printers_;
};

} // namespace tov
