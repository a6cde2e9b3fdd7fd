// The maker's signature of the helper, checked with Ed25519 from the crypto library. A library
// of its own: the crypto library's signature framework would otherwise be linked into the
// executable that every radozov call starts, and relocating its tables costs each start. A
// build that trusts a maker key links this and puts its check into the helper's requirement;
// the application carries no key, so it links none of it.
//
//     HelperPeerRequirement requirement;
//     requirement.signature = helperSignature(makerKey);   // "<install path>.sig" beside it
//     bool good = verifyEd25519(publicKey, message, signature);
#pragma once

#include "platform/linux/UnixHelperConnection.h"

#include <array>
#include <cstdint>
#include <span>

namespace moorlane::platform {

// True exactly when `signature` (64 bytes) is a valid signature of `message` by the raw 32-byte
// `publicKey`; any other size, or a key the library refuses, is false.
bool verifyEd25519(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
                   std::span<const std::uint8_t> signature);

// The check of a helper signed with `makerKey`, its signature in `signatureFile` (by default
// the fixed install path with ".sig" added).
HelperPeerSignature
helperSignature(const std::array<std::uint8_t, 32> &makerKey,
                Path signatureFile = std::string(HelperPeerRequirement::installPath) + ".sig");

} // namespace moorlane::platform
