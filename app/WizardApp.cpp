/*
 * Application object: builds the wizard window with its menu bar, titles menu entries from the
 * string tables by the integer tag stored in each action's data, and applies the quit rule. quit
 * saves the window frame and emits terminating only when mayQuit grants it. mayQuit refuses, with
 * a beep, only while the window is on step 2 and the update page's state is one that changes the
 * printer.
 */
#include "app/WizardApp.h"

#include "app/Beeper.h"
#include "app/Localization.h"
#include "app/MainMenu.h"
#include "app/MenuTags.h"
#include "app/UpdatePage.h"
#include "app/WizardWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace tov {

namespace {

int tagOf(const QAction* action) {
    // An action with no int data gives tag 0.
    return action->data().toInt();
}

// The key of an application-menu entry and whether its text takes the application name.
struct MenuTitle {
    const char* key = nullptr;
    bool takesApplicationName = false;
};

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

const char* windowMenuKey(int tag) {
    switch (tag) {
    case kMenuTagMinimize:
        return "MenuBarItemMinimize";
    case kMenuTagZoom:
        return "MenuBarItemZoom";
    case kMenuTagBringAllToFront:
        return "MenuBarItemBringAllToFront";
    case kMenuTagUpdateHistory:
        return "MenuBarItemUpdateHistory";
    default:
        return nullptr;
    }
}

} // namespace

WizardApp::WizardApp(WizardEnvironment environment) : environment_(std::move(environment)) {
}

WizardApp::~WizardApp() = default;

void WizardApp::open() {
    window_ = std::make_unique<WizardWindow>(*this);
    // The menus are built before titling, and both happen before the window is shown.
    buildMainMenu(*window_->menuBar(), *this, *window_);
    titleMenus(*window_->menuBar());
    window_->showWindow();
}

bool WizardApp::mayQuit() {
    // No window yet, any step but 2, or a state that does not change the printer lets the program
    // quit.
    if (window_ == nullptr || window_->step() != 2 || !isChangingPrinter(window_->updatePage().state())) {
        return true;
    }
    environment_.beeper.beep();
    return false;
}

bool WizardApp::quit() {
    if (!mayQuit()) {
        return false;
    }
    if (window_ != nullptr) {
        window_->saveFrame();
    }
    emit terminating();
    return true;
}

void WizardApp::titleMenus(QMenuBar& menuBar) const {
    for (QAction* item : menuBar.actions()) {
        // Top-level items tagged above kMenuTagLastApplicationMenu are taken as the window menu,
        // all others as the application menu.
        if (tagOf(item) > kMenuTagLastApplicationMenu) {
            const QString title = localized("MenuBarWindow");
            titleWindowMenu(item->menu());
            // An empty localized title leaves the window menu's title as it is; a null menu is
            // skipped.
            if (item->menu() != nullptr && !title.isEmpty()) {
                item->menu()->setTitle(title);
            }
        } else {
            titleApplicationMenu(item->menu());
        }
    }
}

void WizardApp::titleApplicationMenu(QMenu* menu) const {
    if (menu == nullptr) {
        return;
    }
    const QString name = applicationName();
    for (QAction* entry : menu->actions()) {
        const MenuTitle title = applicationMenuTitle(tagOf(entry));
        if (title.key == nullptr) {
            continue;
        }
        // For entries that take the name, arg puts the application name into the localized text,
        // as for About, Hide and Quit.
        const QString text = title.takesApplicationName ? localized(title.key).arg(name) : localized(title.key);
        // An empty text keeps the entry's existing title.
        if (!text.isEmpty()) {
            entry->setText(text);
        }
    }
}

void WizardApp::titleWindowMenu(QMenu* menu) const {
    if (menu == nullptr) {
        return;
    }
    for (QAction* entry : menu->actions()) {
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

QString WizardApp::applicationName() const {
    const QString displayName = QGuiApplication::applicationDisplayName();
    return displayName.isEmpty() ? localized("ApplicationName") : displayName;
}

} // namespace tov
