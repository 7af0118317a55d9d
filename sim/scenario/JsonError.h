#pragma once

#include "sim/scenario/JsonPosition.h"

#include <string>

namespace tov {

// What is wrong with a JSON text, and where.
struct JsonError {
    JsonPosition position;
    std::string message;

    // "line L, column C: message".
    [[nodiscard]] std::string text() const {
        return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column) + ": " +
               message;
    }
};

} // namespace tov
