#pragma once

#include "GadgetPort.h"
#include "MessageSplitter.h"
#include "sim/VirtualPrinter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tov::gadget {

// Plays a virtual printer on a real USB device: the host's bulk-out bytes go to the printer
// model (and so to its protocol), and whatever the model shows the host (presence on the bus,
// product ID, device ID text) is carried over to the device after every step. The model and
// its protocol stay as they are for the in-process transport; only the transport differs.
//
// The device keeps no transfer boundaries: the model gets the bytes in the pieces that the
// device delivers, cut after the messages that the splitter knows.
class GadgetPrinter {
public:
    GadgetPrinter(VirtualPrinter& printer, GadgetPort& port, MessageSplitter splitter);
    GadgetPrinter(const GadgetPrinter&) = delete;
    GadgetPrinter& operator=(const GadgetPrinter&) = delete;
    ~GadgetPrinter();

    // Brings the device in line with the model the first time. False when the device failed.
    [[nodiscard]] bool start();
    // Waits up to timeoutMs for the host's bytes, hands them to the model and carries the
    // model's state over. False when the device failed.
    [[nodiscard]] bool step(int timeoutMs);

    // Bytes the host wrote while the device was on the bus.
    [[nodiscard]] std::uint64_t bytesReceived() const { return bytesReceived_; }
    // The product ID of each appearance on the bus, in order.
    [[nodiscard]] const std::vector<std::uint16_t>& attachedProductIDs() const { return attachedProductIDs_; }

private:
    [[nodiscard]] bool sync(bool refreshDeviceId);
    // The reply text to GET_DEVICE_ID as the model would answer it now ("" when it refuses).
    [[nodiscard]] std::string modelDeviceIdText();
    void connect();

    VirtualPrinter& printer_;
    GadgetPort& port_;
    MessageSplitter splitter_;
    std::uint8_t interfaceNumber_ = 0;
    std::uint8_t bulkOutAddress_ = 0x01;
    SimClientId client_ = 0;
    bool attached_ = false;
    std::uint32_t appearance_ = 0; // the model's appearance that the device shows
    unsigned piecesSinceDeviceId_ = 0;
    std::optional<std::string> deviceIdText_;
    std::uint64_t bytesReceived_ = 0;
    std::vector<std::uint16_t> attachedProductIDs_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace tov::gadget
