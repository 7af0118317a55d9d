// vm-usbtool: the host side of the guest's checks and yardsticks, straight on libusb.
//   vm-usbtool id VID PID [WLENGTH]   GET_DEVICE_ID: the reply's length field and text
//   vm-usbtool send VID PID FILE [DEPTH]  the file in bulk writes of 4096 bytes, with the rate;
//                                     DEPTH writes queued at once (1: one at a time)
//   vm-usbtool hold VID PID           claims the printer interface until SIGTERM or SIGINT
//   vm-usbtool link PID FILE          the same file through the printer link (vendor: ours)
// The printer's kernel driver is detached for the time of the command and attached again.

#include "LinkSend.h"
#include "PrinterHandle.h"
#include "link/Clock.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using tov::vm::PrinterHandle;

std::optional<std::uint16_t> parseId(const char* text) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

int usage() {
    std::cerr
        << "usage: vm-usbtool id VID PID [WLENGTH] | send VID PID FILE [DEPTH] | hold VID PID | link PID FILE\n";
    return 2;
}

int deviceId(const PrinterHandle& printer, std::uint16_t wLength) {
    const auto reply = printer.deviceIdReply(wLength);
    if (!reply) {
        std::cout << "device-id: request failed\n";
        return 1;
    }
    std::cout << "reply-length: " << reply->size() << '\n';
    if (reply->size() >= 2) {
        std::cout << "length-field: " << (((*reply)[0] << 8U) | (*reply)[1]) << '\n';
    }
    std::string text;
    for (std::size_t i = 2; i < reply->size() && (*reply)[i] != 0; ++i) {
        text.push_back(static_cast<char>((*reply)[i]));
    }
    std::cout << "device-id: " << text << '\n';
    return 0;
}

std::optional<std::vector<std::uint8_t>> readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "vm-usbtool: cannot read " << path << '\n';
        return std::nullopt;
    }
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int send(const PrinterHandle& printer, const char* path, std::size_t depth) {
    const auto file = readFile(path);
    if (!file) {
        return 1;
    }
    const std::vector<std::uint8_t>& bytes = *file;
    const tov::RealClock clock;
    const double start = clock.now();
    const int status = depth == 1 ? printer.write(bytes, 4096) : printer.writeQueued(bytes, 4096, depth);
    const double seconds = clock.now() - start;
    if (status != 0) {
        std::cout << "send: failed: " << libusb_error_name(status) << '\n';
        return 1;
    }
    std::printf("send: %zu bytes in %.3f s, %.2f MB/s\n", bytes.size(), seconds,
                seconds > 0 ? static_cast<double>(bytes.size()) / seconds / 1e6 : 0.0);
    return 0;
}

int hold() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::cout << "holding" << std::endl;
    int received = 0;
    sigwait(&stop, &received);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Line by line, so that a script watching the output sees each step as it happens.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "link") {
        const auto productID = parseId(argv[2]);
        const auto file = readFile(argv[3]);
        return !productID ? usage() : !file ? 1 : tov::vm::linkSend(*productID, *file);
    }
    if (args.size() < 3) {
        return usage();
    }
    const auto vendorID = parseId(argv[2]);
    const auto productID = parseId(argv[3]);
    if (!vendorID || !productID) {
        return usage();
    }
    std::string why;
    const auto printer = PrinterHandle::open(*vendorID, *productID, &why);
    if (!printer) {
        std::cout << "open: failed: " << why << '\n';
        return 1;
    }
    std::cout << "kernel-driver-was-bound: " << (printer->kernelDriverWasBound() ? "yes" : "no") << '\n';
    if (args[0] == "id" && args.size() <= 4) {
        const auto wLength = args.size() == 4 ? parseId(argv[4]) : std::optional<std::uint16_t>(256);
        return wLength ? deviceId(*printer, *wLength) : usage();
    }
    if (args[0] == "send" && (args.size() == 4 || args.size() == 5)) {
        const auto depth = args.size() == 5 ? parseId(argv[5]) : std::optional<std::uint16_t>(1);
        return depth && *depth > 0 ? send(*printer, argv[4], *depth) : usage();
    }
    if (args[0] == "hold" && args.size() == 3) {
        return hold();
    }
    return usage();
}
