#include "app/ProgramIdentity.h"

#include "DesktopIdentity.h"
#include "app/Localization.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

namespace tov {

namespace {

// The program's own renderings of its icon, for when the desktop's icon theme lacks it (an
// installation outside the theme's folders).
const QString kEmbeddedIconFolder = QStringLiteral(":/program-icon");

QIcon programIcon() {
    QIcon embedded;
    for (const QFileInfo& file : QDir(kEmbeddedIconFolder).entryInfoList(QDir::Files)) {
        embedded.addFile(file.filePath());
    }
    return QIcon::fromTheme(QString::fromLatin1(kApplicationID), embedded);
}

} // namespace

void applyProgramIdentity() {
    const QString programName = QString::fromLatin1(kProgramName);
    // Also the place of the saved window frame.
    QApplication::setApplicationName(programName);
    QApplication::setOrganizationName(programName);
    QApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationID));
    QGuiApplication::setApplicationDisplayName(localized("ApplicationName"));
    QApplication::setWindowIcon(programIcon());
}

} // namespace tov
