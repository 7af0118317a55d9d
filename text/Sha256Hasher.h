#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tov {

// SHA-256 (libcrypto) over a stream of bytes fed piece by piece, so that a large image is never
// held whole.
class Sha256Hasher {
public:
    Sha256Hasher();

    void update(std::span<const std::uint8_t> bytes);
    // The digest of everything fed so far in lower-case hex; the stream may go on afterwards.
    [[nodiscard]] std::string hexDigest() const;
    [[nodiscard]] std::uint64_t byteCount() const { return byteCount_; }

private:
    struct ContextFree {
        void operator()(EVP_MD_CTX* context) const;
    };
    using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

    [[nodiscard]] static Context newContext();

    Context context_;
    std::uint64_t byteCount_ = 0;
};

} // namespace tov
