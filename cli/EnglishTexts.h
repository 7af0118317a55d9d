#pragma once

#include <QTranslator>
#include <string>

namespace tov {

// The window's English string tables, installed while the object lives, so that the command
// line says what the window's alerts and pages say, word for word, in every locale: its output
// is read by scripts and quoted in support requests.
class EnglishTexts {
public:
    EnglishTexts();
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;
    ~EnglishTexts();

private:
    QTranslator translator_;
};

// The English text of a key, UTF-8; a key the tables lack gives the key itself.
[[nodiscard]] std::string englishText(const char* key);

} // namespace tov
