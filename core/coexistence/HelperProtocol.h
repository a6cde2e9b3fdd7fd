// The messages spoken with the privileged helper in their wire form: compact UTF-8 JSON, one
// object with exactly one member named after the message's case, whose value is an object
// holding the case's values (labelled values under their labels, an unlabelled one under "_0").
//
//     Bytes bytes = HelperProtocol::encode(HelperRequest::windows(501));
//     // {"windows":{"pid":501}}
//     HelperReply reply = HelperProtocol::decodeReply(replyBytes);   // throws CodingError
//
// Readers are strict: the size of the raw bytes is checked before parsing; other member names
// are ignored, but none or two case members, a payload that is not an object, a missing member,
// a wrong JSON type, a number that does not fit its field (a whole number is an integral value:
// 7.0 passes, 7.5 does not) or an unknown enumeration text make a message undecodable. A decoded
// request passes `problem`, an event its own check. All functions are pure and thread-safe.
//
// What callers of the replies owe (HelperReply.h): a `picture` is untrusted image bytes, decoded
// only through ImageCodec::decode bounded by the requested maxPixels; window titles arrive raw,
// and a refused window action is repeated only on the one window of a new list with the same
// raw title and frame.
#pragma once

#include "core/coexistence/HelperReply.h"
#include "core/coexistence/HelperRequest.h"
#include "foundation/Bytes.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace moorlane {

struct HelperProtocol {
    HelperProtocol() = delete;

    // Thrown by the decoders.
    class CodingError : public std::exception {
      public:
        enum class Kind {
            // Decoded, but failed validation; the text is the problem found.
            invalid,
            // Longer than the limit of its kind.
            tooLarge,
            // Not a valid message of the expected kind.
            undecodable
        };

        explicit CodingError(Kind kind, std::string text = {});
        static CodingError invalid(std::string problem) {
            return CodingError(Kind::invalid, std::move(problem));
        }

        Kind kind() const { return kind_; }
        const std::string &text() const { return text_; }
        const char *what() const noexcept override { return description_.c_str(); }
        bool operator==(const CodingError &other) const {
            return kind_ == other.kind_ && text_ == other.text_;
        }

      private:
        Kind kind_;
        std::string text_;
        std::string description_;
    };

    // The protocol version of this system, sent with every hello.
    static constexpr std::int64_t version = 4;
    // The oldest client a helper of this version serves; the client never reads it.
    static constexpr std::int64_t oldestClientVersion = 2;
    static constexpr std::size_t maxWatchedApps = HelperEvent::maxWatchedApps;
    static constexpr std::size_t maxRequestSize = 16384;
    static constexpr std::size_t maxReplySize = 33554432;
    static constexpr std::size_t maxEventSize = 4096;
    static constexpr std::string_view helperBundleIdentifier = "com.halvardsen.Moorlane.Helper";
    // The maker's developer team identifier, which the helper's service name starts with.
    static constexpr std::string_view teamIdentifier = "Q3T7W2K8M5";

    static std::string appGroup(std::string_view teamID);
    static std::string machServiceName(std::string_view teamID);

    // Compact JSON. Throws an EncodingError on a number that is not finite (or text that is not
    // valid UTF-8); no size limit and no validation apply here: the link checks both.
    static Bytes encode(const HelperRequest &request);
    static Bytes encode(const HelperReply &reply);
    static Bytes encode(const HelperEvent &event);

    static HelperRequest decodeRequest(std::string_view bytes);
    static HelperReply decodeReply(std::string_view bytes);
    static HelperEvent decodeEvent(std::string_view bytes);
    static HelperRequest decodeRequest(const Bytes &bytes) { return decodeRequest(view(bytes)); }
    static HelperReply decodeReply(const Bytes &bytes) { return decodeReply(view(bytes)); }
    static HelperEvent decodeEvent(const Bytes &bytes) { return decodeEvent(view(bytes)); }

  private:
    static std::string_view view(const Bytes &bytes) {
        return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
    }
};

} // namespace moorlane
