/*
 * Host-side test messages, each returned as raw bytes ready to send over a link: two text blocks
 * behind a fixed binary header, and an XML command.
 */
#pragma once

#include "BuildConfig.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

// The shift commands as a host sends them, written here apart from the printer's own copy.

inline std::vector<std::uint8_t> bytesOf(std::string_view text) {
    // Each char becomes one byte, with no encoding step.
    return {text.begin(), text.end()};
}

inline std::vector<std::uint8_t> hostSettingsBlock() {
    static constexpr char kBlock[] =
        "\x1B\x5B\x4B\x02\x00\x00\x1F"
        "ZUPSTART\nControlMode=Common\nAutoPowerOn=Disable\nAutoPowerOff=Disable\nZUPEND\n";
    // The explicit length keeps the embedded zero bytes of the header, which a C-string length
    // would cut at. Subtracting 1 drops only the array's terminating null.
    return bytesOf({kBlock, sizeof kBlock - 1});
}

inline std::vector<std::uint8_t> hostUpdateModeBlock() {
    static constexpr char kBlock[] = "\x1B\x5B\x4B\x02\x00\x00\x1F"
                                     "ZUPSTART\n@FromUpMode\nZUPEND\n";
    // Built the same way, with the same header and a different body.
    return bytesOf({kBlock, sizeof kBlock - 1});
}

// The host is spliced into both namespace URIs, so a test can send a command naming some other
// host.
inline std::vector<std::uint8_t> hostXmlCommand(const std::string& host = kVendorHost) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><cmd xmlns:zavi=\"http://" + host +
                       "/ns/cmd/2008/07/common/\" xmlns:kzr=\"http://" + host +
                       "/ns/cmd/2008/07/melto/\"><zavi:contents><zavi:operation>VendorCmd</zavi:operation>"
                       "<zavi:param_set servicetype=\"device\"><kzr:ijoperation>FRomUpMode</kzr:ijoperation>"
                       "</zavi:param_set></zavi:contents></cmd>";
    // Unlike the text blocks, this command is sent with a trailing zero byte.
    text.push_back('\0');
    return bytesOf(text);
}

} // namespace tov
