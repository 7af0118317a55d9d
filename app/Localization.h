#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>
#include <memory>
#include <optional>
#include <vector>

namespace tov {

// The text of a key in the application's string tables; a key the tables lack gives the key
// itself.
[[nodiscard]] QString localized(const char* key);

// The text of a key, or nothing when the tables lack it.
[[nodiscard]] std::optional<QString> localizedIfPresent(const char* key);

// The application's string tables and Qt's own texts, installed for one locale while the
// object lives: English underneath, the locale's language over it where there is a table.
class StringTables {
public:
    explicit StringTables(const QLocale& locale);
    StringTables(const StringTables&) = delete;
    StringTables& operator=(const StringTables&) = delete;
    ~StringTables();

private:
    void install(std::unique_ptr<QTranslator> translator);

    std::vector<std::unique_ptr<QTranslator>> translators_;
};

} // namespace tov
