/*
 * Keeps the attached printers in attach order under one mutex. attach ignores null and duplicate
 * printers. detach makes a printer leave the bus before it is removed. The listings return copies
 * of the pointers, so callers use the printers without holding the bus's lock.
 */
#include "sim/VirtualUsbBus.h"

#include <algorithm>

namespace tov {

VirtualUsbBus::VirtualUsbBus(const Clock& clock) : clock_(clock) {
}

std::shared_ptr<VirtualPrinter> VirtualUsbBus::attach(PrinterDescription description) {
    auto printer = std::make_shared<VirtualPrinter>(std::move(description), clock_);
    attach(printer);
    return printer;
}

void VirtualUsbBus::attach(std::shared_ptr<VirtualPrinter> printer) {
    const std::lock_guard lock(mutex_);
    // A printer attached twice keeps its first place.
    if (printer && std::find(printers_.begin(), printers_.end(), printer) == printers_.end()) {
        printers_.push_back(std::move(printer));
    }
}

void VirtualUsbBus::detach(const std::shared_ptr<VirtualPrinter>& printer) {
    const std::lock_guard lock(mutex_);
    const auto it = std::find(printers_.begin(), printers_.end(), printer);
    if (it != printers_.end()) {
        (*it)->leaveBus();
        printers_.erase(it);
    }
}

std::vector<std::shared_ptr<VirtualPrinter>> VirtualUsbBus::printers() const {
    const std::lock_guard lock(mutex_);
    return printers_;
}

std::vector<std::shared_ptr<VirtualPrinter>> VirtualUsbBus::presentPrinters() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<VirtualPrinter>> present;
    std::copy_if(printers_.begin(), printers_.end(), std::back_inserter(present),
                 [](const std::shared_ptr<VirtualPrinter>& printer) { return printer->isPresent(); });
    return present;
}

} // namespace tov
