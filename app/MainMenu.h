#pragma once

class QMenuBar;

namespace tov {

class WizardApp;
class WizardWindow;

// Fills the window's menu bar: an application menu (About, Quit with Ctrl+Q) and a Window
// menu (Minimize, Maximize, and the history of updates, read-only, when the program keeps one),
// each item tagged for the titling. Services, Hide, Show All and Bring All to Front have no use
// on Linux and are left out.
void buildMainMenu(QMenuBar& menuBar, WizardApp& app, WizardWindow& window);

} // namespace tov
