#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tov::romtool {

struct OptionRule {
    std::string_view name; // with the leading "--"
    bool takesValue = false;
    bool repeatable = false;
};

// The operands and options of one command line.
struct ParsedArguments {
    std::vector<std::string> operands;
    std::map<std::string, std::vector<std::string>, std::less<>> values;
    std::set<std::string, std::less<>> flags;

    [[nodiscard]] std::optional<std::string> value(std::string_view option) const;
    [[nodiscard]] bool has(std::string_view option) const;
};

// Parses "--name value", "--name=value", flags and operands; "--" ends the options. Returns
// the usage error in words, or none.
[[nodiscard]] std::optional<std::string> parseArguments(std::span<const std::string> arguments,
                                                        std::span<const OptionRule> options,
                                                        ParsedArguments& parsed);

// A decimal or 0x-prefixed hexadecimal number from minimum to maximum; none with the error in
// words ("--size: ...") when the text isn't one.
[[nodiscard]] std::optional<std::uint64_t> parseNumber(std::string_view option, std::string_view text,
                                                       std::uint64_t minimum, std::uint64_t maximum,
                                                       std::string& error);

} // namespace tov::romtool
