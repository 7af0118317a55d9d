#include "link/DeviceIdText.h"

#include <algorithm>

namespace tov {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

// Length of the sequence that a lead byte opens and the smallest code point it may encode.
struct Lead {
    std::size_t length;
    char32_t minimum;
    char32_t bits;
};

std::optional<Lead> leadOf(unsigned char byte) {
    if (byte < 0x80U) {
        return Lead{1, 0, byte};
    }
    if ((byte & 0xE0U) == 0xC0U) {
        return Lead{2, 0x80, byte & 0x1FU};
    }
    if ((byte & 0xF0U) == 0xE0U) {
        return Lead{3, 0x800, byte & 0x0FU};
    }
    if ((byte & 0xF8U) == 0xF0U) {
        return Lead{4, 0x10000, byte & 0x07U};
    }
    return std::nullopt;
}

} // namespace

bool isValidDeviceIdUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::optional<Lead> lead = leadOf(static_cast<unsigned char>(bytes[i]));
        if (!lead || lead->length > bytes.size() - i) {
            return false;
        }
        char32_t codePoint = lead->bits;
        for (std::size_t k = 1; k < lead->length; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[i + k]);
            if (!isContinuation(byte)) {
                return false;
            }
            codePoint = (codePoint << 6U) | (byte & 0x3FU);
        }
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (codePoint < lead->minimum || surrogate || codePoint > 0x10FFFF) {
            return false;
        }
        i += lead->length;
    }
    return true;
}

std::optional<std::string> deviceIdTextFromReply(std::span<const std::uint8_t> reply) {
    if (reply.size() < 2) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> text =
        reply.subspan(2, std::min(reply.size() - 2, kDeviceIdTextMaxBytes));
    const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
    std::string decoded(text.begin(), end);
    if (!isValidDeviceIdUtf8(decoded)) {
        return std::nullopt;
    }
    return decoded;
}

std::optional<std::string> deviceIdValue(std::string_view text, std::string_view key) {
    const std::size_t keyAt = text.find(key);
    if (keyAt == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t valueAt = keyAt + key.size();
    const std::size_t end = text.find(';', valueAt);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(text.substr(valueAt, end - valueAt));
}

} // namespace tov
