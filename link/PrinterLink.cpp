#include "link/PrinterLink.h"

#include "link/TOVSendReadUSB.h"

namespace tov {

PrinterLink::PrinterLink(UsbBackend& usb, const Clock& clock, std::uint16_t vendorId)
    : link_(std::make_unique<TOVSendReadUSB>(usb, clock)) {
    link_->setTovUSBVender(vendorId);
}

PrinterLink::~PrinterLink() = default;

Status PrinterLink::findPrinter(std::uint32_t productId) {
    return link_->findUSBDeviceWithProductID(static_cast<std::int32_t>(productId));
}

Status PrinterLink::open(std::uint32_t productId) {
    const Status opened = link_->openUSBPortWithProductID(static_cast<std::int32_t>(productId));
    if (!isSuccess(opened)) {
        (void)link_->closeUSBPort();
    }
    return opened;
}

void PrinterLink::close() {
    (void)link_->closeUSBPort();
}

bool PrinterLink::isOpen() const {
    return link_->tovIsOpenUSBPort();
}

Status PrinterLink::send(std::span<const std::uint8_t> bytes) {
    const long length = static_cast<long>(bytes.size());
    return link_->sendRomDataBytes(bytes.data(), &length);
}

Status PrinterLink::receive(std::span<std::uint8_t> buffer, std::size_t& received) {
    const long length = static_cast<long>(buffer.size());
    const Status status = link_->receiveStatusData(buffer.data(), &length);
    received = link_->tovReadSize();
    return status;
}

std::optional<std::string> PrinterLink::readDeviceIdText() {
    return link_->deviceID();
}

Status PrinterLink::readDeviceId(DeviceId& device) {
    return link_->getPrinterInformationWithDeviceModel(device);
}

std::uint8_t PrinterLink::inPipe() const {
    return link_->tovInPipeRef();
}

std::uint8_t PrinterLink::outPipe() const {
    return link_->tovOutPipeRef();
}

RomMode romModeOf(const DeviceId& device) {
    return TOVSendReadUSB::checkRomModeWithDeviceModel(&device);
}

} // namespace tov
