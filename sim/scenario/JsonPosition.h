#pragma once

#include <cstddef>

namespace tov {

// Where a character stands in a JSON text: 1-based line and column, the column counted in
// characters (UTF-8 sequences), not bytes.
struct JsonPosition {
    std::size_t line = 1;
    std::size_t column = 1;

    friend bool operator==(const JsonPosition&, const JsonPosition&) = default;
};

} // namespace tov
