/*
 * Converts helper messages between typed values and JSON bytes. Encoding visits the active
 * alternative of the message and writes it through its Coder under the name of the message's kind.
 * Decoding goes the other way: size limit, parse, search for the one case name, then the Coder
 * chosen by the kind's index. Requests and events must afterwards pass their own problem check,
 * while replies are returned as decoded.
 */
#include "core/coexistence/HelperProtocol.h"

#include "core/coexistence/RectCoding.h"
#include "foundation/Coding.h"
#include "foundation/JSONParser.h"

#include <cmath>
#include <limits>
#include <utility>

namespace moorlane {

// The payload of each case, as the object under the case's name. Cases without values write an
// empty object and read nothing of theirs.
namespace helper_payload {

// Reads the step as a double first, so that a value such as 1e39 is caught before the cast, which
// would be undefined for it. The negated comparison refuses NaN too. A step of 1.5 passes here and
// is turned down later by HelperRequest::problem, as invalid rather than undecodable.
float decodeDelta(const Decoder &decoder) {
    const double value = decoder.decode<double>("delta");
    // A 32-bit float holds the step on the wire; a value it cannot hold is no step at all.
    if (!(std::abs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        throw decoder.dataCorrupted("delta", "Number does not fit in Float.");
    }
    return static_cast<float>(value);
}

} // namespace helper_payload

// A request or reply case without values has to be listed here to get a Coder.
// HelperRequest::Badges belongs to this group, but HelperReply::Badges carries a map and has a
// Coder of its own.
template <class T>
requires(std::is_same_v<T, HelperRequest::SystemDockState> ||
         std::is_same_v<T, HelperRequest::FinishSystemDockHide> ||
         std::is_same_v<T, HelperRequest::RestartIgnoredSystemDockHide> ||
         std::is_same_v<T, HelperRequest::Badges> || std::is_same_v<T, HelperRequest::TrashFull> ||
         std::is_same_v<T, HelperRequest::OpenTrash> ||
         std::is_same_v<T, HelperRequest::EmptyTrash> ||
         std::is_same_v<T, HelperReply::Done>) struct Coder<T> {
    // Opening the object matters although nothing is put in it: caseMember refuses a payload that
    // is not an object.
    static void encode(Encoder &encoder, const T &) { encoder.beginObject(); }
    static T decode(const Decoder &) { return {}; }
};

template <> struct Coder<HelperRequest::SetSystemDockHidden> {
    static void encode(Encoder &e, const HelperRequest::SetSystemDockHidden &r) {
        e.encode("_0", r.hidden);
    }
    static HelperRequest::SetSystemDockHidden decode(const Decoder &d) {
        return {d.decode<bool>("_0")};
    }
};

template <> struct Coder<HelperRequest::EdgeClamp> {
    static void encode(Encoder &e, const HelperRequest::EdgeClamp &r) { e.encode("_0", r.zones); }
    // An empty list is a valid payload here; it is the request that ends a clamp.
    static HelperRequest::EdgeClamp decode(const Decoder &d) {
        return {d.decode<std::vector<PinGuardZone>>("_0")};
    }
};

// windows, watchWindows, unwatchWindows: the process alone.
template <class T>
requires(std::is_same_v<T, HelperRequest::Windows> ||
         std::is_same_v<T, HelperRequest::WatchWindows> ||
         std::is_same_v<T, HelperRequest::UnwatchWindows>) struct Coder<T> {
    static void encode(Encoder &e, const T &r) { e.encode("pid", r.pid); }
    // A pid of 3000000000 does not fit the 32-bit field and fails here, whereas 0 decodes and is
    // left for HelperRequest::problem to refuse.
    static T decode(const Decoder &d) { return {d.decode<std::int32_t>("pid")}; }
};

template <> struct Coder<HelperRequest::WindowAction> {
    static void encode(Encoder &e, const HelperRequest::WindowAction &r) {
        e.encode("pid", r.pid);
        e.encode("window", r.window);
        e.encode("action", r.action);
    }
    static HelperRequest::WindowAction decode(const Decoder &d) {
        // The values fill the struct by position, not by label, so their order must follow the
        // order of its members.
        return {d.decode<std::int32_t>("pid"), d.decode<std::uint32_t>("window"),
                d.decode<HelperWindowAction>("action")};
    }
};

// placeWindow, avoid, makeRoom.
template <class T>
requires(std::is_same_v<T, HelperRequest::PlaceWindow> || std::is_same_v<T, HelperRequest::Avoid> ||
         std::is_same_v<T, HelperRequest::MakeRoom>) struct Coder<T> {
    static void encode(Encoder &e, const T &r) {
        e.encode("pid", r.pid);
        e.encode("window", r.window);
        encodeRect(e, "frame", r.frame);
    }
    // One body serves three request types, so they must keep the same members in the same order:
    // pid, window, frame.
    static T decode(const Decoder &d) {
        return {d.decode<std::int32_t>("pid"), d.decode<std::uint32_t>("window"),
                decodeRect(d["frame"])};
    }
};

template <> struct Coder<HelperRequest::WindowPicture> {
    static void encode(Encoder &e, const HelperRequest::WindowPicture &r) {
        e.encode("window", r.window);
        e.encode("maxPixels", r.maxPixels);
    }
    static HelperRequest::WindowPicture decode(const Decoder &d) {
        // maxPixels is read as 64 bits, so an oversized value such as 5000000000 still decodes and
        // is then reported by HelperRequest::problem as an invalid picture size.
        return {d.decode<std::uint32_t>("window"), d.decode<std::int64_t>("maxPixels")};
    }
};

template <> struct Coder<HelperRequest::Media> {
    static void encode(Encoder &e, const HelperRequest::Media &r) { e.encode("_0", r.command); }
    static HelperRequest::Media decode(const Decoder &d) {
        return {d.decode<HelperMediaCommand>("_0")};
    }
};

template <> struct Coder<HelperRequest::Quit> {
    static void encode(Encoder &e, const HelperRequest::Quit &r) {
        e.encode("pid", r.pid);
        e.encode("force", r.force);
    }
    static HelperRequest::Quit decode(const Decoder &d) {
        return {d.decode<std::int32_t>("pid"), d.decode<bool>("force")};
    }
};

template <> struct Coder<HelperRequest::Key> {
    static void encode(Encoder &e, const HelperRequest::Key &r) {
        e.encode("_0", r.command);
        e.encode("pid", r.pid);
    }
    static HelperRequest::Key decode(const Decoder &d) {
        return {d.decode<HelperKeyCommand>("_0"), d.decode<std::int32_t>("pid")};
    }
};

template <> struct Coder<HelperRequest::Brightness> {
    static void encode(Encoder &e, const HelperRequest::Brightness &r) {
        // Widening a float to double is exact, so the cast in decodeDelta gives back the very same
        // float.
        e.encode("delta", static_cast<double>(r.delta));
    }
    static HelperRequest::Brightness decode(const Decoder &d) {
        return {helper_payload::decodeDelta(d)};
    }
};

template <> struct Coder<HelperReply::SystemDock> {
    static void encode(Encoder &e, const HelperReply::SystemDock &r) { e.encode("_0", r.dock); }
    static HelperReply::SystemDock decode(const Decoder &d) {
        return {d.decode<HelperSystemDock>("_0")};
    }
};

template <> struct Coder<HelperReply::Windows> {
    static void encode(Encoder &e, const HelperReply::Windows &r) { e.encode("_0", r.windows); }
    static HelperReply::Windows decode(const Decoder &d) {
        return {d.decode<std::vector<HelperWindow>>("_0")};
    }
};

template <> struct Coder<HelperReply::Picture> {
    static void encode(Encoder &e, const HelperReply::Picture &r) { e.encode("_0", r.bytes); }
    static HelperReply::Picture decode(const Decoder &d) { return {d.decode<Bytes>("_0")}; }
};

template <> struct Coder<HelperReply::Badges> {
    static void encode(Encoder &e, const HelperReply::Badges &r) { e.encode("_0", r.badges); }
    static HelperReply::Badges decode(const Decoder &d) {
        return {d.decode<std::map<std::string, std::string>>("_0")};
    }
};

template <> struct Coder<HelperReply::TrashFull> {
    static void encode(Encoder &e, const HelperReply::TrashFull &r) { e.encode("_0", r.full); }
    static HelperReply::TrashFull decode(const Decoder &d) { return {d.decode<bool>("_0")}; }
};

template <> struct Coder<HelperReply::Failed> {
    static void encode(Encoder &e, const HelperReply::Failed &r) { e.encode("_0", r.failure); }
    // The failure travels as its text from RawEnumTable<HelperFailure>, so renaming an enumerator
    // there changes the wire format.
    static HelperReply::Failed decode(const Decoder &d) { return {d.decode<HelperFailure>("_0")}; }
};

namespace helper_payload {

// Takes the finished document out of the encoder. dump() without an indent writes no whitespace
// between tokens.
Bytes compactBytes(Encoder &encoder) {
    const std::string text = encoder.take().dump();
    return Bytes(text.begin(), text.end());
}

// The message as {"<case>": payload}.
template <class Message> Bytes encodeMessage(const Message &message) {
    // The member name comes from kind() and the Coder from the type of the active alternative.
    // Both follow the variant's index, so name and payload agree only while Kind and Value list
    // their cases in the same order.
    Encoder encoder;
    encoder.beginObject();
    std::visit([&](const auto &payload) { encoder.encode(rawValue(message.kind()), payload); },
               message.value);
    return compactBytes(encoder);
}

template <class Message, std::size_t... I>
Message decodeCase(std::size_t index, const Decoder &payload, std::index_sequence<I...>) {
    using Decode = Message (*)(const Decoder &);
    static constexpr Decode table[] = {[](const Decoder &d) -> Message {
        using Case = std::variant_alternative_t<I, typename Message::Value>;
        return Message{Coder<Case>::decode(d)};
    }...};
    return table[index](payload);
}

// The parsed message, or undecodable; `limit` is checked on the raw bytes first.
nlohmann::json parseMessage(std::string_view bytes, std::size_t limit) {
    using Error = HelperProtocol::CodingError;
    // A message of exactly the limit passes. Checking first keeps the parser from working through
    // an oversized input.
    if (bytes.size() > limit) {
        throw Error(Error::Kind::tooLarge);
    }
    auto json = parseJSON(bytes, maxDocumentDepth);
    if (!json || !json->is_object()) {
        throw Error(Error::Kind::undecodable);
    }
    // The explicit move is needed because *json is not a plain local name, so the document would
    // otherwise be copied.
    return std::move(*json);
}

// The one member that names a case of the message kind; other names are ignored.
template <class Kind>
std::pair<Kind, const nlohmann::json *> caseMember(const nlohmann::json &object) {
    using Error = HelperProtocol::CodingError;
    std::optional<Kind> found;
    const nlohmann::json *payload = nullptr;
    // Walks the known case names instead of the object's members, which is how unknown members go
    // unnoticed. An object with both "windows" and "quit" reaches the second match and is refused,
    // since neither case may win by its position.
    for (const auto &entry : rawEnumEntries<Kind>()) {
        const auto member = object.find(entry.raw);
        if (member == object.end()) {
            continue;
        }
        if (found) {
            throw Error(Error::Kind::undecodable);
        }
        found = entry.value;
        // Points into the caller's document, which must outlive every use of the returned pair.
        payload = &*member;
    }
    // A case's value is an object even when the case has no values.
    if (!found || !payload->is_object()) {
        throw Error(Error::Kind::undecodable);
    }
    return {*found, payload};
}

// Runs the whole decoding path for requests and replies. The parsed document is held in a local
// because the payload pointer refers into it until decodeCase returns.
template <class Message> Message decodeMessage(std::string_view bytes, std::size_t limit) {
    using Kind = typename Message::Kind;
    const nlohmann::json json = parseMessage(bytes, limit);
    const auto [kind, payload] = caseMember<Kind>(json);
    // The Coders report a missing member or a wrong type as DecodingError. It is translated here
    // so that callers meet the same CodingError that parseMessage and caseMember throw.
    try {
        return decodeCase<Message>(
            static_cast<std::size_t>(kind), Decoder(*payload),
            std::make_index_sequence<std::variant_size_v<typename Message::Value>>{});
    } catch (const DecodingError &) {
        throw HelperProtocol::CodingError(HelperProtocol::CodingError::Kind::undecodable);
    }
}

// Gives events a kind with a single value, so that caseMember applies the same rules to them as to
// requests and replies.
enum class EventKind { windowsChanged };

} // namespace helper_payload

// Has to stand in this namespace and ahead of decodeEvent, whose call of caseMember uses the
// table.
template <> struct RawEnumTable<helper_payload::EventKind> {
    static constexpr RawEnumEntry<helper_payload::EventKind> entries[] = {
        MOORLANE_RAW_CASE(helper_payload::EventKind, windowsChanged)};
};

namespace {

// Only invalid adds the text to the description; for the other kinds the text stays available
// through text() alone.
std::string codingErrorDescription(HelperProtocol::CodingError::Kind kind,
                                   const std::string &text) {
    using Kind = HelperProtocol::CodingError::Kind;
    switch (kind) {
    case Kind::invalid:
        return "The helper message is invalid: " + text;
    case Kind::tooLarge:
        return "The helper message is too large.";
    case Kind::undecodable:
        break;
    }
    return "The helper message cannot be decoded.";
}

} // namespace

// The members are initialised in the order of their declaration, so text_ is already filled when
// the description is built from it. The parameter text has been moved from by then and must not be
// used instead.
HelperProtocol::CodingError::CodingError(Kind kind, std::string text)
    : kind_(kind), text_(std::move(text)), description_(codingErrorDescription(kind_, text_)) {}

std::string HelperProtocol::appGroup(std::string_view teamID) {
    return std::string(teamID) + ".com.halvardsen.Moorlane";
}

// Derived from the group name, so a change to appGroup moves the service name as well, and both
// sides of the connection must agree on it.
std::string HelperProtocol::machServiceName(std::string_view teamID) {
    return appGroup(teamID) + ".helper";
}

Bytes HelperProtocol::encode(const HelperRequest &request) {
    return helper_payload::encodeMessage(request);
}

Bytes HelperProtocol::encode(const HelperReply &reply) {
    return helper_payload::encodeMessage(reply);
}

// HelperEvent is not a variant, so its payload is built by hand as a map with the one key "pids".
// Both names must match what decodeEvent looks for.
Bytes HelperProtocol::encode(const HelperEvent &event) {
    Encoder encoder;
    encoder.beginObject();
    encoder.encode("windowsChanged",
                   std::map<std::string, std::vector<std::int32_t>>{{"pids", event.pids}});
    return helper_payload::compactBytes(encoder);
}

HelperRequest HelperProtocol::decodeRequest(std::string_view bytes) {
    HelperRequest request = helper_payload::decodeMessage<HelperRequest>(bytes, maxRequestSize);
    // Only a request that decoded fully gets here, so a wrong JSON type is undecodable while a
    // well-formed pid of 0 is invalid and carries the text "invalid process".
    if (auto problem = request.problem()) {
        throw CodingError::invalid(std::move(*problem));
    }
    return request;
}

// No check of the values follows, so callers have to treat the contents as they arrived.
HelperReply HelperProtocol::decodeReply(std::string_view bytes) {
    return helper_payload::decodeMessage<HelperReply>(bytes, maxReplySize);
}

HelperEvent HelperProtocol::decodeEvent(std::string_view bytes) {
    using namespace helper_payload;
    const nlohmann::json json = parseMessage(bytes, maxEventSize);
    // The kind is dropped because there is just one; the call still enforces that the member is
    // present and holds an object. The pointer stays valid as long as json does.
    const auto payload = caseMember<EventKind>(json).second;
    HelperEvent event;
    try {
        event.pids = Decoder(*payload).decode<std::vector<std::int32_t>>("pids");
    } catch (const DecodingError &) {
        throw CodingError(CodingError::Kind::undecodable);
    }
    if (auto problem = event.problem()) {
        throw CodingError::invalid(std::move(*problem));
    }
    return event;
}

} // namespace moorlane
