// The helper's connection on Linux: an AF_UNIX stream socket at
// $XDG_RUNTIME_DIR/moorlane/<service name>.sock, which the helper makes and the client never
// creates or removes, speaking the frames of platform/helper/HelperFrames.h.
//
//     UnixHelperConnector connector(processes);           // the application's record
//     auto connection = connector.connect(serviceName);   // nothing happens until the first call
//
// Before the first frame of each connection the peer is checked: the socket folder and the
// socket belong to this user, the folder is writable by nobody else and the socket is no link;
// the peer's uid (SO_PEERCRED) is ours; its executable is the fixed install path; where the
// requirement carries a maker key, that executable's digest is signed by it; and its start
// time is the same before and after the executable was read, so that a pid reused meanwhile
// cannot pass as the helper. A failed check gives 4102 and sends nothing; nothing to connect to
// gives 4099; end of file or a reset fail every pending call with 4097. One reader thread per
// connection delivers answers, events and handlers; writes go under a mutex. The install path
// is compiled in: neither it nor anything the checks trust comes from the environment or a
// settings file.
#pragma once

#include "foundation/Sha256.h"
#include "platform/helper/HelperFrames.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace moorlane::platform {

class Processes;

// The optional fourth check: the helper's executable carries an Ed25519 signature by the
// maker's key over its SHA-256 digest followed by the team identifier, the 64 bytes of
// `signatureFile` (installed beside it). The key and the function that checks it come together
// (platform/linux/signature/Ed25519.h: verifyEd25519), both compiled in by whoever trusts the
// key; a requirement with a key and no function refuses every peer.
struct HelperPeerSignature {
    using Verify = bool (*)(std::span<const std::uint8_t> publicKey,
                            std::span<const std::uint8_t> message,
                            std::span<const std::uint8_t> signature);

    std::array<std::uint8_t, 32> publicKey{};
    Path signatureFile;
    Verify verify = nullptr;
};

// Who the peer must be. Tests name another executable; the application uses the fixed one and,
// since there is no maker key to trust, no signature.
struct HelperPeerRequirement {
    static constexpr const char *installPath = "/usr/libexec/moorlane/moorlane-helper";
    // The maker's developer team identifier, signed with the executable's digest.
    static constexpr std::string_view teamIdentifier = "Q3T7W2K8M5";
    static constexpr std::size_t signatureSize = 64;

    Path executable = installPath;
    std::optional<HelperPeerSignature> signature{};
};

// What the checks read of the peer's process; replaceable so that a test can make the start
// time change while the executable is read.
struct HelperPeerFacts {
    std::function<std::optional<Path>(std::int32_t pid)> executable;
    std::function<std::optional<std::uint64_t>(std::int32_t pid)> startTicks;
    std::function<std::uint32_t()> userID;
    // The SHA-256 digest of the running process's executable (its image, not whatever its path
    // names now); read only for a requirement with a signature.
    std::function<std::optional<Sha256::Digest>(std::int32_t pid)> executableDigest;

    static HelperPeerFacts system(const Processes &processes);
};

class UnixHelperConnection final : public HelperConnection,
                                   public std::enable_shared_from_this<UnixHelperConnection> {
  public:
    // A connection to the socket at `socketPath`, made at the first call (and again after an
    // interruption).
    static std::shared_ptr<UnixHelperConnection>
    make(Path socketPath, HelperPeerRequirement requirement, HelperPeerFacts facts);
    // A connection over a descriptor already connected (one end of a socketpair): no socket
    // path to check, the peer checks as always. The descriptor becomes the connection's.
    static std::shared_ptr<UnixHelperConnection> adopt(int fd, HelperPeerRequirement requirement,
                                                       HelperPeerFacts facts);

    ~UnixHelperConnection() override;

    void setInvalidationHandler(std::function<void()> handler) override;
    void setInterruptionHandler(std::function<void()> handler) override;
    void setEventHandler(std::function<void(Bytes)> handler) override;
    void resume() override;
    void hello(std::int64_t clientVersion, std::function<void(HelperHelloAnswer)> answer,
               std::function<void(HelperError)> failed) override;
    void perform(Bytes request, std::function<void(Bytes)> reply,
                 std::function<void(HelperError)> failed) override;
    void invalidate() override;

    struct Impl;
    explicit UnixHelperConnection(std::unique_ptr<Impl> impl);

  private:
    std::shared_ptr<Impl> impl_;
};

class UnixHelperConnector final : public HelperConnector {
  public:
    // `runtimeDirectory`: $XDG_RUNTIME_DIR; nothing: no helper can be reached.
    UnixHelperConnector(Processes &processes, std::optional<Path> runtimeDirectory);

    std::shared_ptr<HelperConnection> connect(std::string_view serviceName) override;
    std::optional<Path> helperURL() const override;
    bool openHelper() override;

  private:
    Processes &processes_;
    std::optional<Path> runtimeDirectory_;
};

} // namespace moorlane::platform
