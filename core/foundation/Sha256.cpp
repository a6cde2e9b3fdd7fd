#include "core/foundation/Sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace moorlane {

// OpenSSL's context type is opaque; this struct only gives it a name that the
// header can declare without including OpenSSL.
struct Sha256::Context {
    EVP_MD_CTX *evp;
};

namespace {

// Digest set-up fails only when memory or the default provider is missing,
// neither of which a caller can repair.
void check(int result) {
    if (result != 1) {
        throw std::runtime_error("SHA-256 is unavailable from the crypto library");
    }
}

// Digests are all this program asks of OpenSSL, so its configuration file (providers and
// engines for other uses) is not read: that took about a millisecond of every radozov call.
const EVP_MD *sha256Digest() {
    static const EVP_MD *const digest = [] {
        OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
        return EVP_sha256();
    }();
    return digest;
}

} // namespace

void Sha256::ContextDeleter::operator()(Context *context) const noexcept {
    EVP_MD_CTX_free(context->evp);
    delete context;
}

Sha256::Digest Sha256::hash(std::span<const std::uint8_t> bytes) {
    Digest digest;
    unsigned int length = 0;
    check(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, sha256Digest(), nullptr));
    return digest;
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
        EVP_MD_CTX *evp = EVP_MD_CTX_new();
        if (evp == nullptr) {
            throw std::bad_alloc();
        }
        if (EVP_DigestInit_ex(evp, sha256Digest(), nullptr) != 1) {
            EVP_MD_CTX_free(evp);
            check(0);
        }
        context_.reset(new Context{evp});
    }
    return *context_;
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
    check(EVP_DigestUpdate(ready().evp, bytes.data(), bytes.size()));
}

void Sha256::update(std::string_view text) {
    update(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

Sha256::Digest Sha256::finish() {
    Context &context = ready();
    Digest digest;
    unsigned int length = 0;
    check(EVP_DigestFinal_ex(context.evp, digest.data(), &length));
    check(EVP_DigestInit_ex(context.evp, sha256Digest(), nullptr));
    return digest;
}

} // namespace moorlane
