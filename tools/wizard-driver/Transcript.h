#pragma once

#include <QString>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tov::driver {

// The lines a run prints, one at a time and flushed at once, so that a run that dies still
// shows how far it got. Log lines come from the update's worker too: each line goes out whole.
class Transcript {
public:
    explicit Transcript(std::ostream& out) : out_(out) {}

    void line(std::string_view text);

private:
    std::mutex mutex_;
    std::ostream& out_;
};

// A text in double quotes, with quotes and backslashes escaped.
[[nodiscard]] std::string inQuotes(std::string_view text);
[[nodiscard]] std::string inQuotes(const QString& text);
// The items separated by ", "; "nothing" for none.
[[nodiscard]] std::string joined(const std::vector<std::string>& items);

} // namespace tov::driver
