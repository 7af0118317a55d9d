#pragma once

#include <optional>
#include <string>

namespace tov {

// What the printer said about itself in its last complete device ID. A plain record; texts are
// UTF-8.
class DeviceId {
public:
    [[nodiscard]] const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> value) { text_ = std::move(value); }
    [[nodiscard]] const std::optional<std::string>& version() const { return version_; }
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    [[nodiscard]] const std::optional<std::string>& model() const { return model_; }
    void setModel(std::optional<std::string> value) { model_ = std::move(value); }
    [[nodiscard]] const std::optional<std::string>& commandSet() const { return commandSet_; }
    void setCommandSet(std::optional<std::string> value) { commandSet_ = std::move(value); }
    [[nodiscard]] const std::optional<std::string>& description() const { return description_; }
    void setDescription(std::optional<std::string> value) { description_ = std::move(value); }
    [[nodiscard]] const std::optional<std::string>& statusText() const { return statusText_; }
    void setStatusText(std::optional<std::string> value) { statusText_ = std::move(value); }

    // The printer takes the XML vendor command: its command sets name "ZAVI" (exact case).
    [[nodiscard]] bool takesXmlCommand() const;
    // The status text as a number (see statusValueFromText); none without a status text.
    [[nodiscard]] std::optional<unsigned long> statusValue() const;

    // Takes the text and its fields MDL, VER, STA, DES and CMD; false, with the record unchanged,
    // when one of the first four is missing. A missing CMD clears the command sets. Whether the
    // printer was in normal mode is left as it is.
    [[nodiscard]] bool refill(const std::string& text);

private:
    std::optional<std::string> text_;
    std::optional<std::string> version_;
    std::optional<std::string> model_;
    std::optional<std::string> commandSet_;
    std::optional<std::string> description_;
    std::optional<std::string> statusText_;
};

} // namespace tov
