#pragma once

#include <cstdint>
#include <span>

namespace tov::vm {

// The printer link on the libusb backend, as the update uses it: open by product ID (taking
// the printer from usblp), read the device ID, send the bytes in pieces of 4096 bytes, close
// (usblp gets the printer back). Prints each step; 0 when all went well.
int linkSend(std::uint16_t productID, std::span<const std::uint8_t> bytes);

} // namespace tov::vm
