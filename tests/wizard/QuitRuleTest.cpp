#include "WizardFixture.h"
#include "app/MenuTags.h"
#include "app/UpdatePage.h"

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

    // Moves the wizard on to the step (never back) and leaves the update in the state.
    void putWizardAt(int step, ProgressState state) {
        if (step >= 2 && window().step() == 1) {
            enterState(ProgressState::Default);
            goToStepTwo();
        }
        if (step == 3 && window().step() == 2) {
            enterState(ProgressState::Default);
            goToStepThree();
        }
        ASSERT_EQ(window().step(), step);
        enterState(state);
    }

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
    using enum ProgressState;
    const struct {
        int step;
        ProgressState state;
        bool granted;
    } rows[] = {
        {1, Preparation, true},
        {2, Default, true},
        {2, Preparation, false},
        {2, RomSending, false},
        {2, RomWriting, false},
        {2, RomSendingInterruption, true},
        {2, RomWritingInterruption, true},
        {2, RomSuccess, true},
        {3, RomWriting, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "step " << row.step << ", state " << progressStateText(row.state));
        putWizardAt(row.step, row.state);
        const int beepsBefore = beeper.count;
        const auto terminationsBefore = terminations->count();
        EXPECT_EQ(app->mayQuit(), row.granted);
        EXPECT_EQ(app->quit(), row.granted);
        // A refusal is two beeps here (one per question) and nothing else.
        EXPECT_EQ(beeper.count - beepsBefore, row.granted ? 0 : 2);
        EXPECT_EQ(terminations->count() - terminationsBefore, row.granted ? 1 : 0);
    }
}

TEST_F(QuitRuleTest, EveryWayToEndPassesTheRule) {
    const struct {
        const char* what;
        std::function<void()> request;
    } ways[] = {
        {"window close button", [this] { window().close(); }},
        {"Quit menu entry", [this] { menuEntry(kMenuTagQuit)->trigger(); }},
        {"fatal alert",
         [this] {
             window().showAlert(Status::RomDataUnfit, 1);
             pressAlertDefault();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        for (const bool busy : {true, false}) {
            SCOPED_TRACE(busy ? "while sending" : "while idle");
            putWizardAt(2, busy ? ProgressState::RomSending : ProgressState::Default);
            window().show();
            const int beepsBefore = beeper.count;
            const auto terminationsBefore = terminations->count();
            way.request();
            serveEvents();
            EXPECT_EQ(beeper.count - beepsBefore, busy ? 1 : 0);
            EXPECT_EQ(terminations->count() - terminationsBefore, busy ? 0 : 1);
            if (std::string_view(way.what) == "window close button") {
                EXPECT_EQ(window().isVisible(), busy);
            }
        }
    }
}

TEST_F(QuitRuleTest, EndOnStepThreeEndsTheProgram) {
    putWizardAt(3, ProgressState::RomSuccess);
    ASSERT_TRUE(window().nextButton()->isEnabled());
    QTest::mouseClick(window().nextButton(), Qt::LeftButton);
    EXPECT_EQ(terminations->count(), 1);
    EXPECT_EQ(beeper.count, 0);
}

TEST_F(QuitRuleTest, TheQuitShortcutIsControlQ) {
    EXPECT_EQ(menuEntry(kMenuTagQuit)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

} // namespace
} // namespace tov
