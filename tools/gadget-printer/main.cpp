// gadget-printer: plays the printer of a scenario file on the kernel's USB printer gadget, so
// that the host side of the same machine sees a real USB printer with the scenario's device
// ID, timings and faults. Runs until SIGTERM or SIGINT, then reports what the printer went
// through (see GadgetReport.h). With --record, the printer's record is kept up to date in
// that file while it runs (see RecordFile.h).
//   gadget-printer [--clock-factor F] [--controller UDC] [--record FILE] SCENARIO

#include "BuildConfig.h"
#include "ConfigfsPrinterGadget.h"
#include "GadgetPrinter.h"
#include "GadgetReport.h"
#include "PlayablePrinter.h"
#include "RecordFile.h"
#include "link/Clock.h"
#include "sim/ShiftCommandBytes.h"
#include "sim/VirtualUsbBus.h"
#include "sim/scenario/ScenarioLoader.h"
#include "sim/scenario/ScenarioReader.h"
#include "text/Hex.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

constexpr int kStepMs = 20;
// The record file is brought up to date every so many steps: a few times a second.
constexpr unsigned kStepsPerRecordWrite = 5;

struct Options {
    double clockFactor = 1.0;
    std::string controller = "dummy_udc.0";
    std::optional<std::string> record;
    std::string scenario;
};

std::optional<Options> parse(const std::vector<std::string>& args) {
    Options options;
    std::size_t i = 0;
    for (; i + 1 < args.size(); i += 2) {
        const std::string& value = args[i + 1];
        if (args[i] == "--clock-factor") {
            char* end = nullptr;
            options.clockFactor = std::strtod(value.c_str(), &end);
            if (end == value.c_str() || *end != '\0' || !(options.clockFactor > 0.0)) {
                return std::nullopt;
            }
        } else if (args[i] == "--controller") {
            options.controller = value;
        } else if (args[i] == "--record") {
            options.record = value;
        } else {
            break;
        }
    }
    if (i + 1 != args.size()) {
        return std::nullopt;
    }
    options.scenario = args[i];
    return options;
}

int fail(const std::string& why) {
    std::cerr << "gadget-printer: " << why << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << "usage: gadget-printer [--clock-factor F] [--controller UDC] [--record FILE] SCENARIO\n";
        return 2;
    }
    const tov::ScenarioReadResult read = tov::readScenarioFile(options->scenario);
    if (!read.plan) {
        return fail(options->scenario + ": " + read.error.text());
    }
    if (read.plan->printers.size() != 1) {
        return fail("the scenario must have exactly one printer to play");
    }
    const tov::PrinterPlan& plan = read.plan->printers.front();
    if (const auto why = tov::gadget::whyNotPlayable(plan)) {
        return fail("printer " + plan.name + " cannot be played: " + *why);
    }
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    const tov::ScaledClock clock(options->clockFactor);
    tov::VirtualUsbBus bus(clock);
    const tov::ScenarioPrinter played = tov::attachScenarioPrinters(*read.plan, bus).front();
    if (!plan.heldByOtherClient) {
        // Another program in the guest holds it for real; the model must not refuse us too.
        played.printer->holdByOtherClient(0);
        std::cout << "held-by-other-client: forever" << std::endl;
    }

    tov::gadget::ConfigfsPrinterGadget::Settings settings;
    settings.vendorID = plan.description.device.vendorID;
    settings.product = plan.description.device.product;
    settings.controller = options->controller;
    tov::gadget::ConfigfsPrinterGadget device(settings);
    if (!device.create()) {
        return fail(device.error());
    }
    tov::gadget::GadgetPrinter gadget(
        *played.printer, device,
        tov::gadget::MessageSplitter({tov::printerSettingsBlock(), tov::printerUpdateModeBlock(),
                                      tov::printerXmlUpdateCommand(tov::kVendorHost)}));
    if (!gadget.start()) {
        return fail(device.error());
    }
    std::cout << "gadget-printer: " << played.name << " on the bus as 0x" << tov::hexDigits(settings.vendorID, 4)
              << ":0x" << tov::hexDigits(played.printer->productID(), 4) << std::endl;
    // When the ROM data began and last came, in real seconds, for its rate.
    std::uint64_t romBytes = 0;
    double romStart = 0.0;
    double romLast = 0.0;
    const auto noteRomData = [&] {
        const std::uint64_t now = played.protocol->record().romBytes;
        if (now != romBytes) {
            const double seconds = clock.now() / options->clockFactor;
            romStart = romBytes == 0 ? seconds : romStart;
            romLast = seconds;
            romBytes = now;
        }
    };
    std::string written;
    const auto keepRecord = [&] {
        (void)played.printer->isPresent(); // the record is as of the last question
        const std::string text =
            tov::gadget::recordJson(played.protocol->record(), played.printer->productID());
        if (options->record && text != written && tov::gadget::replaceFile(*options->record, text)) {
            written = text;
        }
    };
    for (unsigned steps = 1; stopRequested == 0; ++steps) {
        if (!gadget.step(kStepMs)) {
            return fail(device.error());
        }
        noteRomData();
        if (steps % kStepsPerRecordWrite == 0) {
            keepRecord();
        }
    }
    keepRecord();
    tov::gadget::writeGadgetReport(std::cout, played.name, gadget, played.protocol->record());
    if (romLast > romStart) {
        std::printf("rom-data-rate: %.2f MB/s (%llu bytes in %.2f s of real time)\n",
                    static_cast<double>(romBytes) / (romLast - romStart) / 1e6,
                    static_cast<unsigned long long>(romBytes), romLast - romStart);
    }
    return 0;
}
