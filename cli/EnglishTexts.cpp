#include "cli/EnglishTexts.h"

#include <QCoreApplication>

namespace tov {

EnglishTexts::EnglishTexts() {
    // Built into the program; without them every text would read as its key.
    if (translator_.load(QStringLiteral("wizard_en"), QStringLiteral(":/i18n"))) {
        QCoreApplication::installTranslator(&translator_);
    }
}

EnglishTexts::~EnglishTexts() {
    QCoreApplication::removeTranslator(&translator_);
}

std::string englishText(const char* key) {
    return qtTrId(key).toStdString();
}

} // namespace tov
