/*
 * Cuts a piece of bulk-out bytes into the transfers it was probably made of, taking known messages
 * off its front one after another and keeping whatever is left as the last transfer.
 */
#include "MessageSplitter.h"

#include <algorithm>

namespace tov::gadget {

MessageSplitter::MessageSplitter(std::vector<std::vector<std::uint8_t>> knownMessages)
    : known_(std::move(knownMessages)) {
    // An empty message would match every piece without shortening it, so split would never end;
    // such messages are dropped here.
    std::erase_if(known_, [](const auto& message) { return message.empty(); });
}

std::vector<std::span<const std::uint8_t>> MessageSplitter::split(std::span<const std::uint8_t> piece) const {
    std::vector<std::span<const std::uint8_t>> transfers;
    while (!piece.empty()) {
        const auto startsPiece = [piece](const std::vector<std::uint8_t>& message) {
            // Strictly shorter only: a piece that is exactly one known message stays whole as the
            // final transfer.
            return message.size() < piece.size() && std::equal(message.begin(), message.end(), piece.begin());
        };
        const auto known = std::find_if(known_.begin(), known_.end(), startsPiece);
        if (known == known_.end()) {
            break;
        }
        transfers.push_back(piece.first(known->size()));
        piece = piece.subspan(known->size());
    }
    if (!piece.empty()) {
        transfers.push_back(piece);
    }
    return transfers;
}

} // namespace tov::gadget
