#pragma once

#include "link/Clock.h"
#include "link/Status.h"
#include "link/RomMode.h"
#include "link/DeviceId.h"
#include "link/UsbPlatform.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tov {

// The USB link to one printer: finds it by vendor and product ID, opens it and its
// bidirectional printer interface, records the interface's first bulk pipes and moves bytes
// over them; it also reads the printer's device ID. Every operation blocks its caller. Used by
// one thread at a time; any thread may make transfers (the completion comes on the caller's
// own event loop).
class TOVSendReadUSB {
public:
    // Bits of tovStatus.
    static constexpr std::int32_t kStatusDeviceOpen = 1;
    static constexpr std::int32_t kStatusInterfaceOpen = 2;

    TOVSendReadUSB(UsbPlatform& platform, const Clock& clock);
    TOVSendReadUSB(const TOVSendReadUSB&) = delete;
    TOVSendReadUSB& operator=(const TOVSendReadUSB&) = delete;
    // Closes the port when something is still held, so that no path can leak a device.
    ~TOVSendReadUSB();

    [[nodiscard]] Status findUSBDeviceWithProductID(std::int32_t productID);
    [[nodiscard]] Status openUSBPortWithProductID(std::int32_t productID);
    [[nodiscard]] Status closeUSBPort();

    // One bulk transfer each; the length is passed by value or read through the pointer.
    [[nodiscard]] Status sendZUPCommandWithBuffer(const void* buffer, long length);
    [[nodiscard]] Status sendRomDataBytes(const void* bytes, const long* length);
    [[nodiscard]] Status receiveStatusData(void* data, const long* length);

    void writeCompletionWithResult(UsbReturn result, std::uintptr_t extra);
    void readCompletionWithResult(UsbReturn result, std::uintptr_t extra);

    // Steps of an open.
    [[nodiscard]] Status dealWithFound(bool* found);
    [[nodiscard]] Status dealWithInterface(UsbRef interfaceEntry);
    [[nodiscard]] Status dealWithPipes(std::uint8_t count);

    // --- Device identification (the link must be open).
    // The device ID text; none when it cannot be read or is not UTF-8.
    [[nodiscard]] std::optional<std::string> deviceID();
    [[nodiscard]] static std::optional<std::string>
    printerInformationWithDeviceID(const std::optional<std::string>& deviceID,
                                   const std::optional<std::string>& keyString);
    // Reads the device ID into the model; 0x900C when it is unreadable or lacks MDL, VER, STA
    // or DES (the model is then left as it was).
    [[nodiscard]] Status getPrinterInformationWithDeviceModel(DeviceId& deviceModel);
    // 0 and the STA value through sta, or -1 (sta untouched) without a model or STA text.
    [[nodiscard]] static std::int32_t getSTA(unsigned long* sta, const DeviceId* deviceModel);
    [[nodiscard]] static RomMode checkRomModeWithDeviceModel(const DeviceId* deviceModel);

    // --- Fields.
    [[nodiscard]] std::int32_t tovUSBVender() const { return tovUSBVender_; }
    void setTovUSBVender(std::int32_t value) { tovUSBVender_ = value; }
    [[nodiscard]] UsbRef tovMasterPort() const { return tovMasterPort_; }
    void setTovMasterPort(UsbRef value) { tovMasterPort_ = value; }
    [[nodiscard]] UsbRef tovExisting() const { return tovExisting_; }
    void setTovExisting(UsbRef value) { tovExisting_ = value; }
    [[nodiscard]] UsbRef tovUSBDeviceRef() const { return tovUSBDeviceRef_; }
    void setTovUSBDeviceRef(UsbRef value) { tovUSBDeviceRef_ = value; }
    [[nodiscard]] std::int32_t tovStatus() const { return tovStatus_; }
    void setTovStatus(std::int32_t value) { tovStatus_ = value; }
    [[nodiscard]] UsbRef tovIterator() const { return tovIterator_; }
    void setTovIterator(UsbRef value) { tovIterator_ = value; }
    [[nodiscard]] std::uint8_t tovInPipeRef() const { return tovInPipeRef_; }
    void setTovInPipeRef(std::uint8_t value) { tovInPipeRef_ = value; }
    [[nodiscard]] std::uint8_t tovOutPipeRef() const { return tovOutPipeRef_; }
    void setTovOutPipeRef(std::uint8_t value) { tovOutPipeRef_ = value; }
    [[nodiscard]] bool tovIsOpenUSBPort() const { return tovIsOpenUSBPort_; }
    void setTovIsOpenUSBPort(bool value) { tovIsOpenUSBPort_ = value; }
    [[nodiscard]] std::uint32_t tovReadSize() const { return tovReadSize_; }
    [[nodiscard]] std::uint32_t tovWriteSize() const { return tovWriteSize_; }

private:
    enum class Transfer : std::uint8_t { Write, Read };

    // Runs one transfer on the caller's event loop; start begins it with the size to move.
    template <class Start> [[nodiscard]] Status tov_transfer(Transfer transfer, long length, Start start);
    [[nodiscard]] bool tov_seizeDevice();
    void tov_releaseDevice();
    [[nodiscard]] Status tov_closeInterface(Status status);

    UsbPlatform& platform_;
    const Clock& clock_;

    UsbRef tovIntf_ = 0;
    UsbRef tovDev_ = 0;
    std::int32_t tovUSBVender_;
    UsbRef tovMasterPort_ = 0;
    UsbRef tovExisting_ = 0;
    UsbRef tovUSBDeviceRef_ = 0;
    std::int32_t tovStatus_ = 0;
    UsbRef tovIterator_ = 0;
    std::uint8_t tovInPipeRef_ = 0;
    std::uint8_t tovOutPipeRef_ = 0;
    bool tovIsOpenUSBPort_ = false;
    bool tovWriteIODone_ = false;
    UsbReturn tovWCReturn_ = kUsbSuccess;
    UsbRef tovRunLoopSource_ = 0;
    std::uint32_t tovWriteSize_ = 0;
    std::uint32_t tovReadSize_ = 0;
};

// Completion functions of the platform's signature: the context is the link.
void tovWriteCompletionCallback(void* context, UsbReturn result, std::uintptr_t extra);
void tovReadCompletionCallback(void* context, UsbReturn result, std::uintptr_t extra);

} // namespace tov
