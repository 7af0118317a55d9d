/*
 * Fixed tables that pair values with names, searched linearly in either direction and usable at
 * compile time.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace tov {

// A fixed table of values and their names, looked up both ways.
template <class Value, std::size_t N> using NameTable = std::array<std::pair<Value, std::string_view>, N>;

template <class Value, std::size_t N>
[[nodiscard]] constexpr std::string_view nameIn(const NameTable<Value, N>& table, Value value) {
    for (const auto& [entry, name] : table) {
        if (entry == value) {
            return name;
        }
    }
    // A value missing from the table reads as "?". With duplicate entries, the first one wins.
    return "?";
}

template <class Value, std::size_t N>
[[nodiscard]] constexpr std::optional<Value> valueIn(const NameTable<Value, N>& table,
                                                     std::string_view name) {
    for (const auto& [entry, text] : table) {
        if (text == name) {
            return entry;
        }
    }
    // An unknown name gives none rather than a default value.
    return std::nullopt;
}

} // namespace tov
