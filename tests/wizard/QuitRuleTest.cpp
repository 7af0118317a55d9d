/*
 * Checks the rule that decides whether the program may end. On step two, while the printer is
 * being prepared, sent ROM data or written, every request to end is refused with a beep and
 * nothing ends; in every other state the end goes ahead. Each test starts the wizard with a ROM
 * data file written by the fixture. It then forces the step and the step-two progress directly on
 * the window, so no printer or update has to run. Results are read from the fixture's beeper and
 * termination spy as counts taken before and after each request.
 */
#include "WizardFixture.h"
#include "app/MenuTags.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS2ViewController.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace tov {
namespace {

class QuitRuleTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.10A");
        start();
    }

    // Sets the step and the step-two progress straight on the window and its step-two controller;
    // the progress may be absent.
    void enterState(long step, std::optional<std::string_view> state) const {
        window().setTovUpgradeStep(step);
        window().tovUpgradeS2ViewController().setTovProgressOfStep2(state);
    }

    // Searches every top-level menu for the entry whose data holds the tag and returns null when
    // no entry carries it.
    QAction* menuEntry(int tag) const {
        for (QAction* item : window().menuBar()->actions()) {
            for (QAction* entry : item->menu()->actions()) {
                if (entry->data().toInt() == tag) {
                    return entry;
                }
            }
        }
        return nullptr;
    }
};

TEST_F(QuitRuleTest, RefusesOnlyWhileStepTwoIsChangingThePrinter) {
    using namespace Step2Progress;
    // Only step two with Preparation, RomSending or RomWriting refuses. The last row shows that a
    // state text outside the named constants counts as not busy.
    const struct {
        long step;
        std::optional<std::string_view> state;
        bool granted;
    } rows[] = {
        {1, Preparation, true},
        {3, RomWriting, true},
        {2, std::nullopt, true},
        {2, Default, true},
        {2, Preparation, false},
        {2, RomSending, false},
        {2, RomWriting, false},
        {2, RomSendingInterruption, true},
        {2, RomWritingInterruption, true},
        {2, RomSuccess, true},
        {2, std::string_view("Step2Progress_romsending"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "step " << row.step << ", state " << std::string(row.state.value_or("(none)")));
        enterState(row.step, row.state);
        const int beepsBefore = beeper.count;
        const auto terminationsBefore = terminations->count();
        EXPECT_EQ(app->applicationShouldTerminate() == AppController::TerminateReply::Now, row.granted);
        EXPECT_EQ(app->terminate(), row.granted);
        // A refusal is two beeps here (one per question) and nothing else.
        EXPECT_EQ(beeper.count - beepsBefore, row.granted ? 0 : 2);
        EXPECT_EQ(terminations->count() - terminationsBefore, row.granted ? 1 : 0);
    }
}

// Each way to end is tried once while busy and once while idle. Busy means one beep per request
// and no termination.
TEST_F(QuitRuleTest, EveryWayToEndPassesTheRule) {
    const struct {
        const char* what;
        std::function<void()> request;
    } ways[] = {
        {"window close button", [this] { window().close(); }},
        {"Quit menu entry", [this] { menuEntry(kMenuTagQuit)->trigger(); }},
        {"fatal alert",
         [this] {
             window().tov_showAlertWithErr(Status::RomDataUnfit, 1);
             pressAlertDefault();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        for (const bool busy : {true, false}) {
            SCOPED_TRACE(busy ? "while sending" : "while idle");
            // RomSending gives a busy step two; Default gives an idle one.
            enterState(2, busy ? Step2Progress::RomSending : Step2Progress::Default);
            window().show();
            const int beepsBefore = beeper.count;
            const auto terminationsBefore = terminations->count();
            way.request();
            // Closing and triggering can leave queued events, so these run before the counts are
            // read.
            serveEvents();
            EXPECT_EQ(beeper.count - beepsBefore, busy ? 1 : 0);
            EXPECT_EQ(terminations->count() - terminationsBefore, busy ? 0 : 1);
            if (std::string_view(way.what) == "window close button") {
                // A refused close must leave the window shown, and a granted one hides it.
                EXPECT_EQ(window().isVisible(), busy);
            }
        }
    }
}

// On step three with the update done, the Next button ends the program instead of leading on, and
// without a beep.
TEST_F(QuitRuleTest, EndOnStepThreeEndsTheProgram) {
    enterState(3, Step2Progress::RomSuccess);
    // The button's enabled state has to follow the forced step and progress, so the UI is
    // refreshed first.
    window().updateUI();
    ASSERT_TRUE(window().tovNextButton()->isEnabled());
    QTest::mouseClick(window().tovNextButton(), Qt::LeftButton);
    EXPECT_EQ(terminations->count(), 1);
    EXPECT_EQ(beeper.count, 0);
}

TEST_F(QuitRuleTest, TheQuitShortcutIsControlQ) {
    EXPECT_EQ(menuEntry(kMenuTagQuit)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

} // namespace
} // namespace tov
