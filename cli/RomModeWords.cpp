/*
 * Maps each ROM mode to its words for people and its name for JSON through one table, searched in
 * order.
 */
#include "cli/RomModeWords.h"

#include <iterator>

namespace tov {

namespace {

struct RomModeTexts {
    RomMode mode;
    const char* words;
    const char* name;
};

constexpr RomModeTexts kTexts[] = {
    {RomMode::NormalReady, "normal mode, ready", "normal-ready"},
    {RomMode::NormalRefused, "normal mode, takes no update", "normal-refused"},
    {RomMode::NormalBusy, "normal mode, busy", "normal-busy"},
    {RomMode::Flush, "update mode, ready for firmware", "update-mode"},
    {RomMode::FlushFailed, "update mode, failed", "update-mode-failed"},
    {RomMode::FlushError, "update mode, error", "update-mode-error"},
    {RomMode::WritingFinished, "update mode, writing finished", "writing-finished"},
    {RomMode::Unusable, "unknown status", "unknown"},
};

const RomModeTexts& textsOf(RomMode mode) {
    for (const RomModeTexts& texts : kTexts) {
        if (texts.mode == mode) {
            return texts;
        }
    }
    // A mode not in the table gets the last row, the "unknown" texts, so both functions always
    // return a string.
    return kTexts[std::size(kTexts) - 1];
}

} // namespace

const char* romModeWords(RomMode mode) {
    return textsOf(mode).words;
}

const char* romModeJsonName(RomMode mode) {
    return textsOf(mode).name;
}

} // namespace tov
