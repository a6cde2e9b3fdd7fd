// What the update plug-in's tests share: an Ed25519 key pair made at run time (nothing is
// committed) that signs manifests, a valid manifest body to vary, and a mailbox for replies that
// arrive on another thread.
//
//     TestSigner signer;
//     std::string file = signer.signedFile(validManifestBody().dump());
//     UpdateDecision::decide(file, contextFor(signer));
#pragma once

#include "Wendrel/UpdateDecision.h"
#include "foundation/Base64.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane::wendrel {

// How GoogleTest shows an outcome.
inline void PrintTo(const UpdateOutcome &outcome, std::ostream *out) {
    static const char *const kinds[] = {"available", "unsupported", "offline", "invalid",
                                        "upToDate"};
    *out << kinds[static_cast<int>(outcome.kind)];
    if (outcome.failure) {
        *out << " " << rawValue(*outcome.failure);
    }
    if (outcome.manifest) {
        *out << " build " << outcome.manifest->build << " " << outcome.manifest->download;
    }
}

} // namespace moorlane::wendrel

namespace moorlane::testing {

inline constexpr const char *updateHost = "updates.example";
inline constexpr const char *manifestPath = "/moorlane/manifest.txt";

class TestSigner {
  public:
    TestSigner() {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY *key = nullptr;
        if (context == nullptr || EVP_PKEY_keygen_init(context) != 1 ||
            EVP_PKEY_keygen(context, &key) != 1) {
            EVP_PKEY_CTX_free(context);
            throw std::runtime_error("no Ed25519 key could be made");
        }
        EVP_PKEY_CTX_free(context);
        key_.reset(key);
        std::size_t length = 32;
        publicKey_.resize(length);
        EVP_PKEY_get_raw_public_key(key_.get(), publicKey_.data(), &length);
    }

    const Bytes &publicKey() const { return publicKey_; }
    std::string publicKeyText() const { return Base64::encode(publicKey_); }

    Bytes sign(std::string_view body) const {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        Bytes signature(64);
        std::size_t length = signature.size();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(context, signature.data(), &length,
                       reinterpret_cast<const unsigned char *>(body.data()), body.size());
        EVP_MD_CTX_free(context);
        return signature;
    }

    // The signature line, a line feed and the body.
    std::string signedFile(std::string_view body) const {
        return Base64::encode(sign(body)) + "\n" + std::string(body);
    }

  private:
    struct Free {
        void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    };
    std::unique_ptr<EVP_PKEY, Free> key_;
    Bytes publicKey_;
};

inline nlohmann::json validManifestBody() {
    return {{"product", "Moorlane"},
            {"version", "1.4.0"},
            {"build", 140},
            {"download", "https://updates.example/moorlane/Moorlane-1.4.0.zip"},
            {"minimumSystemVersion", "13.0"},
            {"notes", {{"en", "Fixes."}, {"de", "Korrekturen."}}}};
}

inline wendrel::UpdateContext contextFor(const TestSigner &signer, std::int64_t currentBuild = 120,
                                         wendrel::Version3 system = {14, 2, 0}) {
    return wendrel::UpdateContext{currentBuild, system, updateHost, signer.publicKey(), "Moorlane"};
}

// Texts that arrive on other threads, waited for with a bound.
class Mailbox {
  public:
    void put(std::string text) {
        const std::lock_guard lock(mutex_);
        texts_.push_back(std::move(text));
        changed_.notify_all();
    }
    // Whether `count` texts arrived within `seconds`.
    bool wait(std::size_t count, double seconds = 60) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return texts_.size() >= count; });
    }
    std::vector<std::string> texts() {
        const std::lock_guard lock(mutex_);
        return texts_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> texts_;
};

} // namespace moorlane::testing
