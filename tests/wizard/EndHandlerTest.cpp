/*
 * Calls the window's endRomWriteWithInformation directly with hand-built UpdateInformation to
 * check which step, closing text, buttons and alert follow the end of an update. SetUp puts the
 * window on step two with ROM data 1.20A. The table tests call SetUp and TearDown again for each
 * row, so every row starts from a fresh window. terminations is expected to count one only for
 * rows that end the program once their alert is answered.
 */
#include "WizardFixture.h"
#include "app/Localization.h"
#include "app/UpgradeS3ViewController.h"
#include "update/Step2Progress.h"
#include "update/UpdateInformation.h"
#include "update/UpgradeS2ViewController.h"

#include <QLabel>
#include <QPushButton>

namespace tov {
namespace {

class EndHandlerTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.20A");
        start();
        window().changeViewControllerWithStep(2);
        window().setTovUpgradeStep(2);
    }
};

// Step3_Text_002 is chosen when ISZAVI is true or UpdateMode is 4, otherwise Step3_Text_001. The
// fifth row shows that mode 4 is enough even with ISZAVI false; the third shows that mode 1 alone
// gives 001.
TEST_F(EndHandlerTest, SuccessMovesToStepThreeWithTheClosingTextAndTheNotice) {
    const struct {
        const char* what;
        std::optional<bool> isZAVI;
        std::optional<std::int64_t> updateMode;
        const char* text;
    } rows[] = {
        {"XML command sent", true, 1, "Step3_Text_002"},
        {"already in flush mode", std::nullopt, 4, "Step3_Text_002"},
        {"command-language blocks sent", std::nullopt, 1, "Step3_Text_001"},
        {"neither entry", std::nullopt, std::nullopt, "Step3_Text_001"},
        {"ISZAVI false and flush mode", false, 4, "Step3_Text_002"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        window().tovUpgradeS2ViewController().setTovProgressOfStep2(Step2Progress::RomSuccess);
        auto information = std::make_shared<UpdateInformation>();
        information->setErrStat(Status::Success);
        if (row.isZAVI) {
            information->setBool(InformationKey::ISZAVI, *row.isZAVI);
        }
        if (row.updateMode) {
            information->set(InformationKey::UpdateMode, *row.updateMode);
        }
        window().endRomWriteWithInformation(information);

        EXPECT_EQ(window().tovUpgradeStep(), 3);
        EXPECT_EQ(window().tovCurrentViewController(), &window().tovUpgradeS3ViewController());
        EXPECT_EQ(window().tovUpgradeS3ViewController().tovMessageField()->text(), localized(row.text));
        EXPECT_TRUE(window().tovNextButton()->isEnabled());
        EXPECT_EQ(window().tovNextButton()->text(), localized("Button_End"));
        EXPECT_FALSE(window().tovCancelButton()->isEnabled());
        EXPECT_FALSE(window().tovPreviousButton()->isEnabled());
        // Success ends with an information PopUp alert, and answering it does not end the program.
        expectAlert("PopUp");
        EXPECT_EQ(alert()->icon(), QMessageBox::Information);
        pressAlertDefault();
        EXPECT_EQ(terminations->count(), 0);
        TearDown();
    }
}

// From Default, the ErrStat code picks the alert, a missing entry gives Error_006, and 0xB01 gives
// Error_007 and ends the program. From the interrupted states the buttons stay off and the program
// always ends; RomWritingInterruption gives Error_009 whatever the code.
TEST_F(EndHandlerTest, FailureShowsTheAlertOfTheStateAndStaysOnStepTwo) {
    using namespace Step2Progress;
    const struct {
        std::string_view state;
        std::optional<std::uint32_t> status; // none: no "ErrStat" entry
        const char* key;
        bool ends;
        bool buttonsBack; // Start, Back and Cancel enabled again
    } rows[] = {
        {Default, 0x9004, "Error_003", false, true},
        {Default, 0x9003, "Error_004", false, true},
        {Default, 0x900F, "Error_012", false, true},
        {Default, 0x900B, "Error_006", false, true},
        {Default, std::nullopt, "Error_006", false, true},
        {Default, 0xB01, "Error_007", true, true},
        {RomSendingInterruption, 0x900F, "Error_008", true, false},
        {RomSendingInterruption, 0xB01, "Error_006", true, false},
        {RomSendingInterruption, std::nullopt, "Error_006", true, false},
        {RomWritingInterruption, 0x9011, "Error_009", true, false},
        {RomWritingInterruption, 0x9004, "Error_009", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << std::string(row.state) << " " << std::hex << row.status.value_or(0));
        SetUp();
        // With no device model no version check applies, so Start's state depends only on the
        // outcome of the update.
        app->setTovDeviceModel(nullptr); // no version gate
        window().tovUpgradeS2ViewController().setTovProgressOfStep2(row.state);
        auto information = std::make_shared<UpdateInformation>();
        if (row.status) {
            information->setErrStat(static_cast<Status>(*row.status));
        }
        window().endRomWriteWithInformation(information);
        EXPECT_EQ(window().tovUpgradeStep(), 2);
        EXPECT_EQ(window().tovNextButton()->isEnabled(), row.buttonsBack);
        EXPECT_EQ(window().tovPreviousButton()->isEnabled(), row.buttonsBack);
        EXPECT_EQ(window().tovCancelButton()->isEnabled(), row.buttonsBack);
        expectAlert(row.key);
        pressAlertDefault();
        EXPECT_EQ(terminations->count(), row.ends ? 1 : 0);
        TearDown();
    }
}

// Start with no printer leaves the state at Default and step two, shows Error_007, and ends the
// program once it is answered.
TEST_F(EndHandlerTest, StartWithoutAPrinterEndsWithMissingRomData) {
    app->setTovDeviceModel(nullptr);
    window().updateUI();
    ASSERT_TRUE(window().tovNextButton()->isEnabled());
    window().tovNextButton()->click();
    EXPECT_EQ(window().tovUpgradeS2ViewController().tovProgressOfStep2(), Step2Progress::Default);
    EXPECT_EQ(window().tovUpgradeStep(), 2);
    expectAlert("Error_007");
    pressAlertDefault();
    EXPECT_EQ(terminations->count(), 1);
}

} // namespace
} // namespace tov
