// SHA-256 digests, in one call or fed piece by piece.
//
//     Sha256::Digest d = Sha256::hash(std::string_view("abc"));
//     Sha256::hex(d); // "ba7816bf..."
//
//     Sha256 hasher;
//     hasher.update(header);
//     hasher.update(body);
//     Sha256::Digest whole = hasher.finish(); // the hasher starts over afterwards
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace moorlane {

class Sha256 {
  public:
    using Digest = std::array<std::uint8_t, 32>;

    static Digest hash(std::span<const std::uint8_t> bytes);
    static Digest hash(std::string_view text);
    // 64 lower-case hexadecimal digits.
    static std::string hex(const Digest &digest);

    Sha256();
    ~Sha256();
    Sha256(Sha256 &&) noexcept;
    Sha256 &operator=(Sha256 &&) noexcept;
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view text);
    // The digest of everything fed since construction or the last finish.
    Digest finish();

  private:
    struct Context; // the library's digest context, kept out of this header
    struct ContextDeleter {
        void operator()(Context *context) const noexcept;
    };
    std::unique_ptr<Context, ContextDeleter> context_;

    Context &ready();
};

} // namespace moorlane
