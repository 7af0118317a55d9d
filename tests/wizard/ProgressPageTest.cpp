/*
 * Tests the step-two page, which shows the printer, the current and new versions and two progress
 * bars, and the step-three completion page. SetUp writes one ROM file at version 1.20A, starts the
 * wizard and moves it to step 2 both by view controller and by upgrade step. Most tests set the
 * application's device model and the page's step-two progress, call updateUI and compare the
 * fields with localized texts; the layout test checks that captions keep common right edges after
 * a change of language or of caption length.
 */
#include "TextOverride.h"
#include "WizardFixture.h"
#include "app/Localization.h"
#include "app/ProgressIndicator.h"
#include "app/UpgradeS3ViewController.h"
#include "link/DeviceId.h"
#include "rom/RomFile.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS2ViewController.h"

#include <QLabel>

namespace tov {
namespace {

// The x just past the widget's right side, in its parent's coordinates.
int rightEdge(const QWidget* widget) {
    return widget->x() + widget->width();
}

class ProgressPageTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.20A");
        start();
        window().changeViewControllerWithStep(2);
        window().setTovUpgradeStep(2);
    }

    [[nodiscard]] UpgradeS2ViewController& page() const { return window().tovUpgradeS2ViewController(); }

    // The three captions keep their preferred size and end on one edge, with every field starting
    // to its right; the send and write captions end on a second edge, both bars start at one x
    // past it, and the min and max labels line up with the send bar's two ends.
    void expectAlignedCaptions() const {
        const UpgradeS2ViewController& p = page();
        const int right = rightEdge(p.tovPrinterNameLabel());
        EXPECT_EQ(rightEdge(p.tovCurrentVersionLabel()), right);
        EXPECT_EQ(rightEdge(p.tovNewVersionLabel()), right);
        for (const QLabel* caption :
             {p.tovPrinterNameLabel(), p.tovCurrentVersionLabel(), p.tovNewVersionLabel()}) {
            EXPECT_EQ(caption->size(), caption->sizeHint());
            // A growing caption must not be pushed past the page's left side.
            EXPECT_GE(caption->x(), 0);
        }
        for (const QLabel* field :
             {p.tovPrinterNameField(), p.tovCurrentVersionField(), p.tovNewVersionField()}) {
            EXPECT_GT(field->x(), right);
        }
        const int barRight = rightEdge(p.tovSendLabel());
        EXPECT_EQ(rightEdge(p.tovWriteLabel()), barRight);
        EXPECT_GT(p.tovSendIndicator()->x(), barRight);
        EXPECT_EQ(p.tovWriteIndicator()->x(), p.tovSendIndicator()->x());
        EXPECT_EQ(p.tovIndicatorLabelMin()->x(), p.tovSendIndicator()->x());
        EXPECT_EQ(rightEdge(p.tovIndicatorLabelMax()), rightEdge(p.tovSendIndicator()));
    }
};

TEST_F(ProgressPageTest, CaptionsEndOnCommonEdgesInEveryLanguage) {
    expectAlignedCaptions();
    EXPECT_EQ(page().tovPrinterNameLabel()->text(), localized("Step2_Label_001"));
    EXPECT_EQ(page().tovIndicatorLabelMax()->text(), localized("Step2_Label_006"));
    {
        // In its own block, so the German tables are in use only for these checks;
        // tov_updateControlUI reloads the texts and lays them out again.
        const StringTables german(QLocale(QLocale::German, QLocale::Germany));
        page().tov_updateControlUI();
        EXPECT_EQ(page().tovCurrentVersionLabel()->text(), QStringLiteral("Aktuelle Version:"));
        expectAlignedCaptions();
    }
    {
        // Two captions far longer than the defaults, so the edges have to move.
        const TextOverride longer({{"Step2_Label_002", "A caption far longer than the page was drawn for:"},
                                   {"Step2_Label_007", "Writing into the printer's flash memory:"}});
        page().tov_updateControlUI();
        expectAlignedCaptions();
    }
}

TEST_F(ProgressPageTest, ANewPageIsIdleWithEmptyBars) {
    EXPECT_EQ(page().tovProgressOfStep2(), Step2Progress::Default);
    EXPECT_EQ(page().tovSendIndicator()->doubleValue(), 0.0);
    EXPECT_EQ(page().tovWriteIndicator()->doubleValue(), 0.0);
    EXPECT_EQ(page().tovSendIndicator()->minimum(), 0);
}

TEST_F(ProgressPageTest, ShowsThePrinterWhileIdleAndTheNewVersionAlways) {
    using namespace Step2Progress;
    // An absent model or version, as distinct from an empty string.
    const std::optional<std::string> none;
    // While idle, by Default or no state, the fields follow the device: flush mode shows "---" for
    // the current version and an absent value shows empty. In any other state both printer fields
    // keep what they held, and the message changes only for preparation and sending.
    const struct {
        const char* what;
        std::optional<std::string_view> state;
        bool normalMode;
        std::optional<std::string> model;
        std::optional<std::string> version;
        const char* name;    // expected printer name field
        const char* current; // expected current version field
        const char* message; // key of the message line, or null: unchanged
    } rows[] = {
        {"idle, normal mode", Default, true, "Inkjet 500", "1.10A", "Inkjet 500", "1.10A", "Step2_Text_001"},
        {"no state", std::nullopt, true, "Inkjet 500", "1.10A", "Inkjet 500", "1.10A", "Step2_Text_001"},
        {"idle, flush mode", Default, false, "Inkjet 500", "1.10A", "Inkjet 500", "---", "Step2_Text_001"},
        {"idle, no version", Default, true, "Inkjet 500", none, "Inkjet 500", "", "Step2_Text_001"},
        {"idle, no model name", Default, true, none, "1.10A", "", "1.10A", "Step2_Text_001"},
        {"preparing keeps the shown printer", Preparation, true, "Other", "9.99Z", "before", "before",
         "Step2_Text_002"},
        {"sending", RomSending, true, "Other", "9.99Z", "before", "before", "Step2_Text_003"},
        {"writing", RomWriting, true, "Other", "9.99Z", "before", "before", nullptr},
        {"interrupted", RomSendingInterruption, true, "Other", "9.99Z", "before", "before", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (QLabel* field : {page().tovPrinterNameField(), page().tovCurrentVersionField(),
                              page().tovNewVersionField(), page().tovMessageField()}) {
            field->setText(QStringLiteral("before"));
        }
        auto device = std::make_shared<DeviceId>();
        device->setModel(row.model);
        device->setVersion(row.version);
        device->setIsNormalMode(row.normalMode);
        app->setTovDeviceModel(device);
        page().setTovProgressOfStep2(row.state);
        page().updateUI();
        EXPECT_EQ(page().tovPrinterNameField()->text().toStdString(), row.name);
        EXPECT_EQ(page().tovCurrentVersionField()->text().toStdString(), row.current);
        // From the ROM file written in SetUp, in every row.
        EXPECT_EQ(page().tovNewVersionField()->text(), QStringLiteral("1.20A"));
        EXPECT_EQ(page().tovMessageField()->text(),
                  row.message != nullptr ? localized(row.message) : QStringLiteral("before"));
    }
}

TEST_F(ProgressPageTest, WithoutBothModelsTheFieldsStayAsTheyAre) {
    // The first pass has no device model; the second has a device but no ROM model.
    for (const bool withDevice : {false, true}) {
        SCOPED_TRACE(withDevice ? "no ROM model" : "no device model");
        app->setTovDeviceModel(withDevice ? std::make_shared<DeviceId>() : nullptr);
        if (withDevice) {
            // Removed only in the second pass, so the first still has the ROM model from start-up.
            app->setTovRomModel(nullptr);
        }
        page().tovPrinterNameField()->setText(QStringLiteral("before"));
        page().tovNewVersionField()->setText(QStringLiteral("before"));
        page().tovMessageField()->setText(QStringLiteral("before"));
        page().setTovProgressOfStep2(Step2Progress::Default);
        page().updateUI();
        // Name and new version stay, but the message line still gets the idle text.
        EXPECT_EQ(page().tovPrinterNameField()->text(), QStringLiteral("before"));
        EXPECT_EQ(page().tovNewVersionField()->text(), QStringLiteral("before"));
        EXPECT_EQ(page().tovMessageField()->text(), localized("Step2_Text_001"));
    }
}

TEST_F(ProgressPageTest, TheCompletionPageChoosesItsTextByHowThePrinterWasSwitched) {
    UpgradeS3ViewController& completion = window().tovUpgradeS3ViewController();
    // A new completion page has mode 1 and no ZAVI, which give Step3_Text_001.
    EXPECT_EQ(completion.tovUpdateMode(), 1);
    EXPECT_FALSE(completion.tovIsZAVI());
    EXPECT_EQ(completion.tovMessageField()->text(), localized("Step3_Text_001"));
    // With ZAVI the text is Step3_Text_002 whatever the mode; without it only mode 4 gives 002,
    // and modes 0, 1 and 5 give 001.
    const struct {
        bool isZAVI;
        std::int32_t mode;
        const char* text;
    } rows[] = {{true, 1, "Step3_Text_002"},  {true, 0, "Step3_Text_002"},  {false, 4, "Step3_Text_002"},
                {false, 1, "Step3_Text_001"}, {false, 0, "Step3_Text_001"}, {false, 5, "Step3_Text_001"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.isZAVI << " " << row.mode);
        completion.setTovIsZAVI(row.isZAVI);
        completion.setTovUpdateMode(row.mode);
        EXPECT_EQ(completion.tovIsZAVI(), row.isZAVI);
        completion.updateUI();
        EXPECT_EQ(completion.tovMessageField()->text(), localized(row.text));
    }
}

} // namespace
} // namespace tov
