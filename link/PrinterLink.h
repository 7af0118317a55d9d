#pragma once

#include "BuildConfig.h"
#include "link/Clock.h"
#include "link/DeviceId.h"
#include "link/Status.h"
#include "link/UsbBackend.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tov {

// The USB link to one of our printers: finds it by vendor and product ID, opens it and its
// bidirectional printer interface, and moves bytes over the interface's first bulk pipes; it
// also reads the printer's device ID. Every operation blocks its caller: an open for up to five
// 1 s waits on the clock while another program holds the printer, a transfer for up to its
// time-out. Used by one thread at a time; it may move between threads through hand-offs and
// takes no lock.
class PrinterLink {
public:
    PrinterLink(UsbBackend& usb, const Clock& clock, std::uint16_t vendorId = kUsbVendorID);
    ~PrinterLink(); // closes
    PrinterLink(const PrinterLink&) = delete;
    PrinterLink& operator=(const PrinterLink&) = delete;

    // Success when exactly one of our printers with the product ID is attached; SeveralPrinters
    // or PrinterNotFound otherwise. Holds nothing afterwards and leaves an open link alone.
    [[nodiscard]] Status findPrinter(std::uint32_t productId);
    // Opens the first matching printer that opens: takes its printer interfaces from the kernel
    // driver (which gets them back at close) and waits while another program holds them; then
    // the first of its interfaces 0 and 1 whose pipes can be read. RegistryFailed when the
    // devices can't be listed, DeviceIdUnreadable when the printer's configuration can't be read,
    // PrinterNotFound when no printer opened or its interfaces all failed. A failed open holds
    // nothing; an open link is closed first.
    [[nodiscard]] Status open(std::uint32_t productId);
    void close(); // harmless when closed
    [[nodiscard]] bool isOpen() const { return device_ != nullptr; }

    // One bulk transfer out; TransferFailed when it fails, times out (60 s) or moves fewer bytes.
    [[nodiscard]] Status send(std::span<const std::uint8_t> bytes);
    // One bulk transfer in; TransferFailed when it fails or times out (60 s).
    [[nodiscard]] Status receive(std::span<std::uint8_t> buffer, std::size_t& received);

    // The printer's device ID (GET_DEVICE_ID); none when it can't be read or is not UTF-8.
    [[nodiscard]] std::optional<std::string> readDeviceIdText();
    // Refills the record from the printer's device ID; DeviceIdUnreadable (record unchanged)
    // when it can't be read or lacks MDL, VER, STA or DES.
    [[nodiscard]] Status readDeviceId(DeviceId& device);
    // The printer's USB serial number (its iSerialNumber string, in the first language it
    // offers), read with standard GET_DESCRIPTOR requests; none when it has none or it can't be
    // read.
    [[nodiscard]] std::optional<std::string> readSerialNumber();

    // References (1-based, within the open interface's current setting) of the lowest bulk pipe
    // of each direction found by the first open that found one, kept for the life of the link;
    // 0 = none.
    [[nodiscard]] std::uint8_t inPipe() const { return inPipe_; }
    [[nodiscard]] std::uint8_t outPipe() const { return outPipe_; }

private:
    enum class Take : std::uint8_t { Taken, Held, Failed };

    [[nodiscard]] bool matches(const UsbDevice& device, std::uint32_t productId) const;
    [[nodiscard]] bool seize(UsbDeviceHandle& device, const std::vector<std::uint8_t>& interfaces);
    [[nodiscard]] static Take take(UsbDeviceHandle& device, const std::vector<std::uint8_t>& interfaces,
                                   bool fromKernelDriver);
    [[nodiscard]] bool openInterface(UsbDeviceHandle& device, const UsbConfiguration& configuration,
                                     std::uint8_t interfaceNumber);
    [[nodiscard]] bool findPipes(const UsbInterfaceSetting& setting, std::size_t count);
    // The bulk endpoint of the given direction behind a pipe reference, or null.
    [[nodiscard]] const UsbEndpoint* bulkEndpoint(std::uint8_t pipe, bool in) const;
    // A standard descriptor of the open device, as many bytes as it sent; none when it failed.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>>
    readDescriptor(std::uint8_t type, std::uint8_t index, std::uint16_t language);

    UsbBackend& usb_;
    const Clock& clock_;
    std::uint16_t vendorId_;

    // While open: the device, its open printer interface and that interface's current setting.
    std::unique_ptr<UsbDeviceHandle> device_;
    // vendor:product, bus and address of the device as the log names it.
    std::string deviceName_;
    std::uint8_t interfaceNumber_ = 0;
    std::uint8_t alternateSetting_ = 0;
    std::vector<UsbEndpoint> endpoints_;

    std::uint8_t inPipe_ = 0;
    std::uint8_t outPipe_ = 0;
};

} // namespace tov
