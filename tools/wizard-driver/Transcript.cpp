/*
 * Writes each transcript line whole and flushed under a mutex, and formats quoted texts and
 * comma-joined lists for those lines.
 */
#include "tools/wizard-driver/Transcript.h"

namespace tov::driver {

void Transcript::line(std::string_view text) {
    const std::scoped_lock lock(mutex_);
    out_ << text << '\n';
    out_.flush();
}

std::string inQuotes(std::string_view text) {
    std::string result = "\"";
    for (const char character : text) {
        if (character == '"' || character == '\\') {
            result += '\\';
        }
        result += character;
    }
    return result + "\"";
}

std::string inQuotes(const QString& text) {
    return inQuotes(text.toStdString());
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        // The separator goes in only once text holds something, so an empty first item adds no
        // leading comma.
        text += (text.empty() ? "" : ", ") + item;
    }
    return text.empty() ? "nothing" : text;
}

} // namespace tov::driver
