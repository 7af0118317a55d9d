#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace tov::romtool {

// The command line of one romtool command, on CLI11: options with one value or none, and
// operands. Usage errors are in romtool's words, the first one on the line.
class CommandLine {
public:
    CommandLine();
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // "--name" without a value; given may be set more than once.
    void addFlag(const std::string& name, bool& given);
    // "--name VALUE" or "--name=VALUE", at most once.
    void addOption(const std::string& name, std::optional<std::string>& value);
    // The same any number of times, the values in their order.
    void addRepeatableOption(const std::string& name, std::vector<std::string>& values);

    // Parses the arguments after the command's name; "--" ends the options. Returns the usage
    // error in words ("unknown option --nope"), or none.
    [[nodiscard]] std::optional<std::string> parse(std::span<const std::string> arguments);
    [[nodiscard]] const std::vector<std::string>& operands() const { return operands_; }

private:
    // The arguments for CLI11, last first, up to the first that it would read otherwise than
    // romtool does; the fault of that one.
    struct Prepared {
        std::vector<std::string> lastFirst;
        std::optional<std::string> fault;
    };
    [[nodiscard]] Prepared prepare(std::span<const std::string> arguments) const;

    std::unique_ptr<CLI::App> app_;
    std::set<std::string, std::less<>> flags_;
    std::set<std::string, std::less<>> optionsWithValue_;
    std::map<std::string, const std::optional<std::string>*, std::less<>> onceOnlyValues_;
    std::vector<std::string> operands_;
};

// A decimal or 0x-prefixed hexadecimal number from minimum to maximum; none with the error in
// words ("--size: ...") when the text isn't one.
[[nodiscard]] std::optional<std::uint64_t> parseNumber(std::string_view option, std::string_view text,
                                                       std::uint64_t minimum, std::uint64_t maximum,
                                                       std::string& error);

} // namespace tov::romtool
