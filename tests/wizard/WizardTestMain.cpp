#include "app/Localization.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs the wizard's tests in one offscreen application, in English, with the saved window
// frame kept in a folder of its own instead of the user's configuration.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configFolder;
    if (!configFolder.isValid()) {
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", configFolder.path().toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("test-wizard"));
    QApplication::setOrganizationName(QStringLiteral("test-wizard"));
    const tov::StringTables tables(QLocale(QLocale::English, QLocale::UnitedStates));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
