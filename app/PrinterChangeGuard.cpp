#include "app/PrinterChangeGuard.h"

#include "app/AppController.h"
#include "app/Localization.h"
#include "app/MainWindowController.h"
#include "app/PrinterChange.h"
#include "app/SessionEnd.h"
#include "update/UpgradeS2ViewController.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace tov {

PrinterChangeGuard::PrinterChangeGuard(AppController& app, QDBusConnection systemBus, int answerTimeoutMs)
    : app_(app),
      inhibitor_(std::move(systemBus), app.applicationName(), localized("InhibitReason"), answerTimeoutMs) {
    const UpgradeS2ViewController& page = app_.tovMainWindowController()->tovUpgradeS2ViewController();
    connect(&page, &UpgradeS2ViewController::progressOfStep2Changed, this,
            &PrinterChangeGuard::followProgressOfStep2);
    connect(
        qGuiApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) { answerSessionEnd(app_, manager); }, Qt::DirectConnection);
    followProgressOfStep2();
}

void PrinterChangeGuard::followProgressOfStep2() {
    inhibitor_.setWanted(
        isChangingPrinter(app_.tovMainWindowController()->tovUpgradeS2ViewController().tovProgressOfStep2()));
}

} // namespace tov
