/*
 * Creates the wizard window and its menu bar at start-up, titles menu entries from the tag stored
 * in each action's data, and rules on requests to quit. The menus must be built by buildMainMenu
 * before tov_prepareMainMenuItem runs, since titling reads the tags set there. terminate asks
 * applicationShouldTerminate first, then saves the window frame and emits terminating; it does not
 * end the program itself.
 */
#include "app/AppController.h"

#include "app/Beeper.h"
#include "app/Localization.h"
#include "app/MainMenu.h"
#include "app/MainWindowController.h"
#include "app/MenuTags.h"
#include "app/PrinterChange.h"
#include "update/UpgradeS2ViewController.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace tov {

namespace {

// Tags live in QAction::data; an action without data reads as 0.
int tagOf(const QAction* action) {
    return action->data().toInt();
}

// The key of an application-menu entry and whether its text takes the application name.
struct MenuTitle {
    const char* key = nullptr;
    bool takesApplicationName = false;
};

// An unknown tag gives a null key, which the caller skips; for entries that take the name, the
// localized text is passed through arg with the application name.
MenuTitle applicationMenuTitle(int tag) {
    switch (tag) {
    case kMenuTagAbout:
        return {"MenuBarItemAboutApp", true};
    case kMenuTagServices:
        return {"MenuBarItemSurvice", false};
    case kMenuTagHide:
        return {"MenuBarItemHideApp", true};
    case kMenuTagHideOthers:
        return {"MenuBarItemHideOther", false};
    case kMenuTagShowAll:
        return {"MenuBarItemShowAll", false};
    case kMenuTagQuit:
        return {"MenuBarItemQuiteApp", true};
    default:
        return {};
    }
}

// Null for any other tag; the caller then leaves that entry's text as it is.
const char* windowMenuKey(int tag) {
    switch (tag) {
    case kMenuTagMinimize:
        return "MenuBarItemMinimize";
    case kMenuTagZoom:
        return "MenuBarItemZoom";
    case kMenuTagBringAllToFront:
        return "MenuBarItemBringAllToFront";
    default:
        return nullptr;
    }
}

} // namespace

AppController::AppController(WizardEnvironment environment) : environment_(std::move(environment)) {
}

AppController::~AppController() = default;

void AppController::awakeFromNib() {
    // The window is created before the menus because buildMainMenu connects actions to it and
    // titling walks its menu bar.
    tovMainWindowController_ = std::make_unique<MainWindowController>(*this);
    MainWindowController& window = *tovMainWindowController_;
    buildMainMenu(*window.menuBar(), *this, window);
    // Titling runs after building so that every entry already carries its tag.
    tov_prepareMainMenuItem(*window.menuBar());
    window.showWindow();
}

AppController::TerminateReply AppController::applicationShouldTerminate() {
    // Quitting is questioned only on step 2; before the window exists, or on any other step, it is
    // granted at once.
    if (tovMainWindowController_ == nullptr || tovMainWindowController_->tovUpgradeStep() != 2) {
        return TerminateReply::Now;
    }
    // While the step-2 page is changing the printer, quitting is refused with a beep.
    if (isChangingPrinter(tovMainWindowController_->tovUpgradeS2ViewController().tovProgressOfStep2())) {
        environment_.beeper.beep();
        return TerminateReply::Cancel;
    }
    return TerminateReply::Now;
}

bool AppController::terminate() {
    if (applicationShouldTerminate() == TerminateReply::Cancel) {
        return false;
    }
    // Saves the geometry so the next run restores it; skipped when the window was never created.
    if (tovMainWindowController_ != nullptr) {
        tovMainWindowController_->saveFrame();
    }
    // Granting does not quit by itself; whoever listens to terminating ends the program.
    emit terminating();
    return true;
}

void AppController::tov_prepareMainMenuItem(QMenuBar& mainMenu) const {
    for (QAction* item : mainMenu.actions()) {
        // Top-level menus tagged above the last application-menu tag are treated as the Window
        // menu; all others, such as the application menu that buildMainMenu tags 0, get
        // application-menu titles.
        if (tagOf(item) > kMenuTagLastApplicationMenu) {
            const QString title = localized("MenuBarWindow");
            tov_prepareWindowMenuItemWithSubmenu(item->menu());
            // An empty translation keeps the old title; a key the tables lack gives the key itself
            // as the title.
            if (item->menu() != nullptr && !title.isEmpty()) {
                item->menu()->setTitle(title);
            }
        } else {
            tov_prepareApplicationMenuItemWithSubmenu(item->menu());
        }
    }
}

void AppController::tov_prepareApplicationMenuItemWithSubmenu(QMenu* submenu) const {
    if (submenu == nullptr) {
        return;
    }
    const QString name = applicationName();
    for (QAction* entry : submenu->actions()) {
        const MenuTitle title = applicationMenuTitle(tagOf(entry));
        if (title.key == nullptr) {
            continue;
        }
        const QString text =
            title.takesApplicationName ? localized(title.key).arg(name) : localized(title.key);
        // Skipping empty text keeps whatever title the entry already had.
        if (!text.isEmpty()) {
            entry->setText(text);
        }
    }
}

void AppController::tov_prepareWindowMenuItemWithSubmenu(QMenu* submenu) const {
    if (submenu == nullptr) {
        return;
    }
    for (QAction* entry : submenu->actions()) {
        const char* key = windowMenuKey(tagOf(entry));
        if (key == nullptr) {
            continue;
        }
        const QString text = localized(key);
        if (!text.isEmpty()) {
            entry->setText(text);
        }
    }
}

QString AppController::applicationName() const {
    const QString displayName = QGuiApplication::applicationDisplayName();
    return displayName.isEmpty() ? localized("ApplicationName") : displayName;
}

} // namespace tov
