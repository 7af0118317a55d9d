#include "CommandLine.h"

#include "text/Hex.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace tov::romtool {

namespace {

// A usage error that an option's callback finds, thrown out of CLI11's parse.
struct UsageError {
    std::string message;
};

// "--name" of "--name=value".
std::string optionName(const std::string& argument) {
    return argument.substr(0, argument.find('='));
}

} // namespace

CommandLine::CommandLine() : app_(std::make_unique<CLI::App>()) {
    app_->set_help_flag(); // romtool has its own help
    app_->add_option("operands", operands_);
}

CommandLine::~CommandLine() = default;

void CommandLine::addFlag(const std::string& name, bool& given) {
    flags_.insert(name);
    app_->add_flag(name, given);
}

void CommandLine::addOption(const std::string& name, std::optional<std::string>& value) {
    optionsWithValue_.insert(name);
    onceOnlyValues_.emplace(name, &value);
    app_->add_option(name)->trigger_on_parse()->each([name, &value](const std::string& text) {
        if (value) {
            throw UsageError{name + " is given twice"};
        }
        value = text;
    });
}

void CommandLine::addRepeatableOption(const std::string& name, std::vector<std::string>& values) {
    optionsWithValue_.insert(name);
    app_->add_option(name)->trigger_on_parse()->each([&values](const std::string& text) { values.push_back(text); });
}

// CLI11 reads "--name=" as "--name" and takes the next argument for the value: the empty value is
// meant, so it becomes an argument of its own. CLI11 also takes "--flag=true" and "--flag=" for
// the flag, and a dash and a digit for a negative number, an operand; in romtool both are faults.
CommandLine::Prepared CommandLine::prepare(std::span<const std::string> arguments) const {
    Prepared prepared;
    std::vector<std::string> split;
    bool isValue = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::string name = optionName(argument);
        if (isValue) {
            split.push_back(argument);
            isValue = false;
        } else if (argument == "--") {
            split.insert(split.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
            break;
        } else if (flags_.contains(name) && argument != name) {
            prepared.fault = name + " takes no value";
            break;
        } else if (argument.size() > 1 && argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9') {
            prepared.fault = "unknown option " + name;
            break;
        } else if (argument == name + "=" && optionsWithValue_.contains(name)) {
            split.push_back(name);
            split.emplace_back();
        } else {
            split.push_back(argument);
            isValue = argument == name && optionsWithValue_.contains(name);
        }
    }
    prepared.lastFirst.assign(split.rbegin(), split.rend());
    return prepared;
}

std::optional<std::string> CommandLine::parse(std::span<const std::string> arguments) {
    Prepared prepared = prepare(arguments);
    // CLI11 keeps unknown options to the end; one met before the argument that failed comes first.
    const auto unknownOption = [this]() -> std::optional<std::string> {
        const std::vector<std::string> unknown = app_->remaining();
        if (unknown.empty()) {
            return std::nullopt;
        }
        return "unknown option " + optionName(unknown.front());
    };
    // Every option takes its value whatever it looks like, so a value can be missing only after the
    // last argument.
    const std::string last = prepared.lastFirst.empty() ? "" : optionName(prepared.lastFirst.front());
    try {
        app_->parse(prepared.lastFirst);
    } catch (const UsageError& error) {
        return unknownOption().value_or(error.message);
    } catch (const CLI::ParseError& error) {
        if (std::optional<std::string> unknown = unknownOption()) {
            return unknown;
        }
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && optionsWithValue_.contains(last)) {
            const auto once = onceOnlyValues_.find(last);
            const bool again = once != onceOnlyValues_.end() && once->second->has_value();
            return last + (again ? " is given twice" : " needs a value");
        }
        return error.what();
    }
    return prepared.fault; // after a line that CLI11 took whole: it has no unknown option
}

std::optional<std::uint64_t> parseNumber(std::string_view option, std::string_view text, std::uint64_t minimum,
                                         std::uint64_t maximum, std::string& error) {
    const bool isHex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string_view digits = isHex ? text.substr(2) : text;
    std::uint64_t value = 0;
    const auto [end, result] = std::from_chars(digits.data(), digits.data() + digits.size(), value, isHex ? 16 : 10);
    if (digits.empty() || end != digits.data() + digits.size()) {
        error = std::string(option) + ": \"" + std::string(text) + "\" is not a number";
        return std::nullopt;
    }
    if (result == std::errc::result_out_of_range || value < minimum || value > maximum) {
        const std::string range = isHex ? hexNumber(minimum) + " to " + hexNumber(maximum)
                                        : std::to_string(minimum) + " to " + std::to_string(maximum);
        error = std::string(option) + ": " + std::string(text) + " is out of range (" + range + ")";
        return std::nullopt;
    }
    return value;
}

} // namespace tov::romtool
