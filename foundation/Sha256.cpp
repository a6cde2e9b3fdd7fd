#include "foundation/Sha256.h"

// The library's own SHA-256 routines rather than its digest framework: the framework's
// first use looks the algorithm up among every provider (about a millisecond and a half of
// each radozov call) and links most of the library into the program. The routines are
// marked deprecated but remain part of the library's interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <stdexcept>

namespace moorlane {

struct Sha256::Context {
    SHA256_CTX state;
};

namespace {

// The routines fail only on a null context, which the code below never passes.
void check(int result) {
    if (result != 1) {
        throw std::runtime_error("SHA-256 is unavailable from the crypto library");
    }
}

} // namespace

void Sha256::ContextDeleter::operator()(Context *context) const noexcept { delete context; }

Sha256::Digest Sha256::hash(std::span<const std::uint8_t> bytes) {
    Sha256 hasher;
    hasher.update(bytes);
    return hasher.finish();
}

Sha256::Digest Sha256::hash(std::string_view text) {
    return hash(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

std::string Sha256::hex(const Digest &digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(digest.size() * 2, '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 0x0f];
    }
    return text;
}

Sha256::Sha256() { ready(); }

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256 &&) noexcept = default;
Sha256 &Sha256::operator=(Sha256 &&) noexcept = default;

// A moved-from hasher has no context; it gets a fresh one on next use so that
// it behaves like a newly made hasher instead of crashing.
Sha256::Context &Sha256::ready() {
    if (!context_) {
        context_.reset(new Context{});
        check(SHA256_Init(&context_->state));
    }
    return *context_;
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
    check(SHA256_Update(&ready().state, bytes.data(), bytes.size()));
}

void Sha256::update(std::string_view text) {
    update(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

Sha256::Digest Sha256::finish() {
    Context &context = ready();
    Digest digest;
    check(SHA256_Final(digest.data(), &context.state));
    check(SHA256_Init(&context.state));
    return digest;
}

} // namespace moorlane
