/*
 * Opens a printer with the build's vendor ID and a given product ID through a UsbPlatform of
 * registry references, and moves bytes over bulk pipes with asynchronous transfers run on the
 * current loop. openUSBPortWithProductID walks the matching devices. For each one, dealWithFound
 * opens it (seizing it when another holds it exclusively) and walks its bidirectional printer
 * interfaces; dealWithInterface opens one, and dealWithPipes records the first bulk in and out
 * pipe references. The references held while open are kept in members, with bits in tovStatus_,
 * and closeUSBPort releases them in reverse order. Each transfer adds an event source, starts the
 * pipe operation and runs the loop until a completion callback stops it and records the result and
 * size.
 */
#include "link/TOVSendReadUSB.h"

#include "BuildConfig.h"

#include <limits>

namespace tov {

namespace {

constexpr UsbInterfaceRequest kBidirectionalPrinterInterface{.interfaceClass = 7,
                                                             .interfaceSubClass = 1,
                                                             .interfaceProtocol = 2,
                                                             .alternateSetting = kUsbFindInterfaceDontCare};
constexpr int kSeizeAttempts = 5;
constexpr double kSeizeWaitSeconds = 1.0;
constexpr std::uint8_t kHighestInterfaceNumber = 1;
constexpr std::uint8_t kAlternateSettingWithPipes = 1;
constexpr std::uint8_t kPipesScannedInAlternateSetting = 13;
constexpr std::uint32_t kTransferTimeoutMs = 60000;

// The completion's extra argument carries the byte count; only its low 32 bits are kept, matching
// the 32-bit transfer sizes.
std::uint32_t low32(std::uintptr_t extra) {
    return static_cast<std::uint32_t>(extra & 0xFFFFFFFFU);
}

} // namespace

TOVSendReadUSB::TOVSendReadUSB(UsbPlatform& platform, const Clock& clock)
    : platform_(platform), clock_(clock), tovUSBVender_(kUsbVendorID) {
}

TOVSendReadUSB::~TOVSendReadUSB() {
    (void)closeUSBPort();
}

// Counts the matches and releases each entry, the iterator and the registry before returning,
// leaving the link's members untouched; a registry or match failure reports PrinterNotFound.
Status TOVSendReadUSB::findUSBDeviceWithProductID(std::int32_t productID) {
    UsbRef registry = 0;
    if (platform_.openRegistry(&registry) != kUsbSuccess) {
        return Status::PrinterNotFound;
    }
    // A local iterator, so that a find on a link that holds an open cannot lose its references.
    UsbRef devices = 0;
    if (platform_.matchDevices(registry, tovUSBVender_, productID, &devices) != kUsbSuccess) {
        platform_.closeRegistry(registry);
        return Status::PrinterNotFound;
    }
    std::size_t count = 0;
    for (UsbRef entry = platform_.iteratorNext(devices); entry != 0;
         entry = platform_.iteratorNext(devices)) {
        ++count;
        platform_.releaseObject(entry);
    }
    platform_.releaseObject(devices);
    platform_.closeRegistry(registry);
    if (count == 0) {
        return Status::PrinterNotFound;
    }
    return count == 1 ? Status::Success : Status::SeveralPrinters;
}

Status TOVSendReadUSB::openUSBPortWithProductID(std::int32_t productID) {
    // An open over an earlier one that was not closed would lose its references.
    (void)closeUSBPort();
    bool found = false;
    UsbRef registry = 0;
    if (platform_.openRegistry(&registry) != kUsbSuccess) {
        return Status::RegistryFailed;
    }
    UsbRef devices = 0;
    if (platform_.matchDevices(registry, tovUSBVender_, productID, &devices) != kUsbSuccess) {
        platform_.closeRegistry(registry);
        tovExisting_ = 0;
        tovMasterPort_ = 0;
        return Status::RegistryFailed;
    }
    // Stored in members so that closeUSBPort releases them; the registry and the iterator stay
    // held until close.
    tovExisting_ = devices;
    tovMasterPort_ = registry;

    Status result = Status::PrinterNotFound;
    // Each entry is released right after dealWithFound, whatever its outcome. The walk stops at
    // the first device that opened, and the result is that device's status, even a failure from
    // its interfaces.
    while (!found) {
        const UsbRef entry = platform_.iteratorNext(tovExisting_);
        if (entry == 0) {
            break;
        }
        tovUSBDeviceRef_ = entry;
        result = dealWithFound(&found);
        platform_.releaseObject(entry);
        tovUSBDeviceRef_ = 0;
    }
    if (!found) {
        result = Status::PrinterNotFound;
    }
    tovIsOpenUSBPort_ = true;
    return result;
}

Status TOVSendReadUSB::dealWithFound(bool* found) {
    bool opened = false;
    // When found is null, the flag is written to a local instead.
    bool& deviceOpened = found != nullptr ? *found : opened;
    deviceOpened = false;

    UsbRef device = 0;
    if (platform_.createDeviceInterface(tovUSBDeviceRef_, &device) != kUsbSuccess) {
        return Status::DeviceIdUnreadable;
    }
    tovDev_ = device;
    const UsbReturn open = platform_.openDevice(tovDev_);
    // An exclusive-access reply starts the seize loop, and any other failure ends this device; in
    // both failure cases the device reference is released and PrinterNotFound lets the walk move
    // on.
    if (open == kUsbExclusiveAccess ? !tov_seizeDevice() : open != kUsbSuccess) {
        tov_releaseDevice();
        return Status::PrinterNotFound;
    }
    // Counted as found from here, so the caller stops walking even if none of the interfaces
    // works.
    deviceOpened = true;

    UsbRef interfaces = 0;
    if (platform_.createInterfaceIterator(tovDev_, kBidirectionalPrinterInterface, &interfaces) !=
        kUsbSuccess) {
        // Not recorded in tovStatus, so it is closed here rather than left to closeUSBPort.
        tovIterator_ = 0;
        platform_.closeDevice(tovDev_);
        tov_releaseDevice();
        return Status::DeviceIdUnreadable;
    }
    tovIterator_ = interfaces;
    // From now on closeUSBPort closes the device and releases the interface iterator.
    tovStatus_ = kStatusDeviceOpen;

    // Interfaces are tried in iterator order, and each entry is released after dealWithInterface.
    // The first success ends the open, leaving the device, the iterator and the interface held.
    for (UsbRef entry = platform_.iteratorNext(tovIterator_); entry != 0;
         entry = platform_.iteratorNext(tovIterator_)) {
        const Status result = dealWithInterface(entry);
        platform_.releaseObject(entry);
        if (isSuccess(result)) {
            return Status::Success;
        }
    }
    return Status::PrinterNotFound;
}

// Waits before every try, so the first seize comes 1 s after the exclusive refusal, with at most
// five tries. Any result other than exclusive access ends the loop, and it returns true only for
// success.
bool TOVSendReadUSB::tov_seizeDevice() {
    for (int attempt = 0; attempt < kSeizeAttempts; ++attempt) {
        clock_.sleepFor(kSeizeWaitSeconds);
        const UsbReturn seized = platform_.openDeviceSeize(tovDev_);
        if (seized != kUsbExclusiveAccess) {
            return seized == kUsbSuccess;
        }
    }
    return false;
}

void TOVSendReadUSB::tov_releaseDevice() {
    platform_.releaseObject(tovDev_);
    tovDev_ = 0;
}

// On success tovIntf_ stays open with its pipes recorded; after any failure past the open,
// tov_closeInterface closes and releases it.
Status TOVSendReadUSB::dealWithInterface(UsbRef interfaceEntry) {
    UsbRef interface = 0;
    if (platform_.createInterfaceInterface(interfaceEntry, &interface) != kUsbSuccess) {
        return Status::DeviceIdUnreadable;
    }
    tovIntf_ = interface;
    if (platform_.openInterface(tovIntf_) != kUsbSuccess) {
        platform_.releaseObject(tovIntf_);
        tovIntf_ = 0;
        return Status::DeviceIdUnreadable;
    }
    std::uint8_t number = 0;
    // Only interfaces 0 and 1 are accepted.
    if (platform_.getInterfaceNumber(tovIntf_, &number) != kUsbSuccess || number > kHighestInterfaceNumber) {
        return tov_closeInterface(Status::DeviceIdUnreadable);
    }
    // Marks the interface open so that closeUSBPort closes it.
    tovStatus_ |= kStatusInterfaceOpen;

    std::uint8_t count = 0;
    if (platform_.getNumEndpoints(tovIntf_, &count) != kUsbSuccess) {
        return tov_closeInterface(Status::DeviceIdUnreadable);
    }
    // An interface without endpoints is switched to setting 1, and 13 pipes are then scanned
    // whatever count that setting reports; the second getNumEndpoints only has to succeed.
    if (count == 0) {
        if (platform_.setAlternateInterface(tovIntf_, kAlternateSettingWithPipes) != kUsbSuccess ||
            platform_.getNumEndpoints(tovIntf_, &count) != kUsbSuccess) {
            return tov_closeInterface(Status::DeviceIdUnreadable);
        }
        count = kPipesScannedInAlternateSetting;
    }
    const Status pipes = dealWithPipes(count);
    return isSuccess(pipes) ? pipes : tov_closeInterface(pipes);
}

Status TOVSendReadUSB::tov_closeInterface(Status status) {
    // A refused interface is closed at once instead of being overwritten by the next one.
    platform_.closeInterface(tovIntf_);
    platform_.releaseObject(tovIntf_);
    tovIntf_ = 0;
    tovStatus_ &= ~kStatusInterfaceOpen;
    return status;
}

// Scans references 1 to count, and a failed property read ends the scan with a failure, keeping
// the references already recorded. Each direction keeps its first bulk pipe; a reference set by an
// earlier interface is not replaced.
Status TOVSendReadUSB::dealWithPipes(std::uint8_t count) {
    for (unsigned pipe = 1; pipe <= count; ++pipe) {
        const auto pipeRef = static_cast<std::uint8_t>(pipe);
        UsbPipeProperties properties;
        if (platform_.getPipeProperties(tovIntf_, pipeRef, &properties) != kUsbSuccess) {
            return Status::PipeUnreadable;
        }
        if (properties.transferType != UsbTransferType::Bulk) {
            continue;
        }
        if (tovInPipeRef_ == 0 && properties.direction == UsbDirection::In) {
            tovInPipeRef_ = pipeRef;
        }
        if (tovOutPipeRef_ == 0 && properties.direction == UsbDirection::Out) {
            tovOutPipeRef_ = pipeRef;
        }
    }
    return Status::Success;
}

// Each reference is released only when set, and the device parts only under their status bit, so a
// call on a closed link does nothing; it always reports Success and leaves the pipe references as
// they are.
Status TOVSendReadUSB::closeUSBPort() {
    if ((tovStatus_ & kStatusInterfaceOpen) != 0 && tovIntf_ != 0) {
        platform_.closeInterface(tovIntf_);
        platform_.releaseObject(tovIntf_);
        tovIntf_ = 0;
    }
    if ((tovStatus_ & kStatusDeviceOpen) != 0) {
        if (tovIterator_ != 0) {
            platform_.releaseObject(tovIterator_);
            tovIterator_ = 0;
        }
        if (tovDev_ != 0) {
            platform_.closeDevice(tovDev_);
            platform_.releaseObject(tovDev_);
            tovDev_ = 0;
        }
    }
    if (tovExisting_ != 0) {
        platform_.releaseObject(tovExisting_);
        tovExisting_ = 0;
    }
    if (tovMasterPort_ != 0) {
        platform_.closeRegistry(tovMasterPort_);
        tovMasterPort_ = 0;
    }
    tovStatus_ = 0;
    tovIsOpenUSBPort_ = false;
    return Status::Success;
}

// --- Transfers.

Status TOVSendReadUSB::sendZUPCommandWithBuffer(const void* buffer, long length) {
    // The done flag is cleared so that only this transfer's completion can make it succeed.
    tovWriteIODone_ = false;
    if (buffer == nullptr) {
        return Status::TransferFailed;
    }
    return tov_transfer(Transfer::Write, length, [&](std::uint32_t size) {
        return platform_.writePipeAsync(tovIntf_, tovOutPipeRef_, buffer, size, kTransferTimeoutMs,
                                        kTransferTimeoutMs, tovWriteCompletionCallback, this);
    });
}

Status TOVSendReadUSB::sendRomDataBytes(const void* bytes, const long* length) {
    tovWriteIODone_ = false;
    // tovWriteSize_ is cleared as well, so the whole-write check sees only this completion's
    // count.
    tovWriteSize_ = 0;
    if (bytes == nullptr || length == nullptr) {
        return Status::TransferFailed;
    }
    return tov_transfer(Transfer::Write, *length, [&](std::uint32_t size) {
        return platform_.writePipeAsync(tovIntf_, tovOutPipeRef_, bytes, size, kTransferTimeoutMs,
                                        kTransferTimeoutMs, tovWriteCompletionCallback, this);
    });
}

Status TOVSendReadUSB::receiveStatusData(void* data, const long* length) {
    tovWriteIODone_ = false;
    // The received count ends up in tovReadSize_ and is not compared with length, so a short read
    // is a success.
    tovReadSize_ = 0;
    if (data == nullptr || length == nullptr) {
        return Status::TransferFailed;
    }
    return tov_transfer(Transfer::Read, *length, [&](std::uint32_t size) {
        return platform_.readPipeAsync(tovIntf_, tovInPipeRef_, data, size, kTransferTimeoutMs,
                                       kTransferTimeoutMs, tovReadCompletionCallback, this);
    });
}

template <class Start> Status TOVSendReadUSB::tov_transfer(Transfer transfer, long length, Start start) {
    // A length that does not fit the transfer's 32-bit size would move other bytes than asked.
    if (length < 0 || static_cast<unsigned long>(length) > std::numeric_limits<std::uint32_t>::max()) {
        return Status::TransferFailed;
    }
    const auto size = static_cast<std::uint32_t>(length);
    UsbRef source = 0;
    // If the event source can't be made, the transfer ends before anything starts.
    if (platform_.createInterfaceAsyncEventSource(tovIntf_, &source) != kUsbSuccess) {
        tovRunLoopSource_ = 0;
        return Status::TransferFailed;
    }
    tovRunLoopSource_ = source;
    platform_.addSourceToCurrentLoop(tovRunLoopSource_);
    // The loop runs only when the start succeeded, and returns once a completion callback calls
    // stopCurrentLoop.
    const bool started = start(size) == kUsbSuccess;
    if (started) {
        platform_.runCurrentLoop();
    }
    // After creation the source is removed and released on every path, so none outlives the
    // transfer.
    platform_.removeSourceFromCurrentLoop(tovRunLoopSource_);
    platform_.releaseObject(tovRunLoopSource_);
    tovRunLoopSource_ = 0;
    // A write that the printer took only in part has lost data, whatever its status says.
    const bool whole = transfer == Transfer::Read || tovWriteSize_ >= size;
    // Success needs a started transfer, a completion, a success result and, for writes, at least
    // size bytes reported. Example: 100 bytes asked and a completion reporting 60 give
    // TransferFailed.
    return started && tovWriteIODone_ && tovWCReturn_ == kUsbSuccess && whole ? Status::Success
                                                                              : Status::TransferFailed;
}

// Called from the loop that tov_transfer runs; it records the count, the done flag and the result,
// and stops the loop so that tov_transfer goes on.
void TOVSendReadUSB::writeCompletionWithResult(UsbReturn result, std::uintptr_t extra) {
    tovWriteSize_ = low32(extra);
    tovWriteIODone_ = true;
    platform_.stopCurrentLoop();
    tovWCReturn_ = result;
}

// Read completions set the same done flag and result as writes, so tov_transfer checks both alike;
// only the count goes to a separate member.
void TOVSendReadUSB::readCompletionWithResult(UsbReturn result, std::uintptr_t extra) {
    tovReadSize_ = low32(extra);
    tovWriteIODone_ = true;
    platform_.stopCurrentLoop();
    tovWCReturn_ = result;
}

// The context is the TOVSendReadUSB passed as the async call's last argument; a null context is
// ignored.
void tovWriteCompletionCallback(void* context, UsbReturn result, std::uintptr_t extra) {
    if (context != nullptr) {
        static_cast<TOVSendReadUSB*>(context)->writeCompletionWithResult(result, extra);
    }
}

void tovReadCompletionCallback(void* context, UsbReturn result, std::uintptr_t extra) {
    if (context != nullptr) {
        static_cast<TOVSendReadUSB*>(context)->readCompletionWithResult(result, extra);
    }
}

} // namespace tov
