#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tov {

// SHA-256 over a stream of bytes, fed piece by piece so that a large image is never held whole.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    void update(std::span<const std::uint8_t> bytes);
    // The digest of everything fed so far; the stream may go on afterwards.
    [[nodiscard]] Digest digest() const;
    [[nodiscard]] std::uint64_t byteCount() const { return byteCount_; }

    [[nodiscard]] static std::string hex(const Digest& digest);

private:
    void compress(std::span<const std::uint8_t, 64> block);

    std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t byteCount_ = 0;
};

} // namespace tov
