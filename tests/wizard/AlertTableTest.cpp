/*
 * Checks chooseAlert against a table of cases keyed by upgrade step, Step2Progress state and
 * status, each giving the message key, alert type, style and default button key. It also checks
 * the fixed choice that cancelConfirmation returns. The rows map out the rules: step 1 always
 * carries "Button_OK", step 2 depends first on the state and then on the status, and any other
 * step gets the informational "PopUp" notice.
 */
#include "app/AlertTable.h"

#include "update/Step2Progress.h"

#include <gtest/gtest.h>
#include <string>

namespace tov {
namespace {

// One expected choice; the test works on message keys, so nothing here depends on localization.
struct AlertRow {
    long step;
    // nullopt stands for no progress state; rows also pass the named Step2Progress values or a
    // literal text.
    std::optional<std::string_view> state;
    // Held as a plain number and cast at the call, so codes outside the named ones, such as
    // 0x12345 or 0x200, can be tried as well.
    std::uint32_t status;
    const char* key;
    AlertType type;
    AlertStyle style;
    const char* buttonKey; // null: the toolkit's own title
};

// Short names that keep each table row on one line.
constexpr auto kNotice = AlertType::Notice;
constexpr auto kFatal = AlertType::Fatal;
constexpr auto kWarning = AlertStyle::Warning;
constexpr auto kCritical = AlertStyle::Critical;
constexpr auto kInformational = AlertStyle::Informational;

TEST(AlertTable, ChoosesTheAlertByStepProgressStateAndStatus) {
    using namespace Step2Progress;
    const std::optional<std::string_view> none;
    // At step 2 with Default or Preparation, 0x9004, 0x9003, 0x900F and 0xB01 pick their own key,
    // while others, 0 and 0x200 among them, give Error_006. After RomSendingInterruption only
    // 0x900F differs. Every other state, none included, gives Error_009.
    const AlertRow rows[] = {
        // Step 1: start-up tests and the printer check, all with the "Button_OK" title.
        {1, none, 0x8001, "Error_001", kFatal, kWarning, "Button_OK"},
        {1, none, 0x9004, "Error_003", kNotice, kWarning, "Button_OK"},
        {1, none, 0x9003, "Error_004", kNotice, kWarning, "Button_OK"},
        {1, none, 0xB01, "Error_007", kFatal, kWarning, "Button_OK"},
        {1, none, 0x900B, "Error_003", kNotice, kWarning, "Button_OK"},
        {1, none, 0x900C, "Error_003", kNotice, kWarning, "Button_OK"},
        {1, none, 0x200, "Error_003", kNotice, kWarning, "Button_OK"},
        {1, none, 0x12345, "Error_003", kNotice, kWarning, "Button_OK"},
        {1, Default, 0x900F, "Error_003", kNotice, kWarning, "Button_OK"},
        // Step 2, idle or preparing: a failed mode shift.
        {2, Default, 0xB01, "Error_007", kFatal, kWarning, nullptr},
        {2, Default, 0x9004, "Error_003", kNotice, kWarning, nullptr},
        {2, Default, 0x9003, "Error_004", kNotice, kWarning, nullptr},
        {2, Default, 0x900F, "Error_012", kNotice, kWarning, nullptr},
        {2, Default, 0x900B, "Error_006", kNotice, kWarning, nullptr},
        {2, Default, 0, "Error_006", kNotice, kWarning, nullptr},
        {2, Preparation, 0xB01, "Error_007", kFatal, kWarning, nullptr},
        {2, Preparation, 0x9004, "Error_003", kNotice, kWarning, nullptr},
        {2, Preparation, 0x9003, "Error_004", kNotice, kWarning, nullptr},
        {2, Preparation, 0x900F, "Error_012", kNotice, kWarning, nullptr},
        {2, Preparation, 0x200, "Error_006", kNotice, kWarning, nullptr},
        // Step 2 after an interrupted transfer.
        {2, RomSendingInterruption, 0x900F, "Error_008", kFatal, kCritical, nullptr},
        {2, RomSendingInterruption, 0xB01, "Error_006", kFatal, kCritical, nullptr},
        {2, RomSendingInterruption, 0x900B, "Error_006", kFatal, kCritical, nullptr},
        {2, RomSendingInterruption, 0, "Error_006", kFatal, kCritical, nullptr},
        // Step 2 in every other state, the write wait among them.
        {2, RomWritingInterruption, 0x900F, "Error_009", kFatal, kCritical, nullptr},
        {2, RomWritingInterruption, 0x9011, "Error_009", kFatal, kCritical, nullptr},
        {2, RomWritingInterruption, 0x9004, "Error_009", kFatal, kCritical, nullptr},
        {2, RomSending, 0x9003, "Error_009", kFatal, kCritical, nullptr},
        {2, RomWriting, 0xB01, "Error_009", kFatal, kCritical, nullptr},
        {2, RomSuccess, 0, "Error_009", kFatal, kCritical, nullptr},
        {2, none, 0x9004, "Error_009", kFatal, kCritical, nullptr},
        {2, std::string_view("step2progress_default"), 0x9004, "Error_009", kFatal, kCritical, nullptr},
        // Any other step: the notice after a successful update, whatever the status.
        {3, none, 0, "PopUp", kNotice, kInformational, nullptr},
        {3, RomSuccess, 0x9004, "PopUp", kNotice, kInformational, nullptr},
        {0, none, 0xB01, "PopUp", kNotice, kInformational, nullptr},
        {7, Default, 0x8001, "PopUp", kNotice, kInformational, nullptr},
    };
    for (const AlertRow& row : rows) {
        // Names the failing row in the test output, with the status in hex as written in the
        // table.
        SCOPED_TRACE(testing::Message()
                     << "step " << row.step << ", state " << std::string(row.state.value_or("(none)"))
                     << ", status 0x" << std::hex << row.status);
        // Step and state are passed exactly as the row holds them, a long and an optional string
        // view.
        const AlertChoice choice = chooseAlert(static_cast<Status>(row.status), row.step, row.state);
        // Message and button keys are compared as text, not as pointers.
        EXPECT_STREQ(choice.messageKey, row.key);
        EXPECT_EQ(choice.type, row.type);
        EXPECT_EQ(choice.style, row.style);
        // With no text to compare, a null expectation is checked as a pointer.
        if (row.buttonKey == nullptr) {
            EXPECT_EQ(choice.defaultButtonKey, nullptr);
        } else {
            EXPECT_STREQ(choice.defaultButtonKey, row.buttonKey);
        }
    }
}

// Cancel confirmation is the one alert built without step, state or status.
TEST(AlertTable, CancelAsksForConfirmationWithOkAsDefault) {
    const AlertChoice choice = cancelConfirmation();
    EXPECT_STREQ(choice.messageKey, "Error_010");
    EXPECT_EQ(choice.type, AlertType::CancelConfirmation);
    EXPECT_EQ(choice.style, AlertStyle::Warning);
    EXPECT_STREQ(choice.defaultButtonKey, "Button_OK");
}

} // namespace
} // namespace tov
