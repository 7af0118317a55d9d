/*
 * Checks how PrinterLink reads the device ID string and serial number of a simulated printer.
 * readDeviceId fetches the text with a class control request, parses it into a DeviceId, and on
 * any failure leaves the DeviceId as it was; readDeviceIdText hands back the raw text, or nothing.
 * The printer logs every control request, so the tests pin down the exact setup packets, and none
 * must be sent on a closed link or an unconfigured device. Every link is closed at the end and
 * nothing may stay held.
 */
#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "tests/sim/support/PrinterBuilders.h"
#include "tests/sim/support/VirtualUsb.h"
#include "text/Utf8.h"

#include <functional>
#include <gtest/gtest.h>

namespace tov {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kProductID = VirtualUsb::kProductID;

// A snapshot of every DeviceId field; defaulted equality lets a whole model be compared before and
// after a read.
struct ModelFields {
    std::optional<std::string> deviceID, version, model, commands, description, status;
    friend bool operator==(const ModelFields&, const ModelFields&) = default;
};

ModelFields fieldsOf(const DeviceId& model) {
    return {model.text(),       model.version(),     model.model(),
            model.commandSet(), model.description(), model.statusText()};
}

// Builds a reply as the printer sends it: two length bytes, left at zero here, then the text.
std::vector<std::uint8_t> replyOf(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.size() + 2, 0); // a length field of 0: never trusted
    std::copy(text.begin(), text.end(), bytes.begin() + 2);
    return bytes;
}

// Member order matters: usb is built first, the printer is attached to it, and link is made over
// its backend. SetUp then opens, so each test starts with an open link to one standard printer.
class OpenPrinter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(link.open(kProductID), Status::Success); }
    void TearDown() override {
        link.close();
        usb.expectNothingHeld();
    }

    VirtualUsb usb;
    std::shared_ptr<VirtualPrinter> printer = usb.attach();
    PrinterLink link{usb.backend, usb.clock};
};

TEST_F(OpenPrinter, ACompleteDeviceIdFillsTheModel) {
    DeviceId model;
    ASSERT_EQ(link.readDeviceId(model), Status::Success);
    // The standard description's device ID; each key's value lands in its own field and the whole
    // text is kept.
    const std::string text = "MFG:TOV;CMD:IJL,ZAVI;MDL:IJ-100;CLS:PRINTER;DES:TOV IJ-100;VER:1.020;STA:10;";
    EXPECT_EQ(fieldsOf(model), (ModelFields{text, "1.020", "IJ-100", "IJL,ZAVI", "TOV IJ-100", "10"}));
    EXPECT_EQ(romModeOf(model), RomMode::NormalReady);
    EXPECT_TRUE(model.takesXmlCommand());
    EXPECT_EQ(versionIdentifier(model.version()), "0");
}

TEST_F(OpenPrinter, EachDeviceIdGivesItsStatusAndLeavesAFailedReadUnseen) {
    const std::string head = "MFG:TOV;CMD:IJL;MDL:IJ-100;DES:D;VER:1.02B;";
    std::vector<std::uint8_t> noise(256);
    // Every noise byte has its top and bottom bits set, so none is an ASCII character, let alone
    // part of a key.
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<std::uint8_t>(0x80U | ((i * 53U) & 0x7FU)) | 0x01U;
    }
    // The request asks for 256 bytes, 2 of them the length field, so the text is cut at 254 bytes.
    // head is 43 bytes and padding 204, so "STA:10;" fills bytes 247 to 253, the last seven before
    // the cut.
    const std::string padding(254 - head.size() - 7, 'p'); // fills up to 7 bytes before the cut
    struct Case {
        const char* name;
        std::function<void(VirtualPrinter&)> arrange;
        Status expected;
        std::optional<std::string> status;   // STA stored on success
        std::optional<std::string> commands; // CMD stored on success
    };
    // MDL, VER, STA and DES must all be present; a missing CMD still succeeds, and commandSet is
    // then cleared instead of keeping the earlier read's value.
    const Case cases[] = {
        {"all keys", [&](VirtualPrinter& p) { p.setDeviceIdReply(replyOf(head + "STA:80;")); },
         Status::Success, "80", "IJL"},
        {"no CMD: cleared",
         [](VirtualPrinter& p) { p.setDeviceIdReply(replyOf("MDL:M;DES:D;VER:1;STA:10;")); }, Status::Success,
         "10", std::nullopt},
        {"no MDL",
         [](VirtualPrinter& p) { p.setDeviceIdReply(replyOf("CMD:ZAVI;DES:D;VER:1;STA:10;")); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"no VER",
         [](VirtualPrinter& p) { p.setDeviceIdReply(replyOf("MDL:M;DES:D;STA:10;")); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"no STA",
         [](VirtualPrinter& p) { p.setDeviceIdReply(replyOf("MDL:M;DES:D;VER:1;")); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"no DES",
         [](VirtualPrinter& p) { p.setDeviceIdReply(replyOf("MDL:M;VER:1;STA:10;")); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"STA last without its semicolon",
         [&](VirtualPrinter& p) { p.setDeviceIdReply(replyOf(head + "STA:10")); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"STA inside another field's value",
         [](VirtualPrinter& p) { p.setDeviceIdReply(replyOf("DES:was STA:C0;MDL:M;VER:1;STA:10;")); },
         Status::Success, "C0", std::nullopt},
        {"STA whole before the cut",
         [&](VirtualPrinter& p) { p.setDeviceIdReply(replyOf(head + padding + "STA:10;" + "DES:more;")); },
         Status::Success, "10", "IJL"},
        {"STA's semicolon beyond the cut",
         [&](VirtualPrinter& p) { p.setDeviceIdReply(replyOf(head + padding + "pSTA:10;")); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"STA wholly beyond the cut",
         [&](VirtualPrinter& p) { p.setDeviceIdReply(replyOf(head + padding + "pppppppSTA:10;")); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"not UTF-8",
         [&](VirtualPrinter& p) { p.setDeviceIdReply(replyOf(head + "STA:\xED\xA0\x80;")); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"256 bytes of noise",
         [&](VirtualPrinter& p) { p.setDeviceIdReply(noise); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"an empty reply",
         [](VirtualPrinter& p) { p.setDeviceIdReply({}); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"request stalls",
         [](VirtualPrinter& p) { p.setDeviceIdFault(SimStatus::Stall); },
         Status::DeviceIdUnreadable,
         {},
         {}},
        {"request times out",
         [](VirtualPrinter& p) { p.setDeviceIdFault(SimStatus::Timeout); },
         Status::DeviceIdUnreadable,
         {},
         {}},
    };
    // Before each row the printer goes back to the standard ID with no fault and is read once, so
    // "before" is a known good model that a failed read must leave untouched.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        DeviceId model;
        printer->setDeviceId(PrinterDescription::standard(kProductID).deviceId);
        printer->setDeviceIdFault(SimStatus::Ok);
        ASSERT_EQ(link.readDeviceId(model), Status::Success);
        const ModelFields before = fieldsOf(model);

        row.arrange(*printer);
        EXPECT_EQ(link.readDeviceId(model), row.expected);
        if (isSuccess(row.expected)) {
            EXPECT_EQ(model.statusText(), row.status);
            EXPECT_EQ(model.commandSet(), row.commands);
            // On success the model holds exactly the text readDeviceIdText returns.
            EXPECT_EQ(model.text(), link.readDeviceIdText());
        } else {
            EXPECT_EQ(fieldsOf(model), before);
        }
    }
}

TEST(DeviceIdText, AsksWithTheExactRequestForTheOpenInterface) {
    // Thirteen endpoints for setting 1: bulk-out first, then twelve interrupt-in.
    std::vector<EndpointDescription> thirteen(13, interruptEndpoint(0x83));
    thirteen[0] = bulkEndpoint(0x01);
    struct Case {
        const char* name;
        std::uint8_t configurationValue;
        InterfaceDescription interface;
        std::uint16_t wValue;
        std::uint16_t wIndex;
    };
    // wValue is the configuration value minus one (3 gives 2); wIndex has the interface number in
    // its high byte and the alternate setting in its low byte (interface 1, setting 1 gives
    // 0x0101).
    const Case cases[] = {
        {"configuration 1, interface 0", 1, printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01)})}), 0,
         0x0000},
        {"configuration 3, interface 1", 3, printerInterface(1, {printerSetting(0, {bulkEndpoint(0x01)})}), 2,
         0x0100},
        {"alternate setting 1", 1, printerInterface(1, {printerSetting(0, {}), printerSetting(1, thirteen)}),
         0, 0x0101},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        VirtualUsb usb;
        PrinterDescription description = printerWith(kProductID, {row.interface});
        description.configuration.value = row.configurationValue;
        auto printer = usb.attach(description);
        PrinterLink link(usb.backend, usb.clock);
        ASSERT_EQ(link.open(kProductID), Status::Success);

        EXPECT_EQ(link.readDeviceIdText(), description.deviceId.text());
        const std::vector<SetupPacket> seen = printer->controlRequests();
        // 0xA1 is a device-to-host class request to an interface; with bRequest 0 and 256 bytes it
        // is the device ID read.
        const SetupPacket expected{
            .bmRequestType = 0xA1, .bRequest = 0, .wValue = row.wValue, .wIndex = row.wIndex, .wLength = 256};
        // The request must be sent once, with exactly these fields.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), expected), 1);
        // All control transfers in the read use a ten-second timeout.
        EXPECT_EQ(printer->timeoutsSeen(TransferKind::Control), std::set<SimTimeout>{10000ms});
        link.close();
        usb.expectNothingHeld();
    }
}

TEST(DeviceIdText, AnUnconfiguredDeviceIsNotAsked) {
    // Configuration value 0 has no configuration index: value - 1 would ask for 0xFFFF.
    VirtualUsb usb;
    auto printer = usb.attach();
    PrinterLink link(usb.backend, usb.clock);
    ASSERT_EQ(link.open(kProductID), Status::Success);
    // The device loses its configuration only after the open, so the open succeeds and just the
    // reads meet configuration value 0.
    printer->setConfigured(false);
    EXPECT_EQ(link.readDeviceIdText(), std::nullopt);
    DeviceId model;
    EXPECT_EQ(link.readDeviceId(model), Status::DeviceIdUnreadable);
    EXPECT_TRUE(printer->controlRequests().empty());
    link.close();
    usb.expectNothingHeld();
}

TEST(DeviceIdText, NoneOnAClosedLink) {
    VirtualUsb usb;
    auto printer = usb.attach();
    PrinterLink link(usb.backend, usb.clock);
    EXPECT_EQ(link.readDeviceIdText(), std::nullopt);
    ASSERT_EQ(link.open(kProductID), Status::Success);
    link.close();
    // A closed link sends no request before its first open or after its close.
    EXPECT_EQ(link.readDeviceIdText(), std::nullopt);
    EXPECT_TRUE(printer->controlRequests().empty());
    usb.expectNothingHeld();
}

// The serial number comes with standard requests of the device: its device descriptor for the
// string's index, string descriptor 0 for the language, then the string in that language.
TEST(SerialNumber, IsTheDevicesSerialNumberStringWhenItHasOne) {
    // The long case is 126 characters: as UTF-16 that is 252 bytes plus the 2-byte descriptor
    // header, 254 in all, within the 255 bytes asked.
    const struct {
        const char* name;
        std::string serialNumber; // empty: the device has no serial number string
        std::optional<std::string> read;
    } cases[] = {
        {"standard", "VP000001", "VP000001"},
        {"long", std::string(126, 'S'), std::string(126, 'S')},
        {"none", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualUsb usb;
        PrinterDescription description = PrinterDescription::standard(kProductID);
        description.device.serialNumber = c.serialNumber;
        const std::shared_ptr<VirtualPrinter> printer = usb.attach(description);
        PrinterLink link(usb.backend, usb.clock);
        ASSERT_EQ(link.open(kProductID), Status::Success);
        EXPECT_EQ(link.readSerialNumber(), c.read);
        const std::vector<SetupPacket> seen = printer->controlRequests();
        ASSERT_FALSE(seen.empty());
        // Each read starts with the device descriptor (type 1) to learn the serial string's index.
        EXPECT_EQ(seen.front(), (SetupPacket{0x80, 6, 0x0100, 0, 255}));
        if (c.read) {
            ASSERT_EQ(seen.size(), 3U);
            // String descriptor 0 gives the language list; then string 3 is read in language
            // 0x0409.
            EXPECT_EQ(seen[1], (SetupPacket{0x80, 6, 0x0300, 0, 255}));
            EXPECT_EQ(seen[2], (SetupPacket{0x80, 6, 0x0303, 0x0409, 255}));
        } else {
            // An empty serial number leaves the string index at 0, so nothing more is asked.
            EXPECT_EQ(seen.size(), 1U) << "a device without the string is asked nothing more";
        }
    }
}

TEST(SerialNumber, IsNoneOnAClosedLinkOrAFailingDevice) {
    VirtualUsb usb;
    const std::shared_ptr<VirtualPrinter> printer = usb.attach();
    PrinterLink link(usb.backend, usb.clock);
    EXPECT_EQ(link.readSerialNumber(), std::nullopt);
    EXPECT_TRUE(printer->controlRequests().empty());

    ASSERT_EQ(link.open(kProductID), Status::Success);
    // After the printer leaves the bus, the descriptor read fails and the answer is nullopt.
    printer->leaveBus();
    EXPECT_EQ(link.readSerialNumber(), std::nullopt);
}

} // namespace
} // namespace tov
