#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tov::romtool {

// Objects keep their members in the order they are added: romtool's keys stand in a fixed order.
// dump() writes one line without spaces, control characters escaped, UTF-8 as it stands.
using Json = nlohmann::ordered_json;

// A text as a JSON string; bytes that are not valid UTF-8 (file names may hold any bytes) become
// U+FFFD, one for each byte.
[[nodiscard]] Json jsonText(std::string_view text);
[[nodiscard]] Json jsonOptionalText(const std::optional<std::string>& text); // null for none
[[nodiscard]] Json jsonTexts(const std::optional<std::vector<std::string>>& texts); // null for none

} // namespace tov::romtool
