#include "WizardFixture.h"
#include "app/ButtonStates.h"
#include "app/CompletionPage.h"
#include "app/Localization.h"
#include "app/PrinterCheckPage.h"
#include "app/UpdatePage.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tov {
namespace {

TEST(ButtonStates, FollowStepStateAndVersionGate) {
    using enum ProgressState;
    const struct {
        int step;
        ProgressState state;
        bool heldBack;
        ButtonStates buttons; // forward, back, cancel
    } rows[] = {
        {1, Default, false, {true, false, true}},
        {1, RomSending, true, {true, false, true}},
        {2, Default, false, {true, true, true}},
        {2, Default, true, {false, true, true}},
        {2, Preparation, false, {false, false, false}},
        {2, RomSending, false, {false, false, false}},
        {2, RomWriting, false, {false, false, false}},
        {2, RomSendingInterruption, false, {false, false, false}},
        {2, RomWritingInterruption, false, {false, false, false}},
        {2, RomSuccess, false, {false, false, false}},
        {3, Default, false, {true, false, false}},
        {3, RomSuccess, true, {true, false, false}},
        {0, Default, false, {true, false, false}},
        {5, Default, false, {true, false, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "step " << row.step << ", " << progressStateText(row.state)
                                        << (row.heldBack ? ", held back" : ""));
        EXPECT_EQ(buttonStatesFor(row.step, row.state, row.heldBack), row.buttons);
    }
}

class EnablingTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.20A");
        start();
    }

    void expectButtons(bool forward, bool back, bool cancel, const char* forwardKey) const {
        EXPECT_EQ(window().nextButton()->isEnabled(), forward);
        EXPECT_EQ(window().backButton()->isEnabled(), back);
        EXPECT_EQ(window().cancelButton()->isEnabled(), cancel);
        EXPECT_EQ(window().nextButton()->text(), localized(forwardKey));
    }
};

TEST_F(EnablingTest, TheWindowsButtonsFollowTheUpdateAndTheVersionGate) {
    expectButtons(true, false, true, "Button_Next");
    const struct {
        const char* printerVersion; // against ROM data 1.20A
        bool start;
    } printers[] = {{"1.10A", true}, {"1.20A", false}, {"1.30A", false}};
    for (const auto& printer : printers) {
        SCOPED_TRACE(printer.printerVersion);
        goToStepTwo(printer.printerVersion);
        expectButtons(printer.start, true, true, "Button_Start");
        window().backButton()->click();
        TearDown();
        start();
    }
    goToStepTwo("1.10A");
    using enum ProgressState;
    for (const ProgressState state :
         {Preparation, RomSending, RomWriting, RomSendingInterruption, RomWritingInterruption, RomSuccess}) {
        SCOPED_TRACE(progressStateText(state));
        enterState(state);
        expectButtons(false, false, false, "Button_Start");
    }
    enterState(Default);
    expectButtons(true, true, true, "Button_Start");
    goToStepThree();
    expectButtons(true, false, false, "Button_End");
}

TEST_F(EnablingTest, TheCurrentStepIsBlackAndTheOthersGray) {
    const auto colorOf = [](const QWidget* widget) { return widget->palette().color(QPalette::WindowText); };
    for (const int current : {1, 2, 3}) {
        if (current == 2) {
            goToStepTwo();
        } else if (current == 3) {
            goToStepThree();
        }
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(testing::Message() << "current " << current << ", box " << step);
            const bool isCurrent = step == current;
            EXPECT_EQ(colorOf(window().stepBox(step)), isCurrent ? window().currentTitleAttribute().color
                                                                 : window().otherTitleAttribute().color);
            EXPECT_EQ(colorOf(window().stepField(step)), isCurrent ? window().currentTextAttribute().color
                                                                   : window().otherTextAttribute().color);
            EXPECT_EQ(window().stepBox(step)->title(), localized(("Step" + std::to_string(step) + "_BoxTitle").c_str()));
        }
    }
    EXPECT_NE(window().currentTextAttribute().color, window().otherTextAttribute().color);
}

TEST_F(EnablingTest, BackReturnsToStepOneAndKeepsTheUpdateIdle) {
    goToStepTwo("1.10A");
    ASSERT_TRUE(window().backButton()->isEnabled());
    window().backButton()->click();
    EXPECT_EQ(window().step(), 1);
    EXPECT_EQ(&window().currentPage(), &window().printerCheckPage());
    EXPECT_TRUE(window().printerCheckPage().isVisible());
    EXPECT_FALSE(updatePage().isVisible());
    EXPECT_TRUE(window().nextButton()->isEnabled());
    EXPECT_FALSE(window().backButton()->isEnabled());
    EXPECT_EQ(updatePage().state(), ProgressState::Default);
    EXPECT_TRUE(app->plan().printer.has_value());
}

TEST_F(EnablingTest, PageChangesShowOnePageAtATime) {
    const auto expectOnly = [this](const WizardPage& shown) {
        const WizardPage* const pages[] = {&window().printerCheckPage(), &updatePage(), &window().completionPage()};
        EXPECT_EQ(&window().currentPage(), &shown);
        for (const WizardPage* page : pages) {
            EXPECT_EQ(page->isVisible(), page == &shown);
            EXPECT_EQ(page->parentWidget() == window().pageArea(), page == &shown);
        }
    };
    expectOnly(window().printerCheckPage());
    goToStepTwo();
    expectOnly(updatePage());
    window().backButton()->click();
    expectOnly(window().printerCheckPage());
    window().nextButton()->click();
    expectOnly(updatePage());
    goToStepThree();
    expectOnly(window().completionPage());
}

// The second click of a double-click on Next lands on Start: it must not start the update before
// the user has seen the printer and the versions. Nor may Next act right after Back.
TEST_F(EnablingTest, ADoubleClickOnNextStopsOnStepTwoWithoutStarting) {
    (void)attachPrinter(0x1234, "10", "1.10A");
    QTest::mouseClick(window().nextButton(), Qt::LeftButton);
    QTest::mouseClick(window().nextButton(), Qt::LeftButton);
    EXPECT_EQ(window().step(), 2);
    EXPECT_EQ(updatePage().state(), ProgressState::Default);
    EXPECT_TRUE(window().cancelButton()->isEnabled());

    QTest::mouseClick(window().backButton(), Qt::LeftButton);
    ASSERT_EQ(window().step(), 1);
    QTest::mouseClick(window().nextButton(), Qt::LeftButton);
    EXPECT_EQ(window().step(), 1) << "Next acted at once after Back";

    // A click of its own, once the double-click interval is over, goes on as ever.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(window().nextButton(), Qt::LeftButton);
    EXPECT_EQ(window().step(), 2);
    EXPECT_EQ(alert(), nullptr);
}

} // namespace
} // namespace tov
