/*
 * Checks that the bus keeps printers in attach order and ignores a repeated attach of the same
 * printer. Its present list drops a printer while it is away and takes it back in its old place
 * once the clock has moved on.
 */
#include "sim/VirtualUsbBus.h"

#include "tests/sim/support/CountingClock.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

TEST(VirtualUsbBus, ListsPrintersInAttachOrderAndOnlyThosePresent) {
    const CountingClock clock(1000.0);
    VirtualUsbBus bus(clock);
    auto a = bus.attach(PrinterDescription::standard(1));
    auto b = bus.attach(PrinterDescription::standard(2));
    auto c = std::make_shared<VirtualPrinter>(PrinterDescription::standard(3), clock);
    bus.attach(c);
    // The same shared pointer attached a second time is not added again.
    bus.attach(c); // once only
    using List = std::vector<std::shared_ptr<VirtualPrinter>>;
    EXPECT_EQ(bus.printers(), (List{a, b, c}));

    // The printer is away for 1 s of clock time; it leaves the present list but stays among the
    // bus's printers.
    a->leaveBus(1.0);
    EXPECT_EQ(bus.presentPrinters(), (List{b, c}));
    EXPECT_EQ(bus.printers(), (List{a, b, c}));
    clock.sleepFor(1.0);
    EXPECT_EQ(bus.presentPrinters(), (List{a, b, c})); // back in its place

    // Detaching removes the printer from the bus and marks it as not present.
    bus.detach(b);
    EXPECT_EQ(bus.printers(), (List{a, c}));
    EXPECT_FALSE(b->isPresent());
}

} // namespace
} // namespace tov
