/*
 * Turns scenario JSON, inline or from the example files, into a plan and checks what the scenario
 * loader makes of it: ROM data files written into a temporary folder, and virtual printers
 * attached to a simulated USB bus. Files are checked by reading them back through RomReader and by
 * the digest of their ROM data region. Printers are checked by comparing their descriptor bytes
 * with a reference printer, and by driving the link through find, open, device ID reads and a
 * whole update played by hand. Each link test closes the link and then expects the simulated USB
 * to hold nothing.
 */
#include "sim/scenario/ScenarioLoader.h"

#include "rom/RomDataDigest.h"
#include "rom/RomDataSource.h"
#include "rom/RomReader.h"
#include "sim/scenario/ScenarioReader.h"
#include "support/TempFolder.h"
#include "tests/sim/support/HostCommands.h"
#include "tests/sim/support/PrinterBuilders.h"
#include "tests/sim/support/UpdateBench.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace tov {
namespace {

// The macro TOV_SCENARIO_DIR names the folder that holds the example scenario files.
const std::filesystem::path kScenarios = TOV_SCENARIO_DIR;

// Parses scenario text and records a test failure with the reader's error if it yields no plan; an
// empty plan is returned then so the caller can go on.
ScenarioPlan planOf(const std::string& text) {
    ScenarioReadResult result = readScenarioText(text);
    EXPECT_TRUE(result.plan.has_value()) << result.error.text();
    return result.plan.value_or(ScenarioPlan{});
}

// Computes the expected SHA-256 of seeded ROM data by reading it in chunks of up to 4096 bytes;
// for 70000 bytes that is 17 full chunks and a last one of 368.
std::string seededDigest(std::uint64_t size, std::uint64_t seed) {
    SeededRomData data(size, seed);
    Sha256Hasher hash;
    std::vector<std::uint8_t> chunk(4096);
    std::string error;
    for (std::uint64_t left = size; left > 0;) {
        // The last chunk is shortened to what is left, so neither the read nor the hash goes past
        // size.
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        EXPECT_TRUE(data.read(std::span(chunk).first(count), error)) << error;
        hash.update(std::span(chunk).first(count));
        left -= count;
    }
    return hash.hexDigest();
}

TEST(ScenarioLoader, MakesTheDataFolder) {
    // The first file gives its product ID as hex text and the others as decimal 4353, the same
    // value as 0x1101; cutBytes drops bytes from the end of the file and magic sets its magic
    // number.
    const ScenarioPlan plan = planOf(R"({"data": {"files": [
        {"name": "IJ100-1.030.dat", "version": "1.030", "productID": "0x1101", "printerNames": ["IJ-100", "IJ-110"],
         "flushTime": 75, "pd": true, "size": 70000, "seed": 9},
        {"name": "sub/dir/cut.dat", "version": "1.040", "productID": 4353, "size": 5000, "cutBytes": 100},
        {"name": "magic.dat", "version": "1.050", "productID": 4353, "size": 10, "magic": 1}]}})");
    testing::TempFolder folder;
    std::string error;
    const std::optional<std::vector<MadeRomFile>> made =
        makeScenarioDataFolder(plan, folder.path() / "Data", error);
    ASSERT_TRUE(made.has_value()) << error;
    ASSERT_EQ(made->size(), 3U);
    EXPECT_EQ((*made)[1].path, folder.path() / "Data" / "sub" / "dir" / "cut.dat");

    RomReader first((*made)[0].path.string());
    EXPECT_EQ(first.romVersion(), "1.030");
    EXPECT_EQ(first.productID(), 0x1101U);
    EXPECT_EQ(first.printerNames(), (std::vector<std::string>{"IJ-100", "IJ-110"}));
    EXPECT_EQ(first.flushTime(), 75U);
    EXPECT_TRUE(first.isPD());
    EXPECT_EQ(first.romDataSize(), 70000U);
    // The file holds the information section followed by all 70000 bytes of ROM data.
    EXPECT_EQ(first.romSize(), first.romInformationSize() + 70000U);
    const std::optional<RomDataDigest> digest = romDataRegionDigest((*made)[0].path);
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(digest->bytes, 70000U);
    // The data region must match the seeded bytes for seed 9 exactly.
    EXPECT_EQ(digest->sha256, seededDigest(70000, 9));

    RomReader cut((*made)[1].path.string());
    EXPECT_EQ(cut.romDataSize(), 5000U); // the header still says so
    // With 100 bytes cut, 5000 - 100 = 4900 data bytes remain after the information section.
    EXPECT_EQ(cut.romSize(), cut.romInformationSize() + 4900U);
    EXPECT_EQ(romDataRegionDigest((*made)[1].path)->bytes, 4900U);

    EXPECT_EQ(RomReader((*made)[2].path.string()).magicNumber(), 1U);
    // A file that does not exist has no digest.
    EXPECT_EQ(romDataRegionDigest(folder.path() / "none.dat"), std::nullopt);
}

TEST(ScenarioLoader, SaysWhyAFileCannotBeMade) {
    testing::TempFolder folder;
    // A regular file named taken stands where the folder of taken/x.dat would have to be made.
    std::ofstream(folder.path() / "taken") << "a file, not a folder";
    const ScenarioPlan plan = planOf(
        R"({"data": {"files": [{"name": "taken/x.dat", "version": "1", "productID": 1, "size": 1}]}})");
    std::string error;
    EXPECT_EQ(makeScenarioDataFolder(plan, folder.path(), error), std::nullopt);
    // The error names the data file first, then the reason the folder could not be made.
    EXPECT_TRUE(error.starts_with("taken/x.dat: cannot make its folder: ")) << error;
}

TEST(ScenarioLoader, DescribesPrintersAsTheFileSays) {
    struct Case {
        const char* name;
        std::string usb;
        PrinterDescription expected;
    };
    constexpr std::uint16_t kProductID = 0x1101;
    AlternateSettingDescription lying = printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)});
    // The descriptor of this setting claims 200 endpoints while listing only two.
    lying.statedEndpointCount = 200;
    AlternateSettingDescription vendor = printerSetting(0, {interruptEndpoint(0x83)});
    // A vendor-specific interface class, given as 255 in the JSON of the fourth case.
    vendor.interfaceClass = 0xFF;
    // Each case pairs the usb section of a scenario with the description the loader should derive
    // from it: endpoint addresses may be hex text or decimal (130 is 0x82), an endpoint without a
    // type is bulk, an empty alternate setting has no endpoints, and endpoint order is kept.
    const Case cases[] = {
        {"interface 2, pipes in alternate setting 1",
         R"({"interfaces": [{"number": 2, "alternateSettings": [{}, {"endpoints": [{"address": "0x01"}, {"address": "0x82"}]}]}]})",
         printerWith(kProductID,
                     {printerInterface(2, {printerSetting(0, {}),
                                           printerSetting(1, {bulkEndpoint(0x01), bulkEndpoint(0x82)})})})},
        {"several bulk pipes and an interrupt pipe",
         R"({"interfaces": [{"number": 0, "alternateSettings": [{"endpoints": [
             {"address": "0x83", "type": "interrupt", "maxPacketSize": 64, "interval": 10},
             {"address": 2}, {"address": "0x84"}, {"address": 1}, {"address": 130}]}]}]})",
         printerWith(kProductID,
                     {printerInterface(0, {printerSetting(0, {interruptEndpoint(0x83), bulkEndpoint(0x02),
                                                              bulkEndpoint(0x84), bulkEndpoint(0x01),
                                                              bulkEndpoint(0x82)})})})},
        {"no bulk-in pipe",
         R"({"interfaces": [{"number": 0, "alternateSettings": [{"endpoints": [{"address": 2}]}]}]})",
         printerWith(kProductID, {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x02)})})})},
        {"unidirectional with its kernel driver, and a vendor interface",
         R"({"interfaces": [{"number": 0, "kernelDriver": true, "alternateSettings": [{"protocol": 1, "endpoints": [{"address": 1}]}]},
             {"number": 1, "alternateSettings": [{"class": 255, "endpoints": [{"address": "0x83", "type": "interrupt", "maxPacketSize": 64, "interval": 10}]}]}]})",
         printerWith(kProductID, {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01)}, 1)}, true),
                                  printerInterface(1, {vendor})})},
        {"a descriptor that states 200 endpoints",
         R"({"interfaces": [{"number": 0, "alternateSettings": [{"statedEndpointCount": 200, "endpoints": [{"address": 1}, {"address": "0x82"}]}]}]})",
         printerWith(kProductID, {printerInterface(0, {lying})})},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Product ID 4353 is kProductID in decimal, so the loaded and the reference printer share
        // the same device descriptor.
        const ScenarioPlan plan = planOf(R"({"printers": [{"productID": 4353, "usb": )" + row.usb + "}]}");
        VirtualUsb usb;
        const std::vector<ScenarioPrinter> printers = attachScenarioPrinters(plan, usb.bus);
        ASSERT_EQ(printers.size(), 1U);
        const VirtualPrinter& printer = *printers[0].printer;
        // A printer built directly from the expected description supplies the descriptor bytes
        // that the loaded one must match byte for byte.
        const VirtualPrinter reference(row.expected, usb.clock);
        EXPECT_EQ(printer.deviceDescriptorBytes(), reference.deviceDescriptorBytes());
        EXPECT_EQ(printer.configurationDescriptorBytes(), reference.configurationDescriptorBytes());
        // Kernel driver binding is not part of the descriptors, so it is checked interface by
        // interface.
        for (const InterfaceDescription& interface : row.expected.configuration.interfaces) {
            EXPECT_EQ(printer.kernelDriverBound(interface.number), interface.kernelDriverBound);
        }
    }
}

TEST(ScenarioLoader, GivesEachPrinterItsIdentityAndDeviceId) {
    // The second printer sets only its product ID, so it shows the defaults for name, vendor ID
    // and device ID.
    const ScenarioPlan plan = planOf(R"({"printers": [
        {"name": "first", "productID": "0x1101", "vendorID": "0x1234",
         "usb": {"manufacturer": "Maker", "product": "Model X", "serialNumber": "S-1"},
         "deviceId": {"MFG": "Maker", "CMD": null, "MDL": "X-1", "VER": "2.000", "STA": "20"}},
        {"productID": "0x1102"}]})");
    VirtualUsb usb;
    const std::vector<ScenarioPrinter> printers = attachScenarioPrinters(plan, usb.bus);
    ASSERT_EQ(printers.size(), 2U);
    // The bus lists the printers in the order the scenario gives them.
    EXPECT_EQ(usb.bus.printers(), (std::vector{printers[0].printer, printers[1].printer}));
    EXPECT_EQ(printers[0].name, "first");
    // An unnamed printer is named by its 1-based place in the list.
    EXPECT_EQ(printers[1].name, "printer 2");
    const VirtualPrinter& first = *printers[0].printer;
    EXPECT_EQ(first.vendorID(), 0x1234);
    EXPECT_EQ(first.productID(), 0x1101);
    const DeviceDescription device = first.description().device;
    EXPECT_EQ(device.manufacturer, "Maker");
    EXPECT_EQ(device.product, "Model X");
    EXPECT_EQ(device.serialNumber, "S-1");
    // The null CMD leaves the command set out entirely, CLS and DES keep their standard values,
    // and the keys come out in a fixed order rather than the order of the JSON.
    EXPECT_EQ(first.deviceId().text(), "MFG:Maker;MDL:X-1;CLS:PRINTER;DES:TOV IJ-100;VER:2.000;STA:20;");
    EXPECT_EQ(printers[1].printer->productID(), 0x1102);
    // Without a vendorID the printer takes kUsbVendorID.
    EXPECT_EQ(printers[1].printer->vendorID(), kUsbVendorID);
}

TEST(ScenarioLoader, PrintersAnswerTheLinkAsTheFileSays) {
    struct Case {
        const char* name;
        std::string printers;
        Status find;
        Status open;
        std::optional<RomMode> mode; // after a successful open
    };
    // findPrinter only looks for matching printers, while open must also get hold of one: two
    // printers with the product ID make find report SeveralPrinters yet open still succeeds, and a
    // printer held for ever, refusing access or not configured is found but cannot be opened. In
    // the last two cases the device ID reply is not UTF-8 or stalls, so readMode is expected to
    // give no mode.
    const Case cases[] = {
        {"none attached", "[]", Status::PrinterNotFound, Status::PrinterNotFound, std::nullopt},
        {"two with the product ID", R"([{"productID": "0x1101"}, {"productID": "0x1101"}])",
         Status::SeveralPrinters, Status::Success, RomMode::NormalReady},
        {"two with other product IDs", R"([{"productID": "0x1102"}, {"productID": "0x1101"}])",
         Status::Success, Status::Success, RomMode::NormalReady},
        {"another maker's", R"([{"productID": "0x1101", "vendorID": "0x0001"}])", Status::PrinterNotFound,
         Status::PrinterNotFound, std::nullopt},
        {"held for 3 tries", R"([{"productID": "0x1101", "heldByOtherClient": 3}])", Status::Success,
         Status::Success, RomMode::NormalReady},
        {"held for ever", R"([{"productID": "0x1101", "heldByOtherClient": "forever"}])", Status::Success,
         Status::PrinterNotFound, std::nullopt},
        {"access denied", R"([{"productID": "0x1101", "accessDenied": true}])", Status::Success,
         Status::PrinterNotFound, std::nullopt},
        {"not configured", R"([{"productID": "0x1101", "configured": false}])", Status::Success,
         Status::PrinterNotFound, std::nullopt},
        {"STA 20", R"([{"productID": "0x1101", "deviceId": {"STA": "20"}}])", Status::Success,
         Status::Success, RomMode::NormalRefused},
        {"busy from the start", R"([{"productID": "0x1101", "update": {"faults": [{"kind": "busy"}]}}])",
         Status::Success, Status::Success, RomMode::NormalBusy},
        {"already in flush mode", R"([{"productID": "0x1101", "update": {"startIn": "flush"}}])",
         Status::Success, Status::Success, RomMode::Flush},
        {"a raw reply that is not UTF-8",
         R"([{"productID": "0x1101", "deviceIdReply": "00 08 ff fe 53 54 41 3a"}])", Status::Success,
         Status::Success, std::nullopt},
        {"a device ID that cannot be read",
         R"([{"productID": "0x1101", "update": {"faults": [{"kind": "device-id", "status": "stall"}]}}])",
         Status::Success, Status::Success, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const ScenarioPlan plan = planOf(R"({"printers": )" + row.printers + "}");
        UpdateBench bench;
        // The plan's printers are attached to the bench's own bus, so the bench's link is the one
        // that finds them.
        const std::vector<ScenarioPrinter> printers = attachScenarioPrinters(plan, bench.usb.bus);
        EXPECT_EQ(bench.link.findPrinter(0x1101), row.find);
        ASSERT_EQ(bench.link.open(0x1101), row.open);
        // The mode is read only after a successful open.
        if (isSuccess(row.open)) {
            EXPECT_EQ(bench.readMode(), row.mode);
        }
        bench.link.close();
        // Every case, failing or not, must leave nothing held on the simulated USB once the link
        // is closed.
        bench.usb.expectNothingHeld();
    }
}

// A host's update, done by hand over the link: the shift unless in flush mode, the ROM data
// region of the file, then the wait for the writing.
struct PlayedUpdate {
    // Mode read after the write wait; stays empty when the update stops early or no mode can be
    // read.
    std::optional<RomMode> finalMode;
    // Bytes that sendRomData reports as sent; stays 0 when the update stops before the data.
    std::uint64_t romBytesSent = 0;
};

PlayedUpdate playUpdate(UpdateBench& bench, const PrinterPlan& printer, const MadeRomFile& file) {
    PlayedUpdate played;
    const std::uint16_t productID = printer.description.device.productID;
    // If the printer cannot be opened, the update stops with an empty result.
    if (bench.link.open(productID) != Status::Success) {
        return played;
    }
    DeviceId model;
    EXPECT_EQ(bench.link.readDeviceId(model), Status::Success);
    bench.link.close();
    std::uint16_t transferProductID = productID;
    // A printer in any mode but NormalReady, such as one already in flush mode, skips the shift
    // and goes straight to the data.
    if (romModeOf(model) == RomMode::NormalReady) {
        using Messages = std::vector<std::vector<std::uint8_t>>;
        // Printers whose device ID takes the XML command get that single message; the others get
        // the settings block followed by the update mode block.
        const Messages command = model.takesXmlCommand()
                                     ? Messages{hostXmlCommand()}
                                     : Messages{hostSettingsBlock(), hostUpdateModeBlock()};
        EXPECT_EQ(bench.sendMessages(command, productID), Status::Success);
        // A printer may come back under another product ID after the shift, as in the two product
        // ID scenario; without returnProductID it keeps its own.
        transferProductID = printer.update.returnProductID.value_or(productID);
        // If flush mode never appears, the update stops before any ROM data is sent.
        if (!bench.awaitFlushMode(transferProductID)) {
            return played;
        }
    }
    RomReader editor(file.path.string());
    // Only the ROM data region is sent: it starts right after the information section and is
    // romDataSize bytes long.
    const std::optional<std::vector<std::uint8_t>> region =
        editor.readAt(editor.romInformationSize(), static_cast<long>(editor.romDataSize()));
    EXPECT_TRUE(region.has_value());
    EXPECT_EQ(bench.link.open(transferProductID), Status::Success);
    // A failed read sends an empty region instead of stopping the update.
    played.romBytesSent = bench.sendRomData(region.value_or(std::vector<std::uint8_t>{}));
    // Sleeping on the simulated clock for the plan's write time lets the printer finish or fail
    // its write before the mode is read.
    bench.usb.clock.sleepFor(printer.update.writeSeconds);
    played.finalMode = bench.readMode();
    bench.link.close();
    return played;
}

TEST(ScenarioLoader, TheExampleScenariosPlayOutThroughTheLink) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* file;
        Names commands;
        std::optional<RomMode> finalMode;
        std::optional<std::uint64_t> romBytes; // none: the whole file
        PrinterState state;
    };
    // Each example file names its expected command names, final mode, ROM byte count and protocol
    // state; only the unplug case stops short, at 409600 bytes where its fault unplugs the
    // printer, which leaves its final mode empty.
    const Case cases[] = {
        {"success-command-blocks.json",
         {"block1", "block2"},
         RomMode::WritingFinished,
         std::nullopt,
         PrinterState::Finished},
        {"success-xml-command.json", {"xml"}, RomMode::WritingFinished, std::nullopt, PrinterState::Finished},
        {"already-in-flush-mode.json", {}, RomMode::WritingFinished, std::nullopt, PrinterState::Finished},
        {"update-mode-2-product-ids.json",
         {"block1", "block2"},
         RomMode::WritingFinished,
         std::nullopt,
         PrinterState::Finished},
        {"unplugged-during-sending.json",
         {"block1", "block2"},
         std::nullopt,
         409600,
         PrinterState::Unplugged},
        {"write-failure-mode-5.json", {"xml"}, RomMode::FlushFailed, std::nullopt, PrinterState::Failed},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file);
        const ScenarioReadResult read = readScenarioFile(kScenarios / row.file);
        ASSERT_TRUE(read.plan.has_value()) << read.error.text();
        testing::TempFolder folder;
        std::string error;
        const std::optional<std::vector<MadeRomFile>> files =
            makeScenarioDataFolder(*read.plan, folder.path(), error);
        ASSERT_TRUE(files.has_value()) << error;
        // Each example scenario carries exactly one data file, the one that gets sent.
        ASSERT_EQ(files->size(), 1U);
        UpdateBench bench;
        const std::vector<ScenarioPrinter> printers = attachScenarioPrinters(*read.plan, bench.usb.bus);
        ASSERT_EQ(printers.size(), 1U);

        // The update follows the first printer plan of the scenario and its single data file.
        const PlayedUpdate played = playUpdate(bench, read.plan->printers[0], files->front());
        const FirmwareUpdateRecord record = printers[0].protocol->record();
        const std::optional<RomDataDigest> digest = romDataRegionDigest(files->front().path);
        ASSERT_TRUE(digest.has_value());
        EXPECT_EQ(played.finalMode, row.finalMode);
        EXPECT_EQ(record.commandNames(), row.commands);
        EXPECT_EQ(record.state(), row.state);
        // The count sent and the count the printer recorded must both equal the data region size,
        // or the cut-off point when one is given.
        EXPECT_EQ(played.romBytesSent, row.romBytes.value_or(digest->bytes));
        EXPECT_EQ(record.romBytes, row.romBytes.value_or(digest->bytes));
        // The digest is compared only when the whole region went across.
        if (!row.romBytes) {
            EXPECT_EQ(record.romDigest, digest->sha256);
        }
        bench.usb.expectNothingHeld();
    }
}

} // namespace
} // namespace tov
