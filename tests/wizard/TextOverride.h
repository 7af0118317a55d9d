#pragma once

#include <QCoreApplication>
#include <QTranslator>
#include <map>
#include <string>

namespace tov {

// Replaces the texts of some keys while it lives, over every installed string table.
class TextOverride final : public QTranslator {
public:
    explicit TextOverride(std::map<std::string, QString> texts) : texts_(std::move(texts)) {
        QCoreApplication::installTranslator(this);
    }
    TextOverride(const TextOverride&) = delete;
    TextOverride& operator=(const TextOverride&) = delete;
    ~TextOverride() override { QCoreApplication::removeTranslator(this); }

    [[nodiscard]] bool isEmpty() const override { return false; }
    [[nodiscard]] QString translate(const char* /*context*/, const char* sourceText,
                                    const char* /*disambiguation*/, int /*n*/) const override {
        const auto text = texts_.find(sourceText != nullptr ? sourceText : "");
        return text != texts_.end() ? text->second : QString();
    }

private:
    std::map<std::string, QString> texts_;
};

} // namespace tov
