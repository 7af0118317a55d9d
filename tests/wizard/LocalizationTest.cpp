/*
 * Checks the compiled string tables and the lookup helpers. Each language table loaded from
 * resources must translate every key the wizard uses and keep %1 in the texts formatted with the
 * application name. A missing key comes back as the key itself, and a StringTables object changes
 * the language of localized() only while it exists.
 */
#include "app/Localization.h"

#include <QTranslator>
#include <gtest/gtest.h>

namespace tov {
namespace {

// Every key that the wizard looks up.
const char* const kKeys[] = {
    "ApplicationName",
    "WindowTitle",
    "MenuBarWindow",
    "MenuBarItemAboutApp",
    "MenuBarItemSurvice",
    "MenuBarItemHideApp",
    "MenuBarItemHideOther",
    "MenuBarItemShowAll",
    "MenuBarItemQuiteApp",
    "MenuBarItemMinimize",
    "MenuBarItemZoom",
    "MenuBarItemBringAllToFront",
    "About_Text",
    "Button_Cancel",
    "Button_Back",
    "Button_Next",
    "Button_Start",
    "Button_End",
    "Button_OK",
    "Step1_BoxTitle",
    "Step1_BoxText",
    "Step2_BoxTitle",
    "Step2_BoxText",
    "Step3_BoxTitle",
    "Step3_BoxText",
    "Step1_Text",
    "Step2_Label_001",
    "Step2_Label_002",
    "Step2_Label_003",
    "Step2_Label_004",
    "Step2_Label_005",
    "Step2_Label_006",
    "Step2_Label_007",
    "Step2_Text_001",
    "Step2_Text_002",
    "Step2_Text_003",
    "Step2_Text_004",
    "Step3_Text_001",
    "Step3_Text_002",
    "PopUp",
    "Error_001",
    "Error_003",
    "Error_004",
    "Error_006",
    "Error_007",
    "Error_008",
    "Error_009",
    "Error_010",
    "Error_012",
    "InhibitReason",
};

// Texts formatted with the application name.
const char* const kFormatKeys[] = {"MenuBarItemAboutApp", "MenuBarItemHideApp", "MenuBarItemQuiteApp",
                                   "About_Text"};

TEST(StringTables, EveryTableHoldsEveryKey) {
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        QTranslator table;
        // ASSERT ends the whole test, so a table that fails to load also stops the check of any
        // language after it.
        ASSERT_TRUE(table.load(QStringLiteral(":/i18n/wizard_%1.qm").arg(QLatin1String(language))));
        for (const char* key : kKeys) {
            SCOPED_TRACE(key);
            const QString text = table.translate(nullptr, key);
            EXPECT_FALSE(text.isEmpty());
            // A table that returns the key unchanged would otherwise pass as translated.
            EXPECT_NE(text, QLatin1String(key));
        }
        for (const char* key : kFormatKeys) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(table.translate(nullptr, key).contains(QLatin1String("%1")));
        }
        // Without access rights a printer looks missing: the text names the rule that grants them.
        EXPECT_TRUE(table.translate(nullptr, "Error_003")
                        .contains(QLatin1String("70-printer-firmware-updater.rules")));
    }
}

// localized falls back to the key, while localizedIfPresent tells a missing key apart with
// nullopt; the default language is English.
TEST(StringTables, AMissingKeyGivesTheKeyItself) {
    EXPECT_EQ(localized("No_Such_Key"), QStringLiteral("No_Such_Key"));
    EXPECT_EQ(localizedIfPresent("No_Such_Key"), std::nullopt);
    EXPECT_EQ(localizedIfPresent("Button_Cancel"), QStringLiteral("Cancel"));
}

TEST(StringTables, TheLocaleChoosesTheLanguage) {
    const struct {
        QLocale locale;
        const char* cancel;
    } rows[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Abbrechen"},
        {QLocale(QLocale::German, QLocale::Austria), "Abbrechen"},
        {QLocale(QLocale::French, QLocale::France), "Cancel"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "Cancel"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        {
            // German for both Germany and Austria gives German texts, other languages give
            // English; when tables goes out of scope the lookup returns to English.
            const StringTables tables(row.locale);
            EXPECT_EQ(localized("Button_Cancel"), QLatin1String(row.cancel));
        }
        EXPECT_EQ(localized("Button_Cancel"), QStringLiteral("Cancel"));
    }
}

} // namespace
} // namespace tov
