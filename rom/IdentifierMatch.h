#pragma once

#include <string_view>

namespace tov {

// Whether two version identifiers are equal ignoring letter case. Case is folded for ASCII
// letters only; other characters must be equal byte for byte.
[[nodiscard]] bool sameIdentifierIgnoringCase(std::string_view a, std::string_view b);

} // namespace tov
