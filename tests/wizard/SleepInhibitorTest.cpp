#include "MockLoginManager.h"
#include "WizardFixture.h"
#include "app/Localization.h"
#include "app/PrinterChangeGuard.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS2ViewController.h"

#include <QSignalSpy>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tov {
namespace {

using Kind = MockLoginManager::Kind;

// The wizard with its guard on a private bus, the mock login manager on it or not.
class SleepInhibitorTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.10A");
        start();
        window().setTovUpgradeStep(2);
    }

    void TearDown() override {
        guard.reset();
        WizardFixture::TearDown();
    }

    // Starts the bus (and the login manager) and the guard with a connection to it.
    void startGuard(Kind kind, int answerTimeoutMs = SleepInhibitor::kDefaultAnswerTimeoutMs) {
        logind = std::make_unique<MockLoginManager>(kind);
        ASSERT_TRUE(logind->startError().isEmpty()) << logind->startError().toStdString();
        guard = std::make_unique<PrinterChangeGuard>(*app, logind->programConnection(), answerTimeoutMs);
    }

    [[nodiscard]] const SleepInhibitor& inhibitor() const { return guard->sleepInhibitor(); }
    [[nodiscard]] UpgradeS2ViewController& page() const { return window().tovUpgradeS2ViewController(); }

    // Enters the state and lets a request for the lock be answered.
    void enter(std::optional<std::string_view> state) const {
        page().setTovProgressOfStep2(state);
        waitForAnswer();
    }

    void waitForAnswer() const {
        if (inhibitor().isAsking()) {
            QSignalSpy answered(&inhibitor(), &SleepInhibitor::answered);
            ASSERT_TRUE(answered.wait(60000)) << "the request for the lock was never answered";
        }
    }

    std::unique_ptr<MockLoginManager> logind;
    std::unique_ptr<PrinterChangeGuard> guard;
};

TEST_F(SleepInhibitorTest, TheLockIsHeldExactlyWhileThePrinterIsBeingChanged) {
    using namespace Step2Progress;
    struct Step {
        std::optional<std::string_view> state;
        bool locked;
    };
    const struct {
        const char* path;
        std::vector<Step> steps;
    } paths[] = {
        {"update succeeds",
         {{Preparation, true}, {RomSending, true}, {RomWriting, true}, {RomSuccess, false}}},
        {"mode shift fails", {{Preparation, true}, {Default, false}}},
        {"printer not reopened after the shift", {{Preparation, true}, {RomWritingInterruption, false}}},
        {"sending fails", {{Preparation, true}, {RomSending, true}, {RomSendingInterruption, false}}},
        {"writing fails",
         {{Preparation, true}, {RomSending, true}, {RomWriting, true}, {RomWritingInterruption, false}}},
        {"page torn down while sending", {{Preparation, true}, {RomSending, true}, {std::nullopt, false}}},
    };
    startGuard(Kind::BusWithLoginManager);
    for (const auto& path : paths) {
        SCOPED_TRACE(path.path);
        enter(Default);
        ASSERT_TRUE(logind->inhibitorsOnceThereAre(0).empty());
        const int requestsBefore = logind->inhibitRequests();
        for (const Step& step : path.steps) {
            SCOPED_TRACE(std::string(step.state.value_or("(no state)")));
            enter(step.state);
            EXPECT_EQ(inhibitor().isHeld(), step.locked);
            EXPECT_EQ(logind->inhibitorsOnceThereAre(step.locked ? 1 : 0).size(), step.locked ? 1U : 0U);
        }
        // One lock for the whole change, not one per stage.
        EXPECT_EQ(logind->inhibitRequests() - requestsBefore, 1);
    }
}

TEST_F(SleepInhibitorTest, TheLockBlocksSleepShutdownAndIdleAndSaysWhy) {
    startGuard(Kind::BusWithLoginManager);
    enter(Step2Progress::Preparation);
    const auto held = logind->inhibitorsOnceThereAre(1);
    ASSERT_EQ(held.size(), 1U);
    EXPECT_EQ(held[0].what.toStdString(), "sleep:shutdown:idle");
    EXPECT_EQ(held[0].mode.toStdString(), "block");
    EXPECT_EQ(held[0].who, app->applicationName());
    EXPECT_EQ(held[0].why, localized("InhibitReason"));
    EXPECT_FALSE(held[0].why.isEmpty());
}

TEST_F(SleepInhibitorTest, StatesOutsideTheChangeNeverAskForALock) {
    using namespace Step2Progress;
    startGuard(Kind::BusWithLoginManager);
    for (const std::string_view state :
         {Default, RomSendingInterruption, RomWritingInterruption, RomSuccess}) {
        SCOPED_TRACE(std::string(state));
        enter(state);
        EXPECT_FALSE(inhibitor().isAsking());
    }
    EXPECT_EQ(logind->inhibitRequests(), 0);
}

TEST_F(SleepInhibitorTest, StartRefusedForAMissingPrinterTakesNoLock) {
    startGuard(Kind::BusWithLoginManager);
    ASSERT_EQ(app->tovDeviceModel(), nullptr);
    page().shitfFRomMode();
    waitForAnswer();
    EXPECT_EQ(page().tovProgressOfStep2(), Step2Progress::Default);
    EXPECT_EQ(logind->inhibitRequests(), 0);
}

TEST_F(SleepInhibitorTest, TheWindowDoesNotWaitForTheLoginManager) {
    startGuard(Kind::BusWithLoginManager);
    page().setTovProgressOfStep2(Step2Progress::Preparation);
    // Back from the state change with the request still on its way.
    EXPECT_TRUE(inhibitor().isAsking());
    EXPECT_FALSE(inhibitor().isHeld());
    waitForAnswer();
    EXPECT_TRUE(inhibitor().isHeld());
}

TEST_F(SleepInhibitorTest, ALockArrivingAfterTheChangeEndedIsLetGo) {
    startGuard(Kind::BusWithLoginManager);
    page().setTovProgressOfStep2(Step2Progress::Preparation);
    page().setTovProgressOfStep2(Step2Progress::Default);
    waitForAnswer();
    EXPECT_FALSE(inhibitor().isHeld());
    EXPECT_TRUE(logind->inhibitorsOnceThereAre(0).empty());
}

TEST_F(SleepInhibitorTest, AChangeResumedBeforeTheAnswerKeepsTheOneLock) {
    startGuard(Kind::BusWithLoginManager);
    page().setTovProgressOfStep2(Step2Progress::Preparation);
    page().setTovProgressOfStep2(Step2Progress::Default);
    page().setTovProgressOfStep2(Step2Progress::Preparation);
    waitForAnswer();
    EXPECT_TRUE(inhibitor().isHeld());
    EXPECT_EQ(logind->inhibitorsOnceThereAre(1).size(), 1U);
    EXPECT_EQ(logind->inhibitRequests(), 1);
}

TEST_F(SleepInhibitorTest, TheLockEndsWithTheProgram) {
    startGuard(Kind::BusWithLoginManager);
    enter(Step2Progress::RomWriting);
    ASSERT_EQ(logind->inhibitorsOnceThereAre(1).size(), 1U);
    guard.reset();
    EXPECT_TRUE(logind->inhibitorsOnceThereAre(0).empty());
}

TEST_F(SleepInhibitorTest, WithoutALoginManagerTheUpdateGoesOnWithoutALock) {
    const struct {
        const char* what;
        std::function<void()> setUp;
    } cases[] = {
        {"bus without a login manager", [this] { startGuard(Kind::BusOnly); }},
        {"login manager that hangs",
         [this] {
             startGuard(Kind::BusWithLoginManager, 200);
             logind->answerInhibitAfter(3);
         }},
        {"no bus at all",
         [this] {
             guard = std::make_unique<PrinterChangeGuard>(
                 *app, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                     QStringLiteral("no-bus")));
         }},
    };
    using namespace Step2Progress;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        page().setTovProgressOfStep2(Default);
        testCase.setUp();
        for (const std::string_view state : {Preparation, RomSending, RomWriting}) {
            SCOPED_TRACE(std::string(state));
            enter(state);
            EXPECT_FALSE(inhibitor().isHeld());
            EXPECT_FALSE(inhibitor().isAsking());
            EXPECT_EQ(page().tovProgressOfStep2(), state);
            // The quit rule still holds.
            EXPECT_EQ(app->applicationShouldTerminate(), AppController::TerminateReply::Cancel);
        }
        enter(RomSuccess);
        guard.reset();
        logind.reset();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

} // namespace
} // namespace tov
