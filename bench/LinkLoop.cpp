/*
 * Times a bare send loop as a baseline for the sending stage. It attaches a virtual printer
 * already in flush mode, opens the link on the bench product ID and sends romBytes in 4096-byte
 * blocks. With a ROM file, each block is first read from the file's data region. Any failed open,
 * read or write gives no result.
 */
#include "LinkLoop.h"

#include "BenchPrinter.h"
#include "link/Clock.h"
#include "link/PrinterLink.h"
#include "rom/RomReader.h"
#include "sim/VirtualUsbBackend.h"

#include <algorithm>
#include <array>

namespace tov {

namespace {

constexpr std::uint64_t kBlockSize = 4096;

} // namespace

std::optional<double> runLinkLoop(std::uint64_t romBytes,
                                  const std::optional<std::filesystem::path>& romFile) {
    const RealClock clock;
    VirtualUsbBus bus(clock);
    attachFlushModePrinter(bus, romBytes);
    VirtualUsbBackend usb(bus);
    PrinterLink link(usb, clock);
    if (!isSuccess(link.open(kBenchProductID))) {
        return std::nullopt;
    }
    std::optional<RomReader> editor;
    std::uint64_t offset = 0;
    if (romFile) {
        editor.emplace(romFile->string());
        // Reads start past the ROM information, so the loop sends the same bytes the stage sends.
        offset = editor->romInformationSize();
    }
    std::array<std::uint8_t, kBlockSize> buffer{};
    // Timing starts after the link is open and the reader is ready, so only the reads and sends
    // are measured.
    const double start = clock.now();
    for (std::uint64_t sent = 0; sent < romBytes;) {
        // The last block is shortened: 10000 bytes go as 4096, 4096 and 1808.
        const std::uint64_t size = std::min(kBlockSize, romBytes - sent);
        if (editor && editor->readInto(offset + sent, std::span(buffer).first(size)) != size) {
            return std::nullopt;
        }
        if (!isSuccess(link.send(std::span(buffer).first(size)))) {
            return std::nullopt;
        }
        sent += size;
    }
    const double seconds = clock.now() - start;
    link.close();
    return seconds;
}

} // namespace tov
