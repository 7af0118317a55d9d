/*
 * Checks how the application titles a menu bar from the tag stored in each action's data. Menus
 * and entries with a known tag get localized titles, some carrying the application's display name;
 * all others keep their text. expectTitles builds a bar with "old" titles from rows, titles it and
 * compares in order. The fixture saves and restores the display name because each test changes it.
 */
#include "WizardFixture.h"
#include "app/Localization.h"
#include "app/MenuTags.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace tov {
namespace {

struct EntryRow {
    int tag;
    const char* title; // expected title, after the titling
};

struct MenuRow {
    int tag;
    const char* title; // expected title of the menu
    std::vector<EntryRow> entries;
};

class MenuTitlingTest : public WizardFixture {
protected:
    void SetUp() override { previousName = QGuiApplication::applicationDisplayName(); }
    void TearDown() override {
        QGuiApplication::setApplicationDisplayName(previousName);
        WizardFixture::TearDown();
    }

    // Builds the bar with every title "old", titles it and compares with the expectation.
    void expectTitles(const std::vector<MenuRow>& menus) {
        QMenuBar bar;
        for (const MenuRow& row : menus) {
            QMenu* menu = bar.addMenu(QStringLiteral("old"));
            // The menu's own tag sits on its menuAction, where titleMenus reads it.
            menu->menuAction()->setData(row.tag);
            for (const EntryRow& entry : row.entries) {
                menu->addAction(QStringLiteral("old"))->setData(entry.tag);
            }
        }
        createApp().titleMenus(bar);
        // Walks the bar's actions and indexes the rows with the same position, so the rows must
        // list the menus in the order they were added.
        for (qsizetype i = 0; i < bar.actions().size(); ++i) {
            const MenuRow& row = menus[static_cast<std::size_t>(i)];
            QMenu* menu = bar.actions()[i]->menu();
            SCOPED_TRACE(testing::Message() << "menu tag " << row.tag);
            EXPECT_EQ(menu->title().toStdString(), row.title);
            for (qsizetype j = 0; j < menu->actions().size(); ++j) {
                SCOPED_TRACE(testing::Message()
                             << "entry tag " << row.entries[static_cast<std::size_t>(j)].tag);
                EXPECT_EQ(menu->actions()[j]->text().toStdString(),
                          row.entries[static_cast<std::size_t>(j)].title);
            }
        }
    }

    QString previousName;
};

// In menus tagged below 100, entries 1 to 6 are titled and 0, 7 and 101 keep "old". Menus tagged
// 100 and above become Window, title 101 to 103 and 110, and leave 104 and 1 alone. A negative tag
// still titles entry 6.
TEST_F(MenuTitlingTest, TitlesEntriesByTagAndLeavesOthers) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Updater"));
    expectTitles({
        {0,
         "old",
         {{0, "old"},
          {1, "About Updater"},
          {2, "Services"},
          {3, "Hide Updater"},
          {4, "Hide Others"},
          {5, "Show All"},
          {6, "Quit Updater"},
          {7, "old"},
          {101, "old"}}},
        // 99 is still an application menu, 100 and above the Window menu.
        {99, "old", {{1, "About Updater"}, {101, "old"}}},
        {100,
         "Window",
         {{101, "Minimize"},
          {102, "Maximize"},
          {103, "Bring All to Front"},
          {104, "old"},
          {110, "Update History\u2026"},
          {1, "old"}}},
        {250, "Window", {{102, "Maximize"}}},
        {-3, "old", {{6, "Quit Updater"}}},
    });
}

// With an empty display name, the ApplicationName text is used in the titles.
TEST_F(MenuTitlingTest, WithoutADisplayNameTheTextOfApplicationNameIsUsed) {
    QGuiApplication::setApplicationDisplayName(QString());
    expectTitles({{0, "old", {{1, "About Printer Firmware Updater"}, {6, "Quit Printer Firmware Updater"}}}});
}

TEST_F(MenuTitlingTest, TheProgramsMenuBarIsTitled) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Updater"));
    start();
    QStringList titles;
    for (QAction* item : window().menuBar()->actions()) {
        titles << item->text();
        for (QAction* entry : item->menu()->actions()) {
            // Separators are skipped, so the list holds only the menus and the entries with text.
            if (!entry->isSeparator()) {
                titles << entry->text();
            }
        }
    }
    EXPECT_EQ(titles,
              (QStringList{"Updater", "About Updater", "Quit Updater", "Window", "Minimize", "Maximize"}));
}

} // namespace
} // namespace tov
