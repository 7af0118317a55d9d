/*
 * Builds the XML vendor command that orders a printer into its update mode, as bytes ready to send
 * in one transfer.
 */
#include "update/ShiftCommands.h"

#include <string>

namespace tov {

std::vector<std::uint8_t> xmlUpdateModeCommand(std::string_view vendorHost) {
    const std::string host(vendorHost);
    std::string text;
    text += R"(<?xml version="1.0" encoding="utf-8" ?>)";
    // The host is spliced into both namespace URIs, so the bytes sent change with the host passed
    // in.
    text += R"(<cmd xmlns:zavi="http://)" + host + R"(/ns/cmd/2008/07/common/")";
    text += R"( xmlns:kzr="http://)" + host + R"(/ns/cmd/2008/07/melto/">)";
    text += "<zavi:contents><zavi:operation>VendorCmd</zavi:operation>";
    text += R"(<zavi:param_set servicetype="device">)";
    text += "<kzr:ijoperation>FRomUpMode</kzr:ijoperation>";
    text += "</zavi:param_set></zavi:contents></cmd>";
    // The characters are copied byte for byte; the string's own terminator is outside this range,
    // so the zero is added by hand.
    std::vector<std::uint8_t> command(text.begin(), text.end());
    command.push_back(0); // the printer reads up to the zero
    return command;
}

} // namespace tov
