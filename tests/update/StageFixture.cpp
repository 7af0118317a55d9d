/*
 * Drives the real wizard window against a virtual USB bus and a fast clock, with one simulated
 * printer whose update protocol is observed. Tests write a ROM data file, attach the printer, pass
 * step 1 through the window's buttons, and then call runUpdate. runUpdate connects to the page's
 * bar and state signals so that each value and each change of state is stored in the transcript
 * with its clock time, and then presses Start. serveUntil spins the Qt event loop until a
 * condition holds or the clock passes a limit. The transcript then answers the tests' questions
 * about what the user saw and which status the stages handed over.
 */
#include "StageFixture.h"

#include "app/ProgressIndicator.h"
#include "rom/RomDataSource.h"
#include "rom/RomFileWriter.h"
#include "sim/Sha256.h"
#include "update/UpgradeS2ViewController.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace tov {

namespace {

// writeRom and romDataDigest share this seed, so the digest is taken over the same bytes the file
// holds.
constexpr std::uint64_t kRomDataSeed = 7;
// Far longer than any update of these tests takes on the clock (the longest waits about 300 s),
// so that only a stage that hangs reaches it, never a slow machine (20 s of real time).
constexpr double kClockLimitSeconds = 20000.0;

} // namespace

std::vector<std::string> UpdateTranscript::stateNames() const {
    std::vector<std::string> names;
    for (const StateSeen& state : states) {
        names.push_back(state.state);
    }
    return names;
}

// Returns the time of the first matching entry. Because noteState stores only changes, a state
// that comes back later is stored again, but only its first time is returned here.
std::optional<double> UpdateTranscript::timeOf(std::string_view state) const {
    const auto found = std::ranges::find(states, state, &StateSeen::state);
    return found == states.end() ? std::nullopt : std::optional(found->seconds);
}

std::filesystem::path StageFixture::romPath(const std::string& name) const {
    // The data folder's path is a Qt string here and is converted before it is joined with the
    // name.
    return std::filesystem::path(dataFolder.path().toStdString()) / name;
}

std::filesystem::path StageFixture::writeRom(const std::string& name, std::uint32_t productID,
                                             const std::string& version, std::uint32_t dataSize,
                                             std::uint32_t flushTime) {
    const std::filesystem::path path = romPath(name);
    // Creating the parent folders lets a name include subfolders.
    std::filesystem::create_directories(path.parent_path());
    RomHeader header;
    header.printerNames = {"Inkjet 500"};
    header.version = version;
    header.flushTime = flushTime;
    header.productID = productID;
    SeededRomData data(dataSize, kRomDataSeed);
    const RomWriteResult result = tov::writeRomFile(path.string(), header, data);
    // EXPECT rather than ASSERT: the path is returned even when the write failed, and the test
    // continues with the failure recorded.
    EXPECT_TRUE(result.written) << result.reason;
    return path;
}

std::string StageFixture::romDataDigest(std::uint32_t dataSize) {
    // Regenerates the seeded bytes without reading the file back, so the digest stays independent
    // of the file format.
    std::vector<std::uint8_t> bytes(dataSize);
    SeededRomData data(dataSize, kRomDataSeed);
    std::string error;
    EXPECT_TRUE(data.read(bytes, error)) << error;
    Sha256 digest;
    digest.update(bytes);
    return Sha256::hex(digest.digest());
}

FirmwareUpdateSettings StageFixture::updateSettings(std::uint32_t expectedRomBytes) {
    FirmwareUpdateSettings settings;
    settings.returnAfterSeconds = 10.0;
    settings.expectedRomBytes = expectedRomBytes;
    settings.writeSeconds = 30.0;
    return settings;
}

void StageFixture::attachUpdatingPrinter(FirmwareUpdateSettings settings, const PrinterSetup& setup) {
    PrinterDescription description = PrinterDescription::standard(setup.productID);
    description.deviceId.model = "Inkjet 500";
    description.deviceId.version = setup.version;
    // Adding ZAVI to the command set is what PrinterSetup::zavi switches on.
    description.deviceId.commandSet = setup.zavi ? "IJL,ZAVI" : "IJL";
    // Each call replaces the fixture's protocol and printer with new ones. The protocol is created
    // first so that it can be installed on the printer the bus returns.
    protocol = std::make_shared<ObservedProtocol>(std::move(settings));
    printer = bus.attach(std::move(description));
    printer->setProtocol(protocol);
}

void StageFixture::passStepOne() {
    start();
    window().tovNextButton()->click();
    // A failed ASSERT leaves only this method. The calling test goes on unless it checks for fatal
    // failures itself.
    ASSERT_EQ(window().tovUpgradeStep(), 2) << "the printer check failed";
    ASSERT_EQ(alert(), nullptr);
}

void StageFixture::runUpdate(const std::function<void()>& eachPass) {
    // Each valueChanged signal appends the bar's value and the clock time to the given vector. The
    // vector is captured by reference, so it must be a member of seen, which lives as long as the
    // fixture.
    const auto record = [this](std::vector<BarValue>& values, const ProgressIndicator* bar) {
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [this, &values, bar] {
            values.push_back({bar->doubleValue(), clock.now()});
        });
    };
    record(seen.sendBar, page().tovSendIndicator());
    record(seen.writeBar, page().tovWriteIndicator());
    QObject::connect(
        &page(), &UpgradeS2ViewController::informationHandedOver, &page(),
        [this](const std::shared_ptr<UpdateInformation>& information) { seen.information = information; });
    // Stores the state before Start is pressed, so the first entry is the state the page started
    // in.
    noteState();
    QObject::connect(&page(), &UpgradeS2ViewController::progressOfStep2Changed, &page(),
                     [this] { noteState(); });
    ASSERT_TRUE(window().tovNextButton()->isEnabled()) << "Start is disabled";
    window().tovNextButton()->click();
    // The update is over, for this fixture, when an alert appears; the whole run is served until
    // then.
    serveUntil([this] { return alert() != nullptr; }, eachPass);
}

void StageFixture::serveUntil(const std::function<bool()>& done, const std::function<void()>& eachPass) {
    // Wakes the loop while the stages are quiet.
    QTimer tick;
    // Without the 1 ms tick, processEvents with WaitForMoreEvents could block indefinitely while
    // no event arrives, and the done check would never run again.
    tick.start(std::chrono::milliseconds(1));
    // The limit is counted on the fast clock, not in real time. A stage that stops advancing the
    // clock is therefore not caught here.
    const double limit = clock.now() + kClockLimitSeconds;
    for (;;) {
        // done is checked before the limit, so a condition met right at the limit still passes.
        if (done()) {
            return;
        }
        if (clock.now() > limit) {
            ADD_FAILURE() << "still waiting after " << kClockLimitSeconds << " s of the clock";
            return;
        }
        if (eachPass) {
            eachPass();
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void StageFixture::noteState() {
    // When there is no state, "(none)" is stored, so its absence shows in the transcript as an
    // entry of its own.
    const std::string current = state().value_or("(none)");
    // Only a change is appended. Signals for states A, A, B leave the entries A and B, each with
    // the time it was first seen.
    if (seen.states.empty() || seen.states.back().state != current) {
        seen.states.push_back({current, clock.now()});
    }
}

void StageFixture::expectNothingHeld() const {
    EXPECT_EQ(usb.openHandleCount(), 0U);
    for (const std::shared_ptr<VirtualPrinter>& attached : bus.printers()) {
        // Each printer still on the bus must have no clients left and no claimed interfaces.
        EXPECT_EQ(attached->clientCount(), 0U);
        EXPECT_TRUE(attached->claimedInterfaces().empty());
    }
}

UpgradeS2ViewController& StageFixture::page() const {
    return window().tovUpgradeS2ViewController();
}

std::optional<std::string> StageFixture::state() const {
    return page().tovProgressOfStep2();
}

Status StageFixture::handedOverStatus() const {
    // Without a dictionary this records a failure and returns Success. A missing errStat also
    // counts as Success.
    EXPECT_NE(seen.information, nullptr) << "no dictionary reached the end handler";
    return seen.information != nullptr ? seen.information->errStat().value_or(Status::Success)
                                       : Status::Success;
}

} // namespace tov
