/*
 * Checks that the printer change guard takes a sleep, shutdown and idle lock from the login
 * manager over D-Bus exactly while step two is changing the printer. The lock must be let go when
 * the change ends or the guard is destroyed. Each test reaches step two, then builds a mock login
 * manager on a private bus and a guard connected to it. The guard's inhibitor asks for the lock
 * without blocking, so tests either wait for its answered signal or check the state while the
 * request is still out. A missing bus, a missing login manager and a login manager too slow to
 * answer must all leave the update running without a lock.
 */
#include "MockLoginManager.h"
#include "WizardFixture.h"
#include "app/Localization.h"
#include "app/PrinterChangeGuard.h"
#include "app/UpdatePage.h"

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
        goToStepTwo();
    }

    // The guard was built on the app, so it is released before the fixture tears the app down.
    void TearDown() override {
        guard.reset();
        WizardFixture::TearDown();
    }

    // Starts the bus (and the login manager) and the guard with a connection to it.
    void startGuard(Kind kind, int answerTimeoutMs = SleepInhibitor::kDefaultAnswerTimeoutMs) {
        // A new login manager replaces any earlier one, and the guard gets the program-side
        // connection to its bus.
        logind = std::make_unique<MockLoginManager>(kind);
        ASSERT_TRUE(logind->startError().isEmpty()) << logind->startError().toStdString();
        guard = std::make_unique<PrinterChangeGuard>(*app, logind->programConnection(), answerTimeoutMs);
    }

    [[nodiscard]] const SleepInhibitor& inhibitor() const { return guard->sleepInhibitor(); }
    [[nodiscard]] UpdatePage& page() const { return updatePage(); }

    // Enters the state and lets a request for the lock be answered.
    void enter(ProgressState state) const {
        enterState(state);
        waitForAnswer();
    }

    // Waits only while a request is outstanding. A minute is allowed before the test fails, far
    // beyond the shortened timeout used for the hanging case.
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
    using enum ProgressState;
    struct Step {
        ProgressState state;
        bool locked;
    };
    // Every path starts from Default, passes through Preparation and ends in RomSuccess or a
    // failure state, and each of those ends must drop the lock.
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
    };
    startGuard(Kind::BusWithLoginManager);
    for (const auto& path : paths) {
        SCOPED_TRACE(path.path);
        enter(Default);
        // Confirms that the previous path left no lock behind before requests are counted for this
        // one.
        ASSERT_TRUE(logind->inhibitorsOnceThereAre(0).empty());
        const int requestsBefore = logind->inhibitRequests();
        for (const Step& step : path.steps) {
            SCOPED_TRACE(std::string(progressStateText(step.state)));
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
    enter(ProgressState::Preparation);
    const auto held = logind->inhibitorsOnceThereAre(1);
    ASSERT_EQ(held.size(), 1U);
    // The blocked operations are recorded as one colon-separated list. Block mode, unlike delay,
    // holds them off until the lock is released.
    EXPECT_EQ(held[0].what.toStdString(), "sleep:shutdown:idle");
    EXPECT_EQ(held[0].mode.toStdString(), "block");
    EXPECT_EQ(held[0].who, app->applicationName());
    EXPECT_EQ(held[0].why, localized("InhibitReason"));
    EXPECT_FALSE(held[0].why.isEmpty());
}

TEST_F(SleepInhibitorTest, StatesOutsideTheChangeNeverAskForALock) {
    using enum ProgressState;
    startGuard(Kind::BusWithLoginManager);
    for (const ProgressState state : {Default, RomSendingInterruption, RomWritingInterruption, RomSuccess}) {
        SCOPED_TRACE(std::string(progressStateText(state)));
        enter(state);
        EXPECT_FALSE(inhibitor().isAsking());
    }
    EXPECT_EQ(logind->inhibitRequests(), 0);
}

TEST_F(SleepInhibitorTest, StartRefusedForAMissingPrinterTakesNoLock) {
    startGuard(Kind::BusWithLoginManager);
    // Removing the printer from the plan makes startUpdate refuse with Error_007, and that refusal
    // must come before any lock is asked for.
    app->plan().printer.reset();
    page().startUpdate();
    waitForAnswer();
    EXPECT_EQ(page().state(), ProgressState::Default);
    expectAlert("Error_007");
    EXPECT_EQ(logind->inhibitRequests(), 0);
}

TEST_F(SleepInhibitorTest, TheWindowDoesNotWaitForTheLoginManager) {
    startGuard(Kind::BusWithLoginManager);
    // enterState is used instead of enter, so the checks below run before any answer is awaited.
    enterState(ProgressState::Preparation);
    // Back from the state change with the request still on its way.
    EXPECT_TRUE(inhibitor().isAsking());
    EXPECT_FALSE(inhibitor().isHeld());
    waitForAnswer();
    EXPECT_TRUE(inhibitor().isHeld());
}

TEST_F(SleepInhibitorTest, ALockArrivingAfterTheChangeEndedIsLetGo) {
    startGuard(Kind::BusWithLoginManager);
    // The change ends before the answer arrives, so the lock granted late must be released at
    // once.
    enterState(ProgressState::Preparation);
    enterState(ProgressState::Default);
    waitForAnswer();
    EXPECT_FALSE(inhibitor().isHeld());
    EXPECT_TRUE(logind->inhibitorsOnceThereAre(0).empty());
}

// Preparation, Default and Preparation again before the answer must end with a single request and
// a single held lock.
TEST_F(SleepInhibitorTest, AChangeResumedBeforeTheAnswerKeepsTheOneLock) {
    startGuard(Kind::BusWithLoginManager);
    enterState(ProgressState::Preparation);
    enterState(ProgressState::Default);
    enterState(ProgressState::Preparation);
    waitForAnswer();
    EXPECT_TRUE(inhibitor().isHeld());
    EXPECT_EQ(logind->inhibitorsOnceThereAre(1).size(), 1U);
    EXPECT_EQ(logind->inhibitRequests(), 1);
}

TEST_F(SleepInhibitorTest, TheLockEndsWithTheProgram) {
    startGuard(Kind::BusWithLoginManager);
    enter(ProgressState::RomWriting);
    ASSERT_EQ(logind->inhibitorsOnceThereAre(1).size(), 1U);
    // Destroying the guard releases the held lock, as ending the program does.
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
             // The guard gives up after 200 ms, before the delayed answer arrives, so it ends up
             // neither holding nor asking.
             startGuard(Kind::BusWithLoginManager, 200);
             logind->answerInhibitAfter(3);
         }},
        {"no bus at all",
         [this] {
             // The connection points at a bus path that does not exist. Its named connection is
             // removed at the end of the test.
             guard = std::make_unique<PrinterChangeGuard>(
                 *app, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                     QStringLiteral("no-bus")));
         }},
    };
    using enum ProgressState;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Each case starts from Default so the previous case's state does not carry over.
        enterState(Default);
        testCase.setUp();
        for (const ProgressState state : {Preparation, RomSending, RomWriting}) {
            SCOPED_TRACE(std::string(progressStateText(state)));
            enter(state);
            EXPECT_FALSE(inhibitor().isHeld());
            EXPECT_FALSE(inhibitor().isAsking());
            EXPECT_EQ(page().state(), state);
            // The quit rule still holds.
            EXPECT_FALSE(app->mayQuit());
        }
        // The change is ended before the guard and login manager are dropped for the next case.
        enter(RomSuccess);
        guard.reset();
        logind.reset();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

} // namespace
} // namespace tov
