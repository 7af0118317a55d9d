#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tov::gadget {

// The printer function's character device hands out the host's bulk-out bytes without the
// transfer boundaries: two short transfers that arrive before the printer reads come out as
// one piece. The printer's protocol takes each transfer as one message, so a piece that starts
// with a known message (each one a whole transfer of its own) is cut after it.
class MessageSplitter {
public:
    explicit MessageSplitter(std::vector<std::vector<std::uint8_t>> knownMessages);

    // The piece as the transfers it most likely was.
    [[nodiscard]] std::vector<std::span<const std::uint8_t>> split(std::span<const std::uint8_t> piece) const;

private:
    std::vector<std::vector<std::uint8_t>> known_;
};

} // namespace tov::gadget
