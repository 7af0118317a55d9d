/*
 * Opens a USB printer straight through libusb and writes to it, either one bulk transfer at a time
 * or with several asynchronous transfers in flight. open() finds a printer-class interface with a
 * bulk-out endpoint, detaches any kernel driver and claims it, and the flags it sets tell the
 * destructor what to undo. deviceIdReply() sends the printer-class GET_DEVICE_ID request on that
 * interface, and write() loops synchronous bulk transfers. writeQueued() keeps up to depth
 * transfers submitted, and pieceWritten recycles each one through a TransferQueue that the event
 * loop fills while writeQueued refills it.
 */
#include "PrinterHandle.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace tov::vm {

namespace {

// Ten seconds for every control and bulk transfer; a printer that accepts nothing in that time
// yields LIBUSB_ERROR_TIMEOUT.
constexpr int kTimeoutMs = 10000;

// Builds the reason text for open(): the step name, a colon and the libusb error name of the
// status, as in "claim interface: " followed by that name.
std::string failure(const char* what, int status) {
    return std::string(what) + ": " + libusb_error_name(status);
}

// Lets a unique_ptr free a transfer from libusb_alloc_transfer; writeQueued lets that happen only
// once no transfer is still in flight.
struct TransferDeleter {
    void operator()(libusb_transfer* transfer) const { libusb_free_transfer(transfer); }
};
using TransferPtr = std::unique_ptr<libusb_transfer, TransferDeleter>;

// The transfers of a queued write that are free for the next piece, and the first failure.
struct TransferQueue {
    // Raw pointers to the transfers not submitted; ownership stays with writeQueued's TransferPtr
    // vector.
    std::vector<libusb_transfer*> free;
    // Stays LIBUSB_SUCCESS until the first failing submit, completion or event pass; later
    // failures do not overwrite it.
    int failure = LIBUSB_SUCCESS;
};

// Turns a finished transfer's status into a libusb error code. A transfer that completed but moved
// fewer bytes than asked, say 4000 of 4096, counts as LIBUSB_ERROR_IO, so writeQueued never
// resends a remainder; cancelled and other statuses also become LIBUSB_ERROR_IO.
int statusOf(const libusb_transfer& transfer) {
    switch (transfer.status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return transfer.actual_length == transfer.length ? LIBUSB_SUCCESS : LIBUSB_ERROR_IO;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return LIBUSB_ERROR_TIMEOUT;
    case LIBUSB_TRANSFER_STALL:
        return LIBUSB_ERROR_PIPE;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return LIBUSB_ERROR_NO_DEVICE;
    default:
        return LIBUSB_ERROR_IO;
    }
}

// Completion callback, run inside libusb_handle_events on writeQueued's thread. It records only
// the first failure and always returns the transfer to the free list, a cancelled one included,
// which is what lets writeQueued's final wait end.
void LIBUSB_CALL pieceWritten(libusb_transfer* transfer) {
    auto& queue = *static_cast<TransferQueue*>(transfer->user_data);
    if (queue.failure == LIBUSB_SUCCESS) {
        queue.failure = statusOf(*transfer);
    }
    queue.free.push_back(transfer);
}

} // namespace

PrinterHandle::PrinterHandle(LibusbContextPtr context, LibusbHandlePtr handle)
    : context_(std::move(context)), handle_(std::move(handle)) {
}

// The moved-from object's flags are cleared and its handle taken, so its destructor releases and
// reattaches nothing; only the new object undoes the claim.
PrinterHandle::PrinterHandle(PrinterHandle&& other) noexcept
    : context_(std::move(other.context_)), handle_(std::move(other.handle_)), interface_(other.interface_),
      alternateSetting_(other.alternateSetting_), configuration_(other.configuration_),
      bulkOut_(other.bulkOut_), detached_(std::exchange(other.detached_, false)),
      claimed_(std::exchange(other.claimed_, false)) {
}

PrinterHandle::~PrinterHandle() {
    // A moved-from handle is null and owns no claim.
    if (!handle_) {
        return;
    }
    // The interface is released before the driver is reattached, since libusb refuses to attach a
    // kernel driver to an interface that is still claimed.
    if (claimed_) {
        (void)libusb_release_interface(handle_.get(), interface_);
    }
    if (detached_) {
        (void)libusb_attach_kernel_driver(handle_.get(), interface_);
    }
}

// why must point to a string; it is written on every failure path. Once printer exists, an early
// return destroys it, so a detached driver is reattached and a claimed interface released with no
// further code here.
std::optional<PrinterHandle> PrinterHandle::open(std::uint16_t vendorID, std::uint16_t productID,
                                                 std::string* why) {
    LibusbContextPtr context;
    if (const int made = makeLibusbContext(context); made != LIBUSB_SUCCESS) {
        *why = failure("libusb_init", made);
        return std::nullopt;
    }
    libusb_device_handle* raw = libusb_open_device_with_vid_pid(context.get(), vendorID, productID);
    if (raw == nullptr) {
        *why = "no device with these IDs could be opened";
        return std::nullopt;
    }
    PrinterHandle printer(context, LibusbHandlePtr(raw));

    libusb_config_descriptor* rawConfig = nullptr;
    if (const int read = libusb_get_active_config_descriptor(libusb_get_device(raw), &rawConfig);
        read != LIBUSB_SUCCESS) {
        *why = failure("configuration descriptor", read);
        return std::nullopt;
    }
    const LibusbConfigPtr config(rawConfig);
    // Kept for deviceIdReply, whose wValue is this configuration value minus one.
    printer.configuration_ = config->bConfigurationValue;
    bool found = false;
    // Takes the first alternate setting, across all interfaces, that is printer class 7, subclass
    // 1, protocol 2 and has an OUT bulk endpoint; the !found conditions stop both loops there.
    for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
        const libusb_interface& interface = config->interface[i];
        for (int a = 0; a < interface.num_altsetting && !found; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            if (setting.bInterfaceClass != 7 || setting.bInterfaceSubClass != 1 ||
                setting.bInterfaceProtocol != 2) {
                continue;
            }
            const auto endpoints = std::span(setting.endpoint, setting.bNumEndpoints);
            const auto out = std::find_if(endpoints.begin(), endpoints.end(), [](const auto& endpoint) {
                // The low two bits of bmAttributes give the transfer type, and a clear direction
                // bit means host to device.
                return (endpoint.bmAttributes & 3U) == LIBUSB_TRANSFER_TYPE_BULK &&
                       (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) == 0;
            });
            if (out != endpoints.end()) {
                printer.interface_ = setting.bInterfaceNumber;
                printer.alternateSetting_ = setting.bAlternateSetting;
                printer.bulkOut_ = out->bEndpointAddress;
                found = true;
            }
        }
    }
    if (!found) {
        *why = "no bidirectional printer interface with a bulk-out endpoint";
        return std::nullopt;
    }

    // Any result other than 1, an error from the query included, skips the detach and goes
    // straight to claiming.
    const int active = libusb_kernel_driver_active(raw, printer.interface_);
    if (active == 1) {
        if (const int detached = libusb_detach_kernel_driver(raw, printer.interface_);
            detached != LIBUSB_SUCCESS) {
            *why = failure("detach kernel driver", detached);
            return std::nullopt;
        }
        // Set only after a successful detach, so the destructor reattaches only a driver this
        // object removed.
        printer.detached_ = true;
    }
    if (const int claimed = libusb_claim_interface(raw, printer.interface_); claimed != LIBUSB_SUCCESS) {
        *why = failure("claim interface", claimed);
        return std::nullopt;
    }
    printer.claimed_ = true;
    // Alternate setting 0 is the one in effect by default, so only another setting is selected
    // explicitly.
    if (printer.alternateSetting_ != 0) {
        if (const int selected =
                libusb_set_interface_alt_setting(raw, printer.interface_, printer.alternateSetting_);
            selected != LIBUSB_SUCCESS) {
            *why = failure("alternate setting", selected);
            return std::nullopt;
        }
    }
    // Moves into the optional; the move constructor clears the local's flags, so leaving scope
    // undoes nothing.
    return printer;
}

// Printer-class GET_DEVICE_ID: request type 0xA1 (class request, interface recipient, device to
// host), request 0. For configuration 1, interface 0 and alternate setting 1, wValue is 0 and
// wIndex is 0x0001, with the interface in the high byte and the setting in the low byte.
std::optional<std::vector<std::uint8_t>> PrinterHandle::deviceIdReply(std::uint16_t wLength) const {
    std::vector<std::uint8_t> reply(wLength);
    const auto wValue = static_cast<std::uint16_t>(configuration_ - 1);
    const auto wIndex = static_cast<std::uint16_t>((interface_ << 8U) | alternateSetting_);
    const int moved =
        libusb_control_transfer(handle_.get(), 0xA1, 0, wValue, wIndex, reply.data(), wLength, kTimeoutMs);
    if (moved < 0) {
        return std::nullopt;
    }
    // Shrinks the buffer to the bytes actually received, so a reply shorter than wLength reaches
    // the caller as such.
    reply.resize(static_cast<std::size_t>(moved));
    return reply;
}

// Sends one synchronous bulk transfer per piece and advances by the bytes actually moved, so a
// short transfer is followed by the rest of that piece. With 10000 bytes and chunk 4096, the
// pieces are 4096, 4096 and 1808 when each goes through whole.
int PrinterHandle::write(std::span<const std::uint8_t> bytes, std::size_t chunk) const {
    while (!bytes.empty()) {
        const std::span<const std::uint8_t> piece = bytes.first(std::min(chunk, bytes.size()));
        int moved = 0;
        // libusb takes a non-const buffer for both directions; an OUT transfer only reads it.
        const int sent =
            libusb_bulk_transfer(handle_.get(), bulkOut_, const_cast<std::uint8_t*>(piece.data()),
                                 static_cast<int>(piece.size()), &moved, kTimeoutMs);
        if (sent != LIBUSB_SUCCESS) {
            return sent;
        }
        // A transfer that reports success but moves nothing would keep the loop on the same bytes
        // forever, so it ends the write as an I/O error; a chunk of 0 ends here too.
        if (moved <= 0) {
            return LIBUSB_ERROR_IO;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(moved));
    }
    return LIBUSB_SUCCESS;
}

// depth transfers are allocated up front and all start on the free list. A depth of 0 leaves none
// to fill, so callers pass at least 1. Submitted transfers point at the caller's bytes and at
// queue, which is why every transfer is back on the free list before this returns.
int PrinterHandle::writeQueued(std::span<const std::uint8_t> bytes, std::size_t chunk, std::size_t depth) const {
    std::vector<TransferPtr> transfers;
    TransferQueue queue;
    for (std::size_t i = 0; i < depth; ++i) {
        transfers.emplace_back(libusb_alloc_transfer(0));
        if (!transfers.back()) {
            return LIBUSB_ERROR_NO_MEM;
        }
        queue.free.push_back(transfers.back().get());
    }
    // Runs until the first failure, or until every byte has been submitted and every transfer has
    // come back. Example: 10000 bytes with chunk 4096 and depth 2 submit 4096 and 4096, then 1808
    // once one of those completes.
    while (queue.failure == LIBUSB_SUCCESS && (!bytes.empty() || queue.free.size() < depth)) {
        while (queue.failure == LIBUSB_SUCCESS && !bytes.empty() && !queue.free.empty()) {
            const std::span<const std::uint8_t> piece = bytes.first(std::min(chunk, bytes.size()));
            libusb_transfer* transfer = queue.free.back();
            libusb_fill_bulk_transfer(transfer, handle_.get(), bulkOut_, const_cast<std::uint8_t*>(piece.data()),
                                      static_cast<int>(piece.size()), pieceWritten, &queue, kTimeoutMs);
            // On a failed submit the transfer stays on the free list, since it was never handed to
            // libusb.
            if (const int submitted = libusb_submit_transfer(transfer); submitted != LIBUSB_SUCCESS) {
                queue.failure = submitted;
                break;
            }
            queue.free.pop_back();
            // Advances by the full piece: statusOf reports a short completion as a failure, so
            // nothing is resent.
            bytes = bytes.subspan(piece.size());
        }
        // Blocks in libusb's event loop only while something is in flight; completions arrive
        // through pieceWritten, which puts transfers back on the free list.
        if (queue.free.size() < depth) {
            if (const int handled = libusb_handle_events(context_.get()); handled != LIBUSB_SUCCESS) {
                queue.failure = handled;
            }
        }
    }
    // Transfers still queued after a failure are cancelled and waited for before they are freed.
    for (const TransferPtr& transfer : transfers) {
        // A transfer missing from the free list is still in flight.
        if (std::ranges::find(queue.free, transfer.get()) == queue.free.end()) {
            (void)libusb_cancel_transfer(transfer.get());
        }
    }
    // Cancelled transfers still complete through pieceWritten, so this waits until all depth are
    // free; freeing them earlier would leave libusb holding freed transfers and a pointer to a
    // queue that no longer exists.
    while (queue.free.size() < depth) {
        (void)libusb_handle_events(context_.get());
    }
    return queue.failure;
}

} // namespace tov::vm
