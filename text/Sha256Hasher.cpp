/*
 * Wraps a libcrypto digest context that update feeds and hexDigest reads through a copy, so
 * digests can be taken midway; every libcrypto failure becomes an exception.
 */
#include "text/Sha256Hasher.h"

#include "text/Hex.h"

#include <openssl/evp.h>

#include <array>
#include <new>
#include <stdexcept>

namespace tov {

namespace {

// libcrypto fails only when it can't allocate or has no SHA-256 at all.
void check(int result, const char* what) {
    if (result != 1) {
        throw std::runtime_error(std::string("SHA-256: ") + what + " failed");
    }
}

} // namespace

void Sha256Hasher::ContextFree::operator()(EVP_MD_CTX* context) const {
    EVP_MD_CTX_free(context);
}

Sha256Hasher::Context Sha256Hasher::newContext() {
    Context context(EVP_MD_CTX_new());
    if (!context) {
        throw std::bad_alloc();
    }
    return context;
}

Sha256Hasher::Sha256Hasher() : context_(newContext()) {
    check(EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr), "init");
}

void Sha256Hasher::update(std::span<const std::uint8_t> bytes) {
    check(EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()), "update");
    // Counted only after the update succeeded, so byteCount matches what the digest covers.
    byteCount_ += bytes.size();
}

std::string Sha256Hasher::hexDigest() const {
    const Context last = newContext();
    // Finishing a copy leaves context_ open for more updates; finishing context_ itself would end
    // the stream.
    check(EVP_MD_CTX_copy_ex(last.get(), context_.get()), "copy");
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    check(EVP_DigestFinal_ex(last.get(), digest.data(), &length), "final");
    // SHA-256 fills 32 of the bytes, giving 64 hex digits.
    return hexBytes(std::span(digest).first(length));
}

} // namespace tov
