/*
 * Sets up a printer gadget as configfs folders and attribute files, binds it to a device
 * controller and reads the host's bytes from the function's character device. create must come
 * first; attach sets the product ID, binds and opens the device; detach closes and unbinds. The
 * destructor detaches before removing the tree. Every attribute goes through write, which keeps
 * the last failure in error_.
 */
#include "ConfigfsPrinterGadget.h"

#include "text/Hex.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tov::gadget {

namespace {

// This kernel's printer function counts its 2-byte length field in the text's length and so
// sends the text two bytes short; two spare characters keep the last field whole.
constexpr const char* kDeviceIdPadding = "  ";
constexpr int kDeviceWaitMs = 5000;
constexpr int kDeviceWaitStepMs = 20;

std::string hex16(std::uint16_t value) {
    // Always four lower-case digits after 0x: 0xab gives "0x00ab".
    return "0x" + hexDigits(value, 4);
}

void pause(int milliseconds) {
    (void)::poll(nullptr, 0, milliseconds);
}

} // namespace

ConfigfsPrinterGadget::ConfigfsPrinterGadget(Settings settings)
    : settings_(std::move(settings)), gadget_(settings_.configfs / settings_.name),
      function_(gadget_ / "functions" / "printer.usb0"), configuration_(gadget_ / "configs" / "c.1") {
}

ConfigfsPrinterGadget::~ConfigfsPrinterGadget() {
    detach();
    remove();
}

bool ConfigfsPrinterGadget::write(const std::filesystem::path& attribute, const std::string& value) {
    const int fd = ::open(attribute.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        error_ = attribute.string() + ": " + std::strerror(errno);
        return false;
    }
    const ssize_t written = ::write(fd, value.data(), value.size());
    const int writeError = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(value.size())) {
        // A short write without an error is reported as EIO.
        error_ = attribute.string() + ": " + std::strerror(written < 0 ? writeError : EIO);
        return false;
    }
    return true;
}

bool ConfigfsPrinterGadget::create() {
    std::error_code failed;
    // Refuses an existing tree before created_ is set, so remove leaves another gadget's folders
    // alone.
    if (std::filesystem::exists(gadget_)) {
        error_ = gadget_.string() + " exists already (another gadget printer running?)";
        return false;
    }
    for (const auto& folder : {gadget_, gadget_ / "strings" / "0x409", function_, configuration_,
                               configuration_ / "strings" / "0x409"}) {
        std::filesystem::create_directories(folder, failed);
        if (failed) {
            error_ = folder.string() + ": " + failed.message();
            remove();
            return false;
        }
        // Set once the first folder exists, so a failure further on still removes the partial
        // tree.
        created_ = true;
    }
    const bool written = write(gadget_ / "idVendor", hex16(settings_.vendorID)) &&
                         write(gadget_ / "bcdUSB", "0x0200") &&
                         write(gadget_ / "strings" / "0x409" / "product", settings_.product) &&
                         write(configuration_ / "strings" / "0x409" / "configuration", "printer") &&
                         write(function_ / "q_len", std::to_string(settings_.queueLength));
    if (!written) {
        remove();
        return false;
    }
    // The link adds the printer function to the configuration.
    std::filesystem::create_directory_symlink(function_, configuration_ / "printer.usb0", failed);
    if (failed) {
        error_ = "linking the printer function: " + failed.message();
        remove();
        return false;
    }
    return true;
}

void ConfigfsPrinterGadget::remove() {
    if (!created_) {
        return;
    }
    // configfs takes rmdir only, children first; failures leave what cannot go.
    std::error_code ignored;
    // The link goes first, then the folders deepest to shallowest, the reverse of the order create
    // makes them.
    std::filesystem::remove(configuration_ / "printer.usb0", ignored);
    for (const auto& folder : {configuration_ / "strings" / "0x409", configuration_, function_,
                               gadget_ / "strings" / "0x409", gadget_}) {
        ::rmdir(folder.c_str());
    }
    created_ = false;
}

bool ConfigfsPrinterGadget::setDeviceIdText(const std::string& text) {
    // Empty text is written as is, without the padding.
    return write(function_ / "pnp_string", text.empty() ? text : text + kDeviceIdPadding);
}

bool ConfigfsPrinterGadget::attach(std::uint16_t productID) {
    if (bound_) {
        // Already bound: the product ID is not rewritten until a detach.
        return true;
    }
    // idProduct is written before the controller name, which binds the gadget.
    if (!write(gadget_ / "idProduct", hex16(productID)) || !write(gadget_ / "UDC", settings_.controller)) {
        return false;
    }
    // Set before the device opens, so a failed open still leaves detach able to unbind.
    bound_ = true;
    return openDevice();
}

void ConfigfsPrinterGadget::detach() {
    closeDevice();
    if (bound_) {
        (void)write(gadget_ / "UDC", "\n");
        bound_ = false;
    }
}

bool ConfigfsPrinterGadget::openDevice() {
    // The function's character device comes with the binding; give it a moment to appear.
    for (int waited = 0; waited <= kDeviceWaitMs; waited += kDeviceWaitStepMs) {
        fd_ = ::open(settings_.device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) {
            return true;
        }
        pause(kDeviceWaitStepMs);
    }
    error_ = settings_.device.string() + ": " + std::strerror(errno);
    return false;
}

void ConfigfsPrinterGadget::closeDevice() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::size_t ConfigfsPrinterGadget::read(std::span<std::uint8_t> buffer, int timeoutMs) {
    if (fd_ < 0) {
        // Off the bus there is no device, so the call only waits, as GadgetPort's read says.
        pause(timeoutMs);
        return 0;
    }
    pollfd wanted{.fd = fd_, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&wanted, 1, timeoutMs);
    if (ready <= 0) {
        return 0; // time-out, or a signal that the caller looks at
    }
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got >= 0) {
        return static_cast<std::size_t>(got);
    }
    // EAGAIN is possible because the device was opened non-blocking; EINTR is an interrupted read.
    if (errno == EAGAIN || errno == EINTR) {
        return 0;
    }
    // The host unconfigured or reset the device for a moment: no bytes, and no busy loop.
    pause(timeoutMs);
    return 0;
}

} // namespace tov::gadget
