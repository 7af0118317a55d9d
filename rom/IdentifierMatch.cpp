/*
 * Compares identifiers with ASCII letter case folded, leaving every other byte to match exactly.
 */
#include "IdentifierMatch.h"

#include <algorithm>

namespace tov {

namespace {

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool sameIdentifierIgnoringCase(std::string_view a, std::string_view b) {
    // Ranges of different lengths are never equal, so "A" and "a1" differ even though their first
    // characters match.
    return std::ranges::equal(a, b, [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

} // namespace tov
