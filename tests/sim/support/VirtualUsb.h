#pragma once

#include "sim/VirtualUsbBackend.h"
#include "sim/VirtualUsbBus.h"
#include "tests/sim/support/CountingClock.h"
#include "tests/sim/support/Printing.h"

#include <gtest/gtest.h>

namespace tov {

// A bus with its in-process backend on a fast counting clock (1 s of waiting lasts 1 ms).
struct VirtualUsb {
    static constexpr std::uint16_t kProductID = 0x10A0;

    CountingClock clock{1000.0};
    VirtualUsbBus bus{clock};
    VirtualUsbBackend backend{bus};

    std::shared_ptr<VirtualPrinter>
    attach(PrinterDescription description = PrinterDescription::standard(kProductID)) {
        return bus.attach(std::move(description));
    }

    // Nothing is held on the backend or on any printer: no handle, no client, no claim, and
    // the kernel driver bound wherever the printer's description binds it.
    void expectNothingHeld() const {
        EXPECT_EQ(backend.openHandleCount(), 0U);
        for (const std::shared_ptr<VirtualPrinter>& printer : bus.printers()) {
            EXPECT_EQ(printer->clientCount(), 0U);
            EXPECT_TRUE(printer->claimedInterfaces().empty());
            for (const InterfaceDescription& interface : printer->description().configuration.interfaces) {
                EXPECT_EQ(printer->kernelDriverBound(interface.number), interface.kernelDriverBound)
                    << "interface " << int{interface.number};
            }
        }
    }
};

} // namespace tov
