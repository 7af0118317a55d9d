#include "WizardFixture.h"
#include "app/Localization.h"
#include "app/MenuTags.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace tov {
namespace {

struct EntrySpec {
    int tag;
    const char* title; // expected title, after the titling
};

struct MenuSpec {
    int tag;
    const char* title; // expected title of the menu
    std::vector<EntrySpec> entries;
};

class MenuTitlingTest : public WizardFixture {
protected:
    void SetUp() override { previousName = QGuiApplication::applicationDisplayName(); }
    void TearDown() override {
        QGuiApplication::setApplicationDisplayName(previousName);
        WizardFixture::TearDown();
    }

    // Builds the bar with every title "old", titles it and compares with the expectation.
    void expectTitles(const std::vector<MenuSpec>& menus) {
        QMenuBar bar;
        for (const MenuSpec& spec : menus) {
            QMenu* menu = bar.addMenu(QStringLiteral("old"));
            menu->menuAction()->setData(spec.tag);
            for (const EntrySpec& entry : spec.entries) {
                menu->addAction(QStringLiteral("old"))->setData(entry.tag);
            }
        }
        createApp().tov_prepareMainMenuItem(bar);
        for (qsizetype i = 0; i < bar.actions().size(); ++i) {
            const MenuSpec& spec = menus[static_cast<std::size_t>(i)];
            QMenu* menu = bar.actions()[i]->menu();
            SCOPED_TRACE(testing::Message() << "menu tag " << spec.tag);
            EXPECT_EQ(menu->title().toStdString(), spec.title);
            for (qsizetype j = 0; j < menu->actions().size(); ++j) {
                SCOPED_TRACE(testing::Message()
                             << "entry tag " << spec.entries[static_cast<std::size_t>(j)].tag);
                EXPECT_EQ(menu->actions()[j]->text().toStdString(),
                          spec.entries[static_cast<std::size_t>(j)].title);
            }
        }
    }

    QString previousName;
};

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
         {{101, "Minimize"}, {102, "Maximize"}, {103, "Bring All to Front"}, {104, "old"}, {1, "old"}}},
        {250, "Window", {{102, "Maximize"}}},
        {-3, "old", {{6, "Quit Updater"}}},
    });
}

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
