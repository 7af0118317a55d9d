#include "TextOverride.h"
#include "WizardFixture.h"
#include "app/Localization.h"
#include "app/PercentBar.h"
#include "app/CompletionPage.h"
#include "link/DeviceId.h"
#include "rom/RomFile.h"
#include "app/UpdatePage.h"

#include <QLabel>

namespace tov {
namespace {

int rightEdge(const QWidget* widget) {
    return widget->x() + widget->width();
}

class ProgressPageTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.20A");
        start();
        goToStepTwo();
    }

    [[nodiscard]] UpdatePage& page() const { return updatePage(); }

    // A printer found in normal mode or not, with the given model name and version.
    void setPrinter(bool normalMode, std::optional<std::string> model, std::optional<std::string> version) const {
        FoundPrinter printer;
        printer.deviceId.setModel(std::move(model));
        printer.deviceId.setVersion(std::move(version));
        printer.inNormalMode = normalMode;
        app->plan().printer = std::move(printer);
    }

    void expectAlignedCaptions() const {
        const UpdatePage& p = page();
        const int right = rightEdge(p.printerNameLabel());
        EXPECT_EQ(rightEdge(p.currentVersionLabel()), right);
        EXPECT_EQ(rightEdge(p.newVersionLabel()), right);
        for (const QLabel* caption :
             {p.printerNameLabel(), p.currentVersionLabel(), p.newVersionLabel()}) {
            EXPECT_EQ(caption->size(), caption->sizeHint());
            EXPECT_GE(caption->x(), 0);
        }
        for (const QLabel* field :
             {p.printerNameField(), p.currentVersionField(), p.newVersionField()}) {
            EXPECT_GT(field->x(), right);
        }
        const int barRight = rightEdge(p.sendLabel());
        EXPECT_EQ(rightEdge(p.writeLabel()), barRight);
        EXPECT_GT(p.sendBar()->x(), barRight);
        EXPECT_EQ(p.writeBar()->x(), p.sendBar()->x());
        EXPECT_EQ(p.barMinimumLabel()->x(), p.sendBar()->x());
        EXPECT_EQ(rightEdge(p.barMaximumLabel()), rightEdge(p.sendBar()));
    }
};

TEST_F(ProgressPageTest, CaptionsEndOnCommonEdgesInEveryLanguage) {
    expectAlignedCaptions();
    EXPECT_EQ(page().printerNameLabel()->text(), localized("Step2_Label_001"));
    EXPECT_EQ(page().barMaximumLabel()->text(), localized("Step2_Label_006"));
    {
        const StringTables german(QLocale(QLocale::German, QLocale::Germany));
        serveEvents();
        EXPECT_EQ(page().currentVersionLabel()->text(), QStringLiteral("Aktuelle Version:"));
        expectAlignedCaptions();
    }
    {
        const TextOverride longer({{"Step2_Label_002", "A caption far longer than the page was drawn for:"},
                                   {"Step2_Label_007", "Writing into the printer's flash memory:"}});
        serveEvents();
        expectAlignedCaptions();
    }
}

TEST_F(ProgressPageTest, ANewPageIsIdleWithEmptyBars) {
    EXPECT_EQ(page().state(), ProgressState::Default);
    EXPECT_EQ(page().sendBar()->doubleValue(), 0.0);
    EXPECT_EQ(page().writeBar()->doubleValue(), 0.0);
    EXPECT_EQ(page().sendBar()->minimum(), 0);
}

TEST_F(ProgressPageTest, ShowsThePrinterWhileIdleAndTheNewVersionAlways) {
    using enum ProgressState;
    const std::optional<std::string> none;
    const struct {
        const char* what;
        ProgressState state;
        bool normalMode;
        std::optional<std::string> model;
        std::optional<std::string> version;
        const char* name;    // expected printer name field
        const char* current; // expected current version field
        const char* message; // key of the message line, or null: unchanged
    } rows[] = {
        {"idle, normal mode", Default, true, "Inkjet 500", "1.10A", "Inkjet 500", "1.10A", "Step2_Text_001"},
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
        for (QLabel* field : {page().printerNameField(), page().currentVersionField(),
                              page().newVersionField(), page().messageField()}) {
            field->setText(QStringLiteral("before"));
        }
        setPrinter(row.normalMode, row.model, row.version);
        enterState(row.state);
        EXPECT_EQ(page().printerNameField()->text().toStdString(), row.name);
        EXPECT_EQ(page().currentVersionField()->text().toStdString(), row.current);
        EXPECT_EQ(page().newVersionField()->text(), QStringLiteral("1.20A"));
        EXPECT_EQ(page().messageField()->text(),
                  row.message != nullptr ? localized(row.message) : QStringLiteral("before"));
    }
}

TEST_F(ProgressPageTest, WithoutBothModelsTheFieldsStayAsTheyAre) {
    for (const bool withPrinter : {false, true}) {
        SCOPED_TRACE(withPrinter ? "no ROM data file" : "no printer");
        if (withPrinter) {
            app->plan().rom.reset();
        } else {
            app->plan().printer.reset();
        }
        page().printerNameField()->setText(QStringLiteral("before"));
        page().newVersionField()->setText(QStringLiteral("before"));
        page().messageField()->setText(QStringLiteral("before"));
        enterState(ProgressState::Default);
        EXPECT_EQ(page().printerNameField()->text(), QStringLiteral("before"));
        EXPECT_EQ(page().newVersionField()->text(), QStringLiteral("before"));
        EXPECT_EQ(page().messageField()->text(), localized("Step2_Text_001"));
    }
}

TEST_F(ProgressPageTest, TheCompletionPageChoosesItsTextByHowThePrinterWasSwitched) {
    CompletionPage& completion = window().completionPage();
    EXPECT_EQ(completion.messageField()->text(), localized("Step3_Text_001"));
    const struct {
        bool sentXmlCommand;
        std::optional<RomMode> romModeAtShift;
        const char* text;
    } rows[] = {{true, RomMode::NormalReady, "Step3_Text_002"}, {true, std::nullopt, "Step3_Text_002"},
                {false, RomMode::Flush, "Step3_Text_002"},      {false, RomMode::NormalReady, "Step3_Text_001"},
                {false, std::nullopt, "Step3_Text_001"},        {false, RomMode::FlushFailed, "Step3_Text_001"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.sentXmlCommand << " "
                                        << (row.romModeAtShift ? static_cast<int>(*row.romModeAtShift) : 0));
        completion.setOutcome(UpdateOutcome{Status::Success, row.romModeAtShift, row.sentXmlCommand});
        completion.refresh();
        EXPECT_EQ(completion.messageField()->text(), localized(row.text));
    }
}

} // namespace
} // namespace tov
