#pragma once

#include "GlibOwners.h"
#include "sim/VirtualPrinter.h"

#include <functional>
#include <memory>
#include <string>
#include <umockdev.h>

namespace tov {

// Answers the usbdevfs requests that a program (libusb) makes on the device nodes of virtual
// printers, as the Linux kernel would: each open of a node is a client of the printer; claims,
// alternate settings, the kernel driver's binding and URBs go to the printer. URBs complete at
// once, except that a transfer the printer lets time out stays pending until it is discarded
// (the program's own time-out then ends it, as with a real device). A URB carries no time-out;
// the printer records the one that the time-out source tells for it.
// umockdev calls it from its worker thread; serve and stopServing may be called from any thread.
class UsbdevfsHandler {
public:
    UsbdevfsHandler();
    UsbdevfsHandler(const UsbdevfsHandler&) = delete;
    UsbdevfsHandler& operator=(const UsbdevfsHandler&) = delete;
    ~UsbdevfsHandler();

    // The handler object to attach to device nodes of the testbed.
    [[nodiscard]] UMockdevIoctlBase* object() const { return object_.get(); }

    // Clients that open `deviceNode` from now on talk to `printer`.
    void serve(const std::string& deviceNode, std::shared_ptr<VirtualPrinter> printer);
    // The node is gone: clients still open on it get ENODEV from now on.
    void stopServing(const std::string& deviceNode);

    // Asked once for each URB as it is submitted: the time-out the program gave its transfer.
    using TimeoutSource = std::function<SimTimeout()>;
    void setTimeoutSource(TimeoutSource source);

    // Clients and printers, shared with the signal handlers, which may outlive this object.
    class State;

private:
    std::shared_ptr<State> state_;
    GObjectPtr<UMockdevIoctlBase> object_;
};

} // namespace tov
