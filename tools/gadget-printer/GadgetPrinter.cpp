#include "GadgetPrinter.h"

#include <utility>

namespace tov::gadget {

namespace {

constexpr std::uint8_t kGetDeviceId = 0;
// Larger than any host asks for: the host's own wLength cuts the reply on the wire.
constexpr std::uint16_t kDeviceIdRoom = 4096;
constexpr std::size_t kReadSize = 64 * 1024;
// While the host keeps sending, the device ID is asked of the model only every so many pieces:
// answering it costs more than taking a piece, and a status that shows a few pieces late is
// still in time for a host that polls it every few seconds.
constexpr unsigned kPiecesPerDeviceIdRefresh = 16;

} // namespace

GadgetPrinter::GadgetPrinter(VirtualPrinter& printer, GadgetPort& port, MessageSplitter splitter)
    : printer_(printer), port_(port), splitter_(std::move(splitter)), buffer_(kReadSize) {
    const PrinterDescription description = printer_.description();
    for (const InterfaceDescription& interface : description.configuration.interfaces) {
        if (!interface.isPrinterClass()) {
            continue;
        }
        interfaceNumber_ = interface.number;
        for (const AlternateSettingDescription& setting : interface.alternateSettings) {
            for (const EndpointDescription& endpoint : setting.endpoints) {
                if (endpoint.type == EndpointType::Bulk && !endpoint.isIn()) {
                    bulkOutAddress_ = endpoint.address;
                    return;
                }
            }
        }
    }
}

GadgetPrinter::~GadgetPrinter() {
    if (client_ != 0) {
        printer_.disconnect(client_);
    }
}

bool GadgetPrinter::start() {
    return sync(true);
}

bool GadgetPrinter::step(int timeoutMs) {
    const std::size_t received = port_.read(buffer_, timeoutMs);
    if (received > 0 && attached_) {
        bytesReceived_ += received;
        connect();
        for (const std::span<const std::uint8_t> transfer :
             splitter_.split(std::span(buffer_).first(received))) {
            // The device has taken the bytes already; a refusal by the model changes nothing on the wire.
            (void)printer_.bulkOut(client_, bulkOutAddress_, transfer);
        }
    }
    const bool refreshDeviceId = received == 0 || ++piecesSinceDeviceId_ >= kPiecesPerDeviceIdRefresh;
    return sync(refreshDeviceId);
}

void GadgetPrinter::connect() {
    if (client_ != 0) {
        return;
    }
    if (printer_.connect(client_) != SimStatus::Ok) {
        client_ = 0;
        return;
    }
    // The device's own kernel driver is the real one; the model's must not refuse our claim.
    for (const InterfaceDescription& interface : printer_.description().configuration.interfaces) {
        if (printer_.kernelDriverBound(interface.number)) {
            (void)printer_.detachKernelDriver(interface.number);
        }
    }
}

std::string GadgetPrinter::modelDeviceIdText() {
    connect();
    std::vector<std::uint8_t> reply(kDeviceIdRoom);
    const SetupPacket setup{.bmRequestType = 0xA1,
                            .bRequest = kGetDeviceId,
                            .wValue = 0,
                            .wIndex = static_cast<std::uint16_t>(interfaceNumber_ << 8U),
                            .wLength = kDeviceIdRoom};
    const SimTransferResult result = printer_.controlTransfer(client_, setup, reply);
    if (result.status != SimStatus::Ok || result.length <= 2) {
        return {};
    }
    // The reply is the 2-byte length and the text; the device puts the length in itself.
    return {reply.begin() + 2, reply.begin() + result.length};
}

bool GadgetPrinter::sync(bool refreshDeviceId) {
    // A new appearance is a new enumeration, even when the model left and came back between
    // two steps: the host must see the unplug.
    const bool present = printer_.isPresent();
    if (attached_ && (!present || printer_.appearance() != appearance_)) {
        port_.detach();
        attached_ = false;
        client_ = 0; // the model dropped its clients when it left
    }
    if (!present) {
        return true;
    }
    // Coming on the bus, the device must show the model's text of the moment.
    if (refreshDeviceId || !attached_) {
        piecesSinceDeviceId_ = 0;
        const std::string text = modelDeviceIdText();
        if (text != deviceIdText_) {
            if (!port_.setDeviceIdText(text)) {
                return false;
            }
            deviceIdText_ = text;
        }
    }
    if (!attached_) {
        const std::uint16_t productID = printer_.productID();
        if (!port_.attach(productID)) {
            return false;
        }
        attached_ = true;
        appearance_ = printer_.appearance();
        attachedProductIDs_.push_back(productID);
    }
    return true;
}

} // namespace tov::gadget
