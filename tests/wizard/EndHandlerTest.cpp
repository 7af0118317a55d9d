#include "WizardFixture.h"
#include "app/CompletionPage.h"
#include "app/Localization.h"
#include "app/UpdatePage.h"

#include <QLabel>
#include <QPushButton>

namespace tov {
namespace {

class EndHandlerTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.20A");
        start();
        goToStepTwo();
    }
};

TEST_F(EndHandlerTest, SuccessMovesToStepThreeWithTheClosingTextAndTheNotice) {
    const struct {
        const char* what;
        bool sentXmlCommand;
        std::optional<RomMode> romModeAtShift;
        const char* text;
    } rows[] = {
        {"XML command sent", true, RomMode::NormalReady, "Step3_Text_002"},
        {"already in flush mode", false, RomMode::Flush, "Step3_Text_002"},
        {"command-language blocks sent", false, RomMode::NormalReady, "Step3_Text_001"},
        {"no shift noted", false, std::nullopt, "Step3_Text_001"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        enterState(ProgressState::RomSuccess);
        updatePage().updateEnded(UpdateOutcome{Status::Success, row.romModeAtShift, row.sentXmlCommand});

        EXPECT_EQ(window().step(), 3);
        EXPECT_EQ(&window().currentPage(), &window().completionPage());
        EXPECT_EQ(window().completionPage().messageField()->text(), localized(row.text));
        EXPECT_TRUE(window().nextButton()->isEnabled());
        EXPECT_EQ(window().nextButton()->text(), localized("Button_End"));
        EXPECT_FALSE(window().cancelButton()->isEnabled());
        EXPECT_FALSE(window().backButton()->isEnabled());
        expectAlert("PopUp");
        EXPECT_EQ(alert()->icon(), QMessageBox::Information);
        pressAlertDefault();
        EXPECT_EQ(terminations->count(), 0);
    }
}

TEST_F(EndHandlerTest, FailureShowsTheAlertOfTheStateAndStaysOnStepTwo) {
    using enum ProgressState;
    const struct {
        ProgressState state;
        std::uint32_t status;
        const char* key;
        bool ends;
        bool buttonsBack; // Start, Back and Cancel enabled again
    } rows[] = {
        {Default, 0x9004, "Error_003", false, true},
        {Default, 0x9003, "Error_004", false, true},
        {Default, 0x900F, "Error_012", false, true},
        {Default, 0x900B, "Error_006", false, true},
        {Default, 0xB01, "Error_007", true, true},
        {RomSendingInterruption, 0x900F, "Error_008", true, false},
        {RomSendingInterruption, 0xB01, "Error_006", true, false},
        {RomWritingInterruption, 0x9011, "Error_009", true, false},
        {RomWritingInterruption, 0x9004, "Error_009", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << progressStateText(row.state) << " " << std::hex << row.status);
        TearDown();
        SetUp();
        app->plan().printer.reset(); // no version gate
        enterState(row.state);
        updatePage().updateEnded(UpdateOutcome{static_cast<Status>(row.status), std::nullopt, false});
        EXPECT_EQ(window().step(), 2);
        EXPECT_EQ(window().nextButton()->isEnabled(), row.buttonsBack);
        EXPECT_EQ(window().backButton()->isEnabled(), row.buttonsBack);
        EXPECT_EQ(window().cancelButton()->isEnabled(), row.buttonsBack);
        expectAlert(row.key);
        pressAlertDefault();
        EXPECT_EQ(terminations->count(), row.ends ? 1 : 0);
    }
}

TEST_F(EndHandlerTest, StartWithoutAPrinterEndsWithMissingRomData) {
    app->plan().printer.reset();
    window().refresh();
    ASSERT_TRUE(window().nextButton()->isEnabled());
    window().nextButton()->click();
    EXPECT_EQ(updatePage().state(), ProgressState::Default);
    EXPECT_EQ(window().step(), 2);
    expectAlert("Error_007");
    pressAlertDefault();
    EXPECT_EQ(terminations->count(), 1);
}

} // namespace
} // namespace tov
