/*
 * Lets GoogleTest failure messages show a JSON position as its line and column.
 */
#pragma once

#include "sim/scenario/JsonPosition.h"

#include <ostream>

namespace tov {

inline void PrintTo(const JsonPosition& position, std::ostream* out) {
    *out << "line " << position.line << ", column " << position.column;
}

} // namespace tov
