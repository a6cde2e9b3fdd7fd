/*
 * Verifies a detached Ed25519 signature over a message held whole in memory, using OpenSSL's EVP
 * calls, and bundles that check with a key and a signature path for a helper's requirement.
 */
#include "platform/linux/signature/HelperSignature.h"

#include <openssl/evp.h>

#include <memory>
#include <utility>

namespace moorlane::platform {

bool verifyEd25519(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
                   std::span<const std::uint8_t> signature) {
    if (publicKey.size() != 32 || signature.size() != 64) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    // Either pointer can be null on its own; the other is still freed on return, as unique_ptr
    // skips its deleter only for null.
    if (!key || !context) {
        return false;
    }
    // Ed25519 signs the message itself: no digest is named.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // The result is 1 for a match, 0 for a mismatch and possibly negative for other errors, so a
    // plain truth test would accept an error as a match.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                            message.size()) == 1;
}

HelperPeerSignature helperSignature(const std::array<std::uint8_t, 32> &makerKey,
                                    Path signatureFile) {
    return {makerKey, std::move(signatureFile), &verifyEd25519};
}

} // namespace moorlane::platform
