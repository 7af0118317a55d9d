/*
 * Checks, repairs and converts UTF-8, with utf8SequenceLength as the one decoder of a single
 * sequence that validation, replacement and the last-character search all build on; UTF-16 input
 * is turned into code points and encoded by appendUtf8.
 */
#include "text/Utf8.h"

#include <cstdint>

namespace tov {

namespace {

bool isContinuation(unsigned char byte) {
    // Continuation bytes have the form 10xxxxxx: 0xA9 passes, 0xC3 does not.
    return (byte & 0xC0U) == 0x80U;
}

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& text, char32_t codePoint) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    // Encodes one code point by its range; 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
    if (codePoint < 0x80U) {
        text += byte(codePoint);
    } else if (codePoint < 0x800U) {
        text += byte(0xC0U | (codePoint >> 6U));
        text += byte(0x80U | (codePoint & 0x3FU));
    } else if (codePoint < 0x10000U) {
        text += byte(0xE0U | (codePoint >> 12U));
        text += byte(0x80U | ((codePoint >> 6U) & 0x3FU));
        text += byte(0x80U | (codePoint & 0x3FU));
    } else {
        text += byte(0xF0U | (codePoint >> 18U));
        text += byte(0x80U | ((codePoint >> 12U) & 0x3FU));
        text += byte(0x80U | ((codePoint >> 6U) & 0x3FU));
        text += byte(0x80U | (codePoint & 0x3FU));
    }
}

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800U && unit <= 0xDBFFU;
}

bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00U && unit <= 0xDFFFU;
}

} // namespace

std::size_t utf8SequenceLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t codePoint = 0;
    if (lead < 0x80U) {
        return 1;
    } else if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07U;
    } else {
        // A continuation byte or 0xF8 to 0xFF cannot start a sequence.
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!isContinuation(byte)) {
            return 0;
        }
        codePoint = (codePoint << 6U) | (byte & 0x3FU);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // Rejects overlong forms by the minimum for each length: C0 80 decodes to 0, below 0x80, so it
    // gives 0; ED A0 80 is the surrogate D800 and F4 90 80 80 is 0x110000, both also 0.
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

bool isValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

std::string replacingInvalidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD
            // Only one byte is skipped, so the bytes after a bad lead are tried on their own: E2
            // 82 gives two U+FFFD.
            text.remove_prefix(1);
        } else {
            out += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return out;
}

std::string_view lastCharacter(std::string_view text) {
    if (text.empty()) {
        return text;
    }
    // A sequence is at most 4 bytes: find its lead byte among the last four.
    std::size_t start = text.size() - 1;
    // Steps back over continuation bytes at most three times, so start stays within the last four
    // bytes; for C3 A9 it stops at C3.
    while (start > 0 && text.size() - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    const std::string_view tail = text.substr(start);
    if (utf8SequenceLength(tail) == tail.size()) {
        return tail;
    }
    // The tail is not one whole sequence, as with a stray A9 after an ASCII letter: only the last
    // byte is returned.
    return text.substr(text.size() - 1);
}

std::optional<std::string> versionIdentifier(const std::optional<std::string>& version) {
    if (!version || version->empty()) {
        return std::nullopt;
    }
    // For "1.000A" this is "A".
    return std::string(lastCharacter(*version));
}

std::string utf8FromUtf16Le(std::span<const std::uint8_t> bytes) {
    std::string text;
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [bytes](std::size_t index) {
        return static_cast<char32_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8U));
    };
    for (std::size_t index = 0; index < units; ++index) {
        const char32_t unit = unitAt(index);
        if (isHighSurrogate(unit) && index + 1 < units && isLowSurrogate(unitAt(index + 1))) {
            // Combines a pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600.
            appendUtf8(text, 0x10000U + ((unit - 0xD800U) << 10U) + (unitAt(index + 1) - 0xDC00U));
            ++index;
        } else {
            appendUtf8(text, isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacement : unit);
        }
    }
    // An odd byte count leaves a half unit, which is not decoded but shown as one U+FFFD.
    if (bytes.size() % 2 != 0) {
        appendUtf8(text, kReplacement);
    }
    return text;
}

} // namespace tov
