/*
 * Creates the menu bar's menus and entries with empty titles and a tag in each action's data, and
 * connects each entry to its action on the window or the application; the texts are set later from
 * the tags. The About box and the history dialog are built fresh on each trigger and deleted when
 * closed.
 */
#include "app/MainMenu.h"

#include "app/WizardApp.h"
#include "app/HistoryDialog.h"
#include "app/Localization.h"
#include "app/WizardWindow.h"
#include "app/MenuTags.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace tov {

namespace {

QMenu* addTaggedMenu(QMenuBar& menuBar, const QString& title, int tag) {
    QMenu* menu = menuBar.addMenu(title);
    // The tag goes on the menu's own action, which is what the menu bar lists.
    menu->menuAction()->setData(tag);
    return menu;
}

QAction* addTaggedEntry(QMenu& menu, int tag) {
    // Entries start without text; titling fills it in by tag.
    QAction* entry = menu.addAction(QString());
    entry->setData(tag);
    return entry;
}

void showAbout(WizardApp& app, WizardWindow& window) {
    auto* box = new QMessageBox(&window); // deleted when closed
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The title reuses the About entry's text, with the application name put in by arg.
    box->setWindowTitle(localized("MenuBarItemAboutApp").arg(app.applicationName()));
    box->setIconPixmap(window.windowIcon().pixmap(64, 64));
    box->setText(app.applicationName());
    box->setInformativeText(localized("About_Text").arg(QCoreApplication::applicationVersion()));
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

} // namespace

void buildMainMenu(QMenuBar& menuBar, WizardApp& app, WizardWindow& window) {
    QMenu* applicationMenu = addTaggedMenu(menuBar, app.applicationName(), 0);
    QAction* about = addTaggedEntry(*applicationMenu, kMenuTagAbout);
    // The menu role lets Qt place the entry in a native application menu where the platform has
    // one.
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, &window, [&app, &window] { showAbout(app, window); });
    applicationMenu->addSeparator();
    QAction* quit = addTaggedEntry(*applicationMenu, kMenuTagQuit);
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, &app, [&app] { app.quit(); });

    QMenu* windowMenu = addTaggedMenu(menuBar, QString(), kMenuTagWindow);
    QAction* minimize = addTaggedEntry(*windowMenu, kMenuTagMinimize);
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    QObject::connect(minimize, &QAction::triggered, &window, &QWidget::showMinimized);
    QAction* zoom = addTaggedEntry(*windowMenu, kMenuTagZoom);
    // Zoom toggles between maximized and normal size.
    QObject::connect(zoom, &QAction::triggered, &window, [&window] {
        if (window.isMaximized()) {
            window.showNormal();
        } else {
            window.showMaximized();
        }
    });
    // The history entry and its separator exist only when the environment names a history file.
    if (const auto& historyFile = app.environment().historyFile) {
        windowMenu->addSeparator();
        QAction* history = addTaggedEntry(*windowMenu, kMenuTagUpdateHistory);
        // The path is copied into the slot, so it stays valid for as long as the connection lasts.
        QObject::connect(history, &QAction::triggered, &window, [&window, file = *historyFile] {
            auto* dialog = new HistoryDialog(file, &window); // deleted when closed
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        });
    }
}

} // namespace tov
