#include "foundation/Uuid.h"

#include "foundation/Hex.h"

#include "foundation/Sha256.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <span>
#include <system_error>

namespace moorlane {

namespace {

// Sets the four version bits and the two variant bits "10".
void markVersion(Uuid::ByteArray &bytes, std::uint8_t version) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | (version << 4));
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
}

// Calls `source(at, count)` for the bytes still missing until all are there, repeating a call
// that a signal interrupted; the count filled, short when a call failed (`error` set) or gave
// nothing.
template <typename Source>
std::size_t fillFrom(std::span<std::uint8_t> bytes, int &error, Source source) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = source(bytes.data() + filled, bytes.size() - filled);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            error = got < 0 ? errno : EIO;
            break;
        }
    }
    return filled;
}

// getrandom draws from the kernel's pool and waits only until it is seeded at boot. The
// kernel's random device serves where the call is missing (ENOSYS) or refused. The crypto
// library's generator is not asked: linking it in pulls most of that library into the program,
// and relocating its tables cost every run about a millisecond.
void fillRandom(Uuid::ByteArray &bytes) {
    int error = 0;
    const std::size_t drawn = fillFrom(
        bytes, error, [](std::uint8_t *at, std::size_t count) { return getrandom(at, count, 0); });
    if (drawn == bytes.size()) {
        return;
    }
    const int device = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (device >= 0) {
        int readError = 0;
        const std::size_t read = fillFrom(
            std::span(bytes).subspan(drawn), readError,
            [device](std::uint8_t *at, std::size_t count) { return ::read(device, at, count); });
        ::close(device);
        if (drawn + read == bytes.size()) {
            return;
        }
    }
    throw std::system_error(error, std::generic_category(), "no secure random bytes for a UUID");
}

constexpr std::array<std::size_t, 4> hyphensAt = {8, 13, 18, 23};
constexpr bool isHyphenOffset(std::size_t i) {
    return std::ranges::find(hyphensAt, i) != hyphensAt.end();
}

// Where each byte's two digits begin in the text, around the hyphens.
constexpr std::array<std::uint8_t, 16> digitsAt = [] {
    std::array<std::uint8_t, 16> at{};
    std::size_t next = 0;
    for (std::uint8_t &begins : at) {
        next += isHyphenOffset(next) ? 1 : 0;
        begins = static_cast<std::uint8_t>(next);
        next += 2;
    }
    return at;
}();

static_assert(digitsAt.front() == 0 && digitsAt.back() == Uuid::textLength - 2);

// Each byte's value as a hexadecimal digit, or notADigit.
constexpr std::uint8_t notADigit = 0x10;
constexpr std::array<std::uint8_t, 256> digitValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (std::size_t c = 0; c < values.size(); ++c) {
        const int value = hexDigitValue(static_cast<char>(c));
        values[c] = value < 0 ? notADigit : static_cast<std::uint8_t>(value);
    }
    return values;
}();

} // namespace

Uuid Uuid::random() {
    ByteArray bytes;
    fillRandom(bytes);
    markVersion(bytes, 4);
    return Uuid(bytes);
}

Uuid Uuid::nameBased(std::string_view namespaceText,
                     std::initializer_list<std::string_view> parts) {
    Sha256 hasher;
    hasher.update(namespaceText);
    hasher.update(std::string_view("\0", 1));
    for (std::string_view part : parts) {
        std::array<std::uint8_t, 8> length;
        const std::uint64_t count = part.size();
        for (std::size_t i = 0; i < length.size(); ++i) {
            length[i] = static_cast<std::uint8_t>(count >> (8 * (7 - i)));
        }
        hasher.update(length);
        hasher.update(part);
    }
    const Sha256::Digest digest = hasher.finish();
    ByteArray bytes;
    std::copy_n(digest.begin(), bytes.size(), bytes.begin());
    markVersion(bytes, 8);
    return Uuid(bytes);
}

Uuid Uuid::hashed(std::string_view text) {
    const std::uint64_t a = fnv1a64(text);
    std::uint64_t b = 0x6c62272e07bb0142ull;
    for (char c : text) {
        b ^= static_cast<unsigned char>(c);
        b *= fnv1a64Prime;
        b = std::rotl(b, 7);
    }
    ByteArray bytes;
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(a >> (8 * (7 - i)));
        bytes[8 + i] = static_cast<std::uint8_t>(b >> (8 * (7 - i)));
    }
    markVersion(bytes, 8);
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != textLength) {
        return std::nullopt;
    }
    for (const std::size_t at : hyphensAt) {
        if (text[at] != '-') {
            return std::nullopt;
        }
    }
    ByteArray bytes;
    // Every digit is looked up and the lookups checked once at the end: a branch on whether a
    // random digit is a letter would be mispredicted about every other time.
    std::uint8_t seen = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t high = digitValues[static_cast<unsigned char>(text[digitsAt[i]])];
        const std::uint8_t low = digitValues[static_cast<unsigned char>(text[digitsAt[i] + 1])];
        seen |= high | low;
        bytes[i] = static_cast<std::uint8_t>((high << 4) | (low & 0x0f));
    }
    if ((seen & notADigit) != 0) {
        return std::nullopt;
    }
    return Uuid(bytes);
}

void Uuid::writeText(char (&into)[textLength]) const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::size_t at = 0;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (isHyphenOffset(at)) {
            into[at++] = '-';
        }
        into[at++] = digits[bytes_[i] >> 4];
        into[at++] = digits[bytes_[i] & 0x0f];
    }
}

std::string Uuid::text() const {
    char text[textLength];
    writeText(text);
    return std::string(text, textLength);
}

} // namespace moorlane
