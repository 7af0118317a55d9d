/*
 * Builds the byte sequences of the commands that shift the printer into its update mode. There are
 * two command-language blocks, each a fixed header followed by newline-terminated lines, and an
 * XML vendor command with the caller's vendor host spliced in. Each call returns a fresh vector.
 */
#include "sim/ShiftCommandBytes.h"

#include <initializer_list>
#include <string>

namespace tov {

namespace {

// ESC [ K with its parameter bytes: the header of every command-language block.
constexpr std::uint8_t kBlockHeader[] = {0x1B, 0x5B, 0x4B, 0x02, 0x00, 0x00, 0x1F};

// The header comes first, then the characters of each line back to back; each line brings its own
// newline and nothing is added between lines.
std::vector<std::uint8_t> block(std::initializer_list<std::string_view> lines) {
    std::vector<std::uint8_t> bytes(std::begin(kBlockHeader), std::end(kBlockHeader));
    for (const std::string_view line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

} // namespace

std::vector<std::uint8_t> printerSettingsBlock() {
    return block({"ZUPSTART\n", "ControlMode=Common\n", "AutoPowerOn=Disable\n", "AutoPowerOff=Disable\n",
                  "ZUPEND\n"});
}

std::vector<std::uint8_t> printerUpdateModeBlock() {
    return block({"ZUPSTART\n", "@FromUpMode\n", "ZUPEND\n"});
}

// The host is copied unchecked into both namespace declarations, so the length of the result grows
// by twice the host's length.
std::vector<std::uint8_t> printerXmlUpdateCommand(std::string_view vendorHost) {
    const std::string host(vendorHost);
    const std::string text =
        R"(<?xml version="1.0" encoding="utf-8" ?><cmd xmlns:zavi="http://)" + host +
        R"(/ns/cmd/2008/07/common/" xmlns:kzr="http://)" + host +
        R"(/ns/cmd/2008/07/melto/"><zavi:contents><zavi:operation>VendorCmd</zavi:operation>)"
        R"(<zavi:param_set servicetype="device"><kzr:ijoperation>FRomUpMode</kzr:ijoperation>)"
        R"(</zavi:param_set></zavi:contents></cmd>)";
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The closing zero byte is part of the command, so the result is one byte longer than the
    // text.
    bytes.push_back(0);
    return bytes;
}

} // namespace tov
