#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tov::romtool {

// A JSON string literal. Control characters are escaped; bytes that are not valid UTF-8 (file
// names may hold any bytes) become U+FFFD.
[[nodiscard]] std::string jsonString(std::string_view text);
[[nodiscard]] std::string jsonOptionalString(const std::optional<std::string>& text); // null for none
[[nodiscard]] std::string jsonStrings(const std::optional<std::vector<std::string>>& texts);
[[nodiscard]] std::string jsonBool(bool value);

// One JSON object on one line, its members in the order they were added.
class JsonObject {
public:
    // value is JSON text already (see the functions above, or a number).
    JsonObject& add(std::string_view key, std::string_view value);
    JsonObject& add(std::string_view key, std::uint64_t number);
    [[nodiscard]] std::string text() const { return "{" + members_ + "}"; }

private:
    std::string members_;
};

} // namespace tov::romtool
