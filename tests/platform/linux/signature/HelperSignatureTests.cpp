// The helper's optional fourth peer check: a maker key in the requirement, a key pair made for
// the run, and the peer's running image digested for real.
#include "platform/linux/signature/HelperSignature.h"

#include "platform/linux/LinuxProcesses.h"

#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/helper/HelperPeers.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace peertest;

// An Ed25519 key pair made for this run: no key is committed anywhere.
class RunKey {
  public:
    // The null arguments choose OpenSSL's default library context and properties. Throwing on
    // failure means that no RunKey ever holds a null key.
    RunKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
        if (!key_) {
            throw std::runtime_error("no Ed25519 key");
        }
    }
    ~RunKey() { EVP_PKEY_free(key_); }
    // The class frees its raw key pointer, so a copy would free the same key twice.
    RunKey(const RunKey &) = delete;
    RunKey &operator=(const RunKey &) = delete;

    std::array<std::uint8_t, 32> publicKey() const {
        std::array<std::uint8_t, 32> raw{};
        std::size_t length = raw.size();
        EXPECT_EQ(EVP_PKEY_get_raw_public_key(key_, raw.data(), &length), 1);
        return raw;
    }
    // Signs the 32 digest bytes followed directly by the team identifier, with no separator. With
    // a team of ten letters that makes a message of 42 bytes. The checking side must build the
    // same bytes in the same order.
    std::string sign(const Sha256::Digest &digest, std::string_view team) const {
        std::string message(digest.begin(), digest.end());
        message += team;
        std::string signature(64, '\0');
        std::size_t length = signature.size();
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        // No digest type is named because Ed25519 hashes the message itself; OpenSSL accepts it
        // only in this one-shot form.
        const bool signedIt =
            EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_) == 1 &&
            EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                           reinterpret_cast<const unsigned char *>(message.data()),
                           message.size()) == 1;
        EVP_MD_CTX_free(context);
        EXPECT_TRUE(signedIt && length == 64);
        return signature;
    }

  private:
    EVP_PKEY *key_;
};

Sha256::Digest digestOfFile(const Path &file) {
    std::ifstream in(file, std::ios::binary);
    Sha256 hasher;
    std::vector<char> buffer(1 << 20);
    // The last read usually comes up short and fails, yet still leaves bytes that must be hashed,
    // hence the look at gcount. For a file of 1.5 MiB the first read succeeds, the second fails
    // with half a MiB, and the third yields 0 and ends the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        hasher.update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    return hasher.finish();
}

// With a maker key in the requirement, the peer's running image must carry the maker's
// signature over its digest and the team identifier; anything else refuses before a byte is
// written.
TEST(HelperSignature, AMakerKeyInTheRequirementChecksTheHelpersSignature) {
    LinuxProcesses processes;
    TemporaryFolder folder;
    const RunKey maker;
    const RunKey stranger;
    // Both ends of the socket pair below belong to this process, so the test program is itself the
    // peer whose image is checked.
    const Sha256::Digest image = digestOfFile(ourselves().executable);
    const std::string team(HelperPeerRequirement::teamIdentifier);
    struct Case {
        const char *name;
        std::string signatureBytes;
        bool withVerifier = true;
        // Our image's digest as the real reading gives it; else a copy of it, or another.
        bool readImage = false;
        std::optional<Sha256::Digest> digest{};
        bool accepted = false;
    };
    Sha256::Digest other = image;
    // One flipped bit gives a digest of the right length that the signature does not cover.
    other[0] ^= 1;
    const std::string good = maker.sign(image, team);
    const Case cases[] = {
        {"signed by the maker, the image read for real", good, true, true, {}, true},
        {"signed by another key", stranger.sign(image, team), true, false, image},
        {"signed for another team", maker.sign(image, "A1B2C3D4E5"), true, false, image},
        {"another image", good, true, false, other},
        {"no image to read", good, true, false, std::nullopt},
        {"a signature of 65 bytes", good + "x", true, false, image},
        {"no signature file", "", true, false, image},
        {"a key without the function that checks it", good, false, false, image},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts without the file of the round before. Otherwise the case with empty
        // signature bytes, which stands for a missing file, would find an old one.
        const Path signatureFile = folder.path() / "moorlane-helper.sig";
        ::unlink(signatureFile.c_str());
        if (!c.signatureBytes.empty()) {
            folder.write("moorlane-helper.sig", c.signatureBytes);
        }
        HelperPeerRequirement requirement = ourselves();
        requirement.signature = helperSignature(maker.publicKey(), signatureFile);
        if (!c.withVerifier) {
            // The key stays in the requirement and only the check is taken away. That has to
            // refuse the peer, not skip the signature.
            requirement.signature->verify = nullptr;
        }
        HelperPeerFacts facts = HelperPeerFacts::system(processes);
        // Replaces only the digest and leaves the other facts as the system gives them. An empty
        // optional plays an image that could not be read.
        if (!c.readImage) {
            facts.executableDigest = [&c](std::int32_t) { return c.digest; };
        }
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        // This peer would answer any of the cases in the same way, so only the signature decides
        // between acceptance and refusal.
        FramePeer peer(fds[1], standardAnswer);
        auto connection = UnixHelperConnection::adopt(fds[0], requirement, facts);
        Outcome hello;
        connection->hello(4, hello.onAnswer(), hello.onError());
        const auto outcome = hello.get();
        if (c.accepted) {
            EXPECT_TRUE(std::holds_alternative<HelperHelloAnswer>(outcome));
        } else {
            EXPECT_EQ(errorCode(outcome), HelperError::peerRejected);
            // Nothing may have reached the peer, not even the hello: the check comes before the
            // first write.
            EXPECT_EQ(peer.bytesRead(), 0U);
        }
    }
}

TEST(HelperSignature, TheDefaultSignatureLiesBesideTheInstalledHelperAndSizesAreExact) {
    const RunKey maker;
    const HelperPeerSignature check = helperSignature(maker.publicKey());
    EXPECT_EQ(check.signatureFile, Path("/usr/libexec/moorlane/moorlane-helper.sig"));
    EXPECT_EQ(check.verify, &verifyEd25519);
    const Sha256::Digest digest = Sha256::hash(std::string_view("image"));
    const std::string signature = maker.sign(digest, "Q3T7W2K8M5");
    // Builds the signed message by hand, 32 digest bytes and ten letters, so a change to its
    // layout on either side fails here.
    std::vector<std::uint8_t> message(digest.begin(), digest.end());
    message.insert(message.end(), {'Q', '3', 'T', '7', 'W', '2', 'K', '8', 'M', '5'});
    const auto bytes = [](const std::string &text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    const auto key = maker.publicKey();
    EXPECT_TRUE(verifyEd25519(key, message, bytes(signature)));
    // A key of 31 bytes or a signature of 63 is one short of the exact size and must give false.
    EXPECT_FALSE(verifyEd25519(std::span(key).first(31), message, bytes(signature)));
    EXPECT_FALSE(verifyEd25519(key, message, bytes(signature.substr(0, 63))));
    // Turns the final 5 of the team into a 4. The digest part and the signature stay as they were,
    // so this shows that the team is covered too.
    message.back() ^= 1;
    EXPECT_FALSE(verifyEd25519(key, message, bytes(signature)));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
