/*
 * Looks up texts by id through Qt's translators and installs the string tables for one locale: the
 * English table first, then the locale's own table and Qt's base translations. Qt searches the
 * most recently installed translator first, so the locale's texts override English and English
 * fills the gaps.
 */
#include "app/Localization.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace tov {

namespace {

const QString kTablesFolder = QStringLiteral(":/i18n");
const QString kTablesName = QStringLiteral("wizard");

} // namespace

QString localized(const char* key) {
    return qtTrId(key);
}

std::optional<QString> localizedIfPresent(const char* key) {
    QString text = qtTrId(key);
    // qtTrId returns the id itself when no table has it, and that case is taken as absent.
    if (text == QLatin1String(key)) {
        return std::nullopt;
    }
    return text;
}

StringTables::StringTables(const QLocale& locale) {
    auto english = std::make_unique<QTranslator>();
    const bool hasEnglish = english->load(kTablesName + QStringLiteral("_en"), kTablesFolder);
    auto own = std::make_unique<QTranslator>();
    const bool hasOwn = own->load(locale, kTablesName, QStringLiteral("_"), kTablesFolder) &&
                        (!hasEnglish || own->filePath() != english->filePath());
    if (hasEnglish) {
        install(std::move(english));
    }
    // Qt's base translations are loaded only for a locale that has its own table.
    if (hasOwn) {
        install(std::move(own));
        // Qt's standard button titles in the same language.
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            install(std::move(qt));
        }
    }
}

StringTables::~StringTables() {
    // Translators are removed in the destructor body, before the member pointers free them, so the
    // application keeps no dangling translator.
    for (const auto& translator : translators_) {
        QCoreApplication::removeTranslator(translator.get());
    }
}

void StringTables::install(std::unique_ptr<QTranslator> translator) {
    QCoreApplication::installTranslator(translator.get());
    translators_.push_back(std::move(translator));
}

} // namespace tov
