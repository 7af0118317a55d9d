// gadget-printer: plays a virtual printer of ours on the kernel's USB printer gadget, so that
// the host side of the same machine sees a real USB printer. Runs until SIGTERM or SIGINT,
// then says what the printer received.
//   gadget-printer [--product-id ID] [--status STA] [--description DES] [--controller UDC]

#include "BuildConfig.h"
#include "ConfigfsPrinterGadget.h"
#include "GadgetPrinter.h"
#include "link/Clock.h"
#include "sim/PrinterDescription.h"
#include "sim/VirtualPrinter.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

struct Options {
    std::uint16_t productID = 0x1101;
    std::string status = "10";
    std::optional<std::string> description;
    std::string controller = "dummy_udc.0";
};

std::optional<Options> parse(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& value = args[i + 1];
        if (args[i] == "--product-id") {
            char* end = nullptr;
            const unsigned long id = std::strtoul(value.c_str(), &end, 0);
            if (end == value.c_str() || *end != '\0' || id > 0xFFFF) {
                return std::nullopt;
            }
            options.productID = static_cast<std::uint16_t>(id);
        } else if (args[i] == "--status") {
            options.status = value;
        } else if (args[i] == "--description") {
            options.description = value;
        } else if (args[i] == "--controller") {
            options.controller = value;
        } else {
            return std::nullopt;
        }
    }
    if (args.size() % 2 != 0) {
        return std::nullopt;
    }
    return options;
}

void report(const tov::VirtualPrinter& printer, const tov::gadget::GadgetPrinter& gadget) {
    std::cout << "received-bytes: " << gadget.bytesReceived() << '\n'
              << "printer-bulk-out-transfers: " << printer.bulkOutTransfers().size() << '\n'
              << "attached-under:";
    for (const std::uint16_t productID : gadget.attachedProductIDs()) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(productID));
        std::cout << ' ' << text;
    }
    std::cout << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << "usage: gadget-printer [--product-id ID] [--status STA] [--description DES] "
                     "[--controller UDC]\n";
        return 2;
    }
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    const tov::RealClock clock;
    tov::PrinterDescription description = tov::PrinterDescription::standard(options->productID);
    description.deviceId.status = options->status;
    if (options->description) {
        description.deviceId.description = options->description;
    }
    tov::VirtualPrinter printer(description, clock);

    tov::gadget::ConfigfsPrinterGadget::Settings settings;
    settings.vendorID = tov::kUsbVendorID;
    settings.product = description.device.product;
    settings.controller = options->controller;
    tov::gadget::ConfigfsPrinterGadget device(settings);
    if (!device.create()) {
        std::cerr << "gadget-printer: " << device.error() << '\n';
        return 1;
    }
    tov::gadget::GadgetPrinter gadget(printer, device, tov::gadget::MessageSplitter({}));
    if (!gadget.start()) {
        std::cerr << "gadget-printer: " << device.error() << '\n';
        return 1;
    }
    std::cout << "gadget-printer: on the bus" << std::endl;
    while (stopRequested == 0) {
        if (!gadget.step(20)) {
            std::cerr << "gadget-printer: " << device.error() << '\n';
            return 1;
        }
    }
    report(printer, gadget);
    return 0;
}
