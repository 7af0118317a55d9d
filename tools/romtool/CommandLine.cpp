#include "CommandLine.h"

#include "text/Hex.h"

#include <algorithm>
#include <limits>

namespace tov::romtool {

namespace {

const OptionRule* findOption(std::span<const OptionRule> options, std::string_view name) {
    const auto it = std::ranges::find(options, name, &OptionRule::name);
    return it == options.end() ? nullptr : &*it;
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 99;
}

} // namespace

std::optional<std::string> ParsedArguments::value(std::string_view option) const {
    const auto it = values.find(option);
    if (it == values.end() || it->second.empty()) {
        return std::nullopt;
    }
    return it->second.back();
}

bool ParsedArguments::has(std::string_view option) const {
    return flags.contains(option) || values.contains(option);
}

std::optional<std::string> parseArguments(std::span<const std::string> arguments,
                                          std::span<const OptionRule> options, ParsedArguments& parsed) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionRule* option = findOption(options, name);
        if (option == nullptr) {
            return "unknown option " + name;
        }
        if (!option->takesValue) {
            if (equals != std::string::npos) {
                return name + " takes no value";
            }
            parsed.flags.insert(name);
            continue;
        }
        if (!option->repeatable && parsed.values.contains(name)) {
            return name + " is given twice";
        }
        if (equals != std::string::npos) {
            parsed.values[name].push_back(argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            parsed.values[name].push_back(arguments[++i]);
        } else {
            return name + " needs a value";
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> parseNumber(std::string_view option, std::string_view text,
                                         std::uint64_t minimum, std::uint64_t maximum, std::string& error) {
    const bool isHex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::uint64_t base = isHex ? 16 : 10;
    const std::string_view digits = isHex ? text.substr(2) : text;
    const std::string range = isHex ? hexNumber(minimum) + " to " + hexNumber(maximum)
                                    : std::to_string(minimum) + " to " + std::to_string(maximum);
    std::uint64_t value = 0;
    bool overflow = false;
    for (const char c : digits) {
        const int digit = digitValue(c);
        if (static_cast<std::uint64_t>(digit) >= base) {
            error = std::string(option) + ": \"" + std::string(text) + "\" is not a number";
            return std::nullopt;
        }
        if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(digit)) / base) {
            overflow = true;
        } else {
            value = value * base + static_cast<std::uint64_t>(digit);
        }
    }
    if (digits.empty()) {
        error = std::string(option) + ": \"" + std::string(text) + "\" is not a number";
        return std::nullopt;
    }
    if (overflow || value < minimum || value > maximum) {
        error = std::string(option) + ": " + std::string(text) + " is out of range (" + range + ")";
        return std::nullopt;
    }
    return value;
}

} // namespace tov::romtool
