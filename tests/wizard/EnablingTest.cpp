/*
 * Checks how the wizard window enables Cancel, Back and Next, colours its list of steps and swaps
 * pages. The tests set the step, the step-two progress state and the printer model directly, then
 * call updateUI. SetUp builds each window with ROM data 1.20A for product 0x1234. The table rows
 * run one after another in the same window, so each row sets every input it depends on.
 */
#include "WizardFixture.h"
#include "app/Localization.h"
#include "app/UpgradeS3ViewController.h"
#include "link/DeviceId.h"
#include "rom/RomFile.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS1ViewController.h"
#include "update/UpgradeS2ViewController.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace tov {
namespace {

class EnablingTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.20A");
        start();
    }

    // A printer in normal mode with the given firmware; none for no device model.
    void setPrinter(std::optional<std::string> version) const {
        if (!version) {
            app->setTovDeviceModel(nullptr);
            return;
        }
        auto device = std::make_shared<DeviceId>();
        device->setVersion(std::move(version));
        device->setIsNormalMode(true);
        app->setTovDeviceModel(device);
    }
};

// On step one Next is always on and Back always off. On step two in Default, Start is on only when
// there is no printer or the printer is older than 1.20A. Every other step-two state turns all
// three buttons off. Steps 3, 0 and 5 leave only End on.
TEST_F(EnablingTest, ButtonsFollowStepStateAndVersionGate) {
    using namespace Step2Progress;
    // An empty state; it disables everything on step two, like a running update.
    const std::optional<std::string_view> none;
    const struct {
        long step;
        std::optional<std::string_view> state;
        std::optional<std::string> printerVersion; // against ROM data 1.20A
        bool cancel, back, forward;
        const char* forwardKey;
    } rows[] = {
        {1, Default, "1.10A", true, false, true, "Button_Next"},
        {1, RomSending, "1.30A", true, false, true, "Button_Next"},
        {2, Default, std::nullopt, true, true, true, "Button_Start"},
        {2, Default, "1.10A", true, true, true, "Button_Start"},
        {2, Default, "1.20A", true, true, false, "Button_Start"},
        {2, Default, "1.30A", true, true, false, "Button_Start"},
        {2, Preparation, "1.10A", false, false, false, "Button_Start"},
        {2, RomSending, "1.10A", false, false, false, "Button_Start"},
        {2, RomWriting, "1.10A", false, false, false, "Button_Start"},
        {2, RomSendingInterruption, "1.10A", false, false, false, "Button_Start"},
        {2, RomWritingInterruption, "1.10A", false, false, false, "Button_Start"},
        {2, RomSuccess, "1.10A", false, false, false, "Button_Start"},
        {2, none, "1.10A", false, false, false, "Button_Start"},
        {3, Default, "1.10A", false, false, true, "Button_End"},
        {0, Default, "1.10A", false, false, true, "Button_End"},
        {5, Default, "1.10A", false, false, true, "Button_End"},
    };
    for (const auto& row : rows) {
        // The trace names the row, because the loop reports every failed row under the one test.
        SCOPED_TRACE(testing::Message()
                     << "step " << row.step << ", state " << std::string(row.state.value_or("(none)"))
                     << ", printer " << row.printerVersion.value_or("(none)"));
        setPrinter(row.printerVersion);
        // The state and the step are set before updateUI, which reads both together with the
        // printer.
        window().tovUpgradeS2ViewController().setTovProgressOfStep2(row.state);
        window().setTovUpgradeStep(row.step);
        window().updateUI();
        EXPECT_EQ(window().tovCancelButton()->isEnabled(), row.cancel);
        EXPECT_EQ(window().tovPreviousButton()->isEnabled(), row.back);
        EXPECT_EQ(window().tovNextButton()->isEnabled(), row.forward);
        EXPECT_EQ(window().tovNextButton()->text(), localized(row.forwardKey));
    }
}

// For each current step, that box's title and text take the black attributes and the other two
// take the gray ones; box titles stay localized whatever step is current.
TEST_F(EnablingTest, TheCurrentStepIsBlackAndTheOthersGray) {
    const auto colorOf = [](const QWidget* widget) { return widget->palette().color(QPalette::WindowText); };
    for (const long current : {1L, 2L, 3L}) {
        window().setTovUpgradeStep(current);
        window().updateUI();
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(testing::Message() << "current " << current << ", box " << step);
            const bool isCurrent = step == current;
            EXPECT_EQ(colorOf(window().tovStepBox(step)), isCurrent ? window().tovBlackTitleAttribute().color
                                                                    : window().tovGrayTitleAttribute().color);
            EXPECT_EQ(colorOf(window().tovStepField(step)), isCurrent
                                                                ? window().tovBlackTextAttribute().color
                                                                : window().tovGrayTextAttribute().color);
            EXPECT_EQ(window().tovStepBox(step)->title(),
                      localized(("Step" + std::to_string(step) + "_BoxTitle").c_str()));
        }
    }
    // Without a difference between black and gray, the colour checks above would pass whatever the
    // window did.
    EXPECT_NE(window().tovBlackTextAttribute().color, window().tovGrayTextAttribute().color);

    // Another step leaves the list as it was.
    window().setTovUpgradeStep(7);
    window().updateUI();
    EXPECT_EQ(colorOf(window().tovStepBox(3)), window().tovBlackTitleAttribute().color);
    EXPECT_EQ(colorOf(window().tovStepBox(1)), window().tovGrayTitleAttribute().color);
}

// Back on step two in Default returns to page one, keeps the step-two progress state and keeps the
// device model.
TEST_F(EnablingTest, BackReturnsToStepOneAndKeepsTheProgressState) {
    setPrinter("1.10A");
    window().changeViewControllerWithStep(2);
    window().setTovUpgradeStep(2);
    window().tovUpgradeS2ViewController().setTovProgressOfStep2(Step2Progress::Default);
    window().updateUI();
    ASSERT_TRUE(window().tovPreviousButton()->isEnabled());
    window().tovPreviousButton()->click();
    EXPECT_EQ(window().tovUpgradeStep(), 1);
    EXPECT_EQ(window().tovCurrentViewController(), &window().tovUpgradeS1ViewController());
    EXPECT_TRUE(window().tovUpgradeS1ViewController().tovView()->isVisible());
    EXPECT_FALSE(window().tovUpgradeS2ViewController().tovView()->isVisible());
    EXPECT_TRUE(window().tovNextButton()->isEnabled());
    EXPECT_FALSE(window().tovPreviousButton()->isEnabled());
    EXPECT_EQ(window().tovUpgradeS2ViewController().tovProgressOfStep2(), Step2Progress::Default);
    EXPECT_NE(app->tovDeviceModel(), nullptr);
}

// Steps 9 and 0 fall back to page three; the second {1, 1} row checks that page one comes back
// after page three.
TEST_F(EnablingTest, PageChangesShowOnePageAtATime) {
    const struct {
        long step;
        int page; // 1, 2 or 3
    } rows[] = {{2, 2}, {3, 3}, {1, 1}, {9, 3}, {0, 3}, {1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "step " << row.step);
        UpgradeViewController& page = window().changeViewControllerWithStep(row.step);
        window().setTovUpgradeStep(row.step);
        UpgradeViewController* const pages[] = {&window().tovUpgradeS1ViewController(),
                                                &window().tovUpgradeS2ViewController(),
                                                &window().tovUpgradeS3ViewController()};
        EXPECT_EQ(&page, pages[row.page - 1]);
        EXPECT_EQ(window().tovCurrentViewController(), &page);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pages[i]->tovView()->isVisible(), i == row.page - 1);
            // Only the shown page is parented to the upgrade view; the others are both hidden and
            // detached from it.
            EXPECT_EQ(pages[i]->tovView()->parentWidget() == window().tovUpgradeView(), i == row.page - 1);
        }
    }
}

} // namespace
} // namespace tov
