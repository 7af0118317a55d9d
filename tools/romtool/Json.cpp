/*
 * Converts texts to JSON strings through replacingInvalidUtf8. The optional forms give JSON null
 * for none, and a present but empty list gives an empty array.
 */
#include "Json.h"

#include "text/Utf8.h"

namespace tov::romtool {

Json jsonText(std::string_view text) {
    return replacingInvalidUtf8(text);
}

Json jsonOptionalText(const std::optional<std::string>& text) {
    return text ? jsonText(*text) : Json();
}

Json jsonTexts(const std::optional<std::vector<std::string>>& texts) {
    if (!texts) {
        return nullptr;
    }
    Json list = Json::array();
    for (const std::string& text : *texts) {
        list.push_back(jsonText(text));
    }
    return list;
}

} // namespace tov::romtool
