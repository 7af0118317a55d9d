#include "Json.h"

#include "text/Utf8.h"

namespace tov::romtool {

namespace {

void appendEscapedByte(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (byte) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (byte < 0x20U) {
        out += "\\u00";
        out += kHex[byte >> 4U];
        out += kHex[byte & 0x0FU];
    } else {
        out += static_cast<char>(byte);
    }
}

} // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD
            text.remove_prefix(1);
        } else if (length == 1) {
            appendEscapedByte(out, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
        } else {
            out += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return out + "\"";
}

std::string jsonOptionalString(const std::optional<std::string>& text) {
    return text ? jsonString(*text) : "null";
}

std::string jsonStrings(const std::optional<std::vector<std::string>>& texts) {
    if (!texts) {
        return "null";
    }
    std::string out = "[";
    for (const std::string& text : *texts) {
        out += (out.size() > 1 ? "," : "") + jsonString(text);
    }
    return out + "]";
}

std::string jsonBool(bool value) {
    return value ? "true" : "false";
}

JsonObject& JsonObject::add(std::string_view key, std::string_view value) {
    if (!members_.empty()) {
        members_ += ",";
    }
    members_ += jsonString(key);
    members_ += ":";
    members_ += value;
    return *this;
}

JsonObject& JsonObject::add(std::string_view key, std::uint64_t number) {
    return add(key, std::to_string(number));
}

} // namespace tov::romtool
