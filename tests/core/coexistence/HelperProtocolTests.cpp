/*
 * Pins the helper protocol's wire form and the errors its decoders give. Messages are encoded and
 * decoded back, and a few are compared with their exact JSON text, so that a change of format
 * shows even when both directions change together. Hand-written JSON then goes through small
 * wrappers that turn a thrown CodingError into an optional value, where an empty one means the
 * text was decoded. The tables tell three outcomes apart: too large, judged on the raw bytes;
 * undecodable, for wrong syntax, shape or number range; and invalid, for a message that was read
 * but failed its own check.
 */
#include "core/coexistence/HelperProtocol.h"

#include "foundation/Coding.h"

#include "tests/core/coexistence/HelperMessageSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using P = HelperProtocol;
using ErrorKind = P::CodingError::Kind;

// Lets encoded bytes be compared with string literals and printed readably when a test fails.
std::string text(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// The error a decoder throws, or nothing when it decodes.
template <class Decode> std::optional<P::CodingError> errorOf(Decode decode) {
    try {
        decode();
    } catch (const P::CodingError &error) {
        // Returned by value, as the exception object ends with the handler. Exceptions of other
        // types are not caught, so they fail the test instead of passing for a refusal.
        return error;
    }
    return std::nullopt;
}

// These three wrappers differ only in the decoder they call. The same text can be fine for one and
// refused by another: {"done":{}} is a reply but no request.
std::optional<P::CodingError> requestError(const std::string &json) {
    return errorOf([&] { return P::decodeRequest(json); });
}
std::optional<P::CodingError> replyError(const std::string &json) {
    return errorOf([&] { return P::decodeReply(json); });
}
std::optional<P::CodingError> eventError(const std::string &json) {
    return errorOf([&] { return P::decodeEvent(json); });
}

// The two errors that carry no message; an invalid error also has its words, which take part in
// the comparison.
const P::CodingError undecodable(ErrorKind::undecodable);
const P::CodingError tooLarge(ErrorKind::tooLarge);

TEST(HelperProtocol, EveryMessageRoundTripsThroughItsCompactForm) {
    for (const HelperRequest &request : testing::sampleHelperRequests()) {
        const Bytes bytes = P::encode(request);
        SCOPED_TRACE(text(bytes));
        // Holds because no string in the request samples contains a blank, so one found here would
        // come from formatting. The replies below cannot be checked this way: a window title among
        // them has spaces.
        EXPECT_EQ(text(bytes).find_first_of(" \n"), std::string::npos);
        EXPECT_EQ(P::decodeRequest(bytes), request);
    }
    for (const HelperReply &reply : testing::sampleHelperReplies()) {
        const Bytes bytes = P::encode(reply);
        SCOPED_TRACE(text(bytes));
        EXPECT_EQ(P::decodeReply(bytes), reply);
    }
    const HelperEvent event = HelperEvent::windowsChanged({501, 2147483647});
    EXPECT_EQ(P::decodeEvent(P::encode(event)), event);

    // Exact texts from here on. The case name is the single outer member, a value without a label
    // is written as "_0", and labelled values go by their labels. Members come in alphabetical
    // order, as "frame", "pid", "window" shows, and whole coordinates keep their ".0".
    EXPECT_EQ(text(P::encode(HelperRequest::windows(501))), R"({"windows":{"pid":501}})");
    EXPECT_EQ(text(P::encode(HelperReply::failed(HelperFailure::targetRefused))),
              R"({"failed":{"_0":"targetRefused"}})");
    EXPECT_EQ(text(P::encode(HelperRequest::badges())), R"({"badges":{}})");
    EXPECT_EQ(text(P::encode(HelperRequest::key(HelperKeyCommand::undo, 7))),
              R"({"key":{"_0":"undo","pid":7}})");
    EXPECT_EQ(text(P::encode(HelperRequest::placeWindow(7, 3, {{1, 2.5}, {30, 40}}))),
              R"({"placeWindow":{"frame":[[1.0,2.5],[30.0,40.0]],"pid":7,"window":3}})");
    EXPECT_EQ(text(P::encode(event)), R"({"windowsChanged":{"pids":[501,2147483647]}})");
    // Four bytes show both the alphabet and the padding: 0, 1, 2 become "AAEC", and the 0xff left
    // over becomes "/w==".
    EXPECT_EQ(text(P::encode(HelperReply::picture({0, 1, 2, 0xff}))),
              R"({"picture":{"_0":"AAEC/w=="}})");
    // Without an orientation no member is written.
    EXPECT_EQ(text(P::encode(HelperReply::systemDock({}))),
              R"({"systemDock":{"_0":{"autohide":false,"hiddenByHelper":false,)"
              R"("hiddenByMoorlane":false,"hiddenTimeModifier":false}}})");
}

// JSON has no notation for NaN or infinity, so the encoder has to throw rather than write
// something the other side would misread. It throws EncodingError, not the CodingError that
// decoders use.
TEST(HelperProtocol, EncodingRefusesNumbersThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PinGuardZone zone = testing::sampleGuardZone();
    zone.liftCoordinate = std::numeric_limits<double>::infinity();
    // One number that is not finite in each place a request can hold one: a frame, a plain float
    // and a member nested inside a zone.
    const HelperRequest requests[] = {
        HelperRequest::placeWindow(1, 1, {{nan, 0}, {10, 10}}),
        HelperRequest::brightness(std::numeric_limits<float>::quiet_NaN()),
        HelperRequest::edgeClamp({zone}),
    };
    for (const HelperRequest &request : requests) {
        EXPECT_THROW(P::encode(request), EncodingError) << rawValue(request.kind());
    }
    EXPECT_THROW(P::encode(HelperReply::windows({{1, "", {{0, 0}, {nan, 1}}}})), EncodingError);
}

// A message is an object with exactly one known case member whose value is an object. Unknown
// members beside or inside it are skipped, but two known cases together are refused, as there
// would be no telling which was meant.
TEST(HelperProtocol, ReadersFollowTheReadingRules) {
    // Required members must be there with the right type, and a bool does not accept 1. An
    // optional member may be null, as the orientation shows, yet not of another type. Window
    // numbers end at 4294967295, so 4294967296 is refused. "AAE" is no Base64 here because its
    // length is not a multiple of four.
    const struct {
        const char *name;
        std::string json;
        // Empty when the text must decode.
        std::optional<P::CodingError> error;
    } replies[] = {
        {"case without values", R"({"badges":{"_0":{}}})", std::nullopt},
        {"two case members", R"({"badges":{"_0":{}},"trashFull":{"_0":true}})", undecodable},
        {"no case member", R"({"hello":{}})", undecodable},
        {"other members ignored", R"({"x":1,"done":{"y":[1,2]}})", std::nullopt},
        {"member inside ignored", R"({"trashFull":{"_0":true,"extra":"x"}})", std::nullopt},
        {"payload a number", R"({"done":3})", undecodable},
        {"payload an array", R"({"done":[]})", undecodable},
        {"payload null", R"({"done":null})", undecodable},
        {"not an object", R"(["done"])", undecodable},
        {"not JSON", R"({"done":{})", undecodable},
        {"empty", "", undecodable},
        {"newer reply case", R"({"sparkles":{"_0":1}})", undecodable},
        {"missing value", R"({"trashFull":{}})", undecodable},
        {"bool as number", R"({"trashFull":{"_0":1}})", undecodable},
        {"unknown failure", R"({"failed":{"_0":"exploded"}})", undecodable},
        {"failure of wrong case", R"({"failed":{"_0":"NoReply"}})", undecodable},
        {"badge not a string", R"({"badges":{"_0":{"/A.app":3}}})", undecodable},
        {"picture not Base64", R"({"picture":{"_0":"AAE"}})", undecodable},
        {"orientation null",
         R"({"systemDock":{"_0":{"hiddenByMoorlane":true,)"
         R"("hiddenByHelper":false,"autohide":true,)"
         R"("hiddenTimeModifier":false,"orientation":null}}})",
         std::nullopt},
        {"orientation a number",
         R"({"systemDock":{"_0":{"hiddenByMoorlane":true,)"
         R"("hiddenByHelper":false,"autohide":true,)"
         R"("hiddenTimeModifier":false,"orientation":3}}})",
         undecodable},
        {"system dock member missing",
         R"({"systemDock":{"_0":{"hiddenByMoorlane":true,)"
         R"("hiddenByHelper":false,"autohide":true}}})",
         undecodable},
        {"window number at its top",
         R"({"windows":{"_0":[{"id":1,"title":"","frame":)"
         R"([[0,0],[1,1]],"minimized":false,"main":false,)"
         R"("windowNumber":4294967295}]}})",
         std::nullopt},
        {"window number past it",
         R"({"windows":{"_0":[{"id":1,"title":"","frame":)"
         R"([[0,0],[1,1]],"minimized":false,"main":false,)"
         R"("windowNumber":4294967296}]}})",
         undecodable},
        {"negative window id",
         R"({"windows":{"_0":[{"id":-1,"title":"","frame":)"
         R"([[0,0],[1,1]],"minimized":false,"main":false,)"
         R"("windowNumber":0}]}})",
         undecodable},
        {"frame of three numbers",
         R"({"windows":{"_0":[{"id":1,"title":"","frame":)"
         R"([[0,0,0],[1,1]],"minimized":false,"main":false,)"
         R"("windowNumber":0}]}})",
         undecodable},
    };
    for (const auto &c : replies) {
        EXPECT_EQ(replyError(c.json), c.error) << c.name;
    }

    // Requests pass two stages: reading, which gives undecodable, then problem(), which gives
    // invalid with its words. A maxPixels of 9223372036854775807 still fits Int64 and fails only
    // the picture size check; one more cannot be read at all. A pid of 7.0 counts as a whole
    // number while 7.5 does not, and a delta of 1e39 is beyond a float's range of about 3.4e38.
    const struct {
        const char *name;
        std::string json;
        std::optional<P::CodingError> error;
    } requests[] = {
        {"whole float", R"({"windows":{"pid":7.0}})", std::nullopt},
        {"fraction", R"({"windows":{"pid":7.5}})", undecodable},
        {"pid past Int32", R"({"windows":{"pid":2147483648}})", undecodable},
        {"pid at Int32's top", R"({"windows":{"pid":2147483647}})", std::nullopt},
        {"pid as text", R"({"windows":{"pid":"7"}})", undecodable},
        {"pid missing", R"({"windows":{"process":7}})", undecodable},
        {"window past UInt32", R"({"windowPicture":{"window":4294967296,"maxPixels":16}})",
         undecodable},
        {"negative window", R"({"windowAction":{"pid":1,"window":-1,"action":"raise"}})",
         undecodable},
        {"maxPixels past Int64",
         R"({"windowPicture":{"window":1,"maxPixels":9223372036854775808}})", undecodable},
        {"maxPixels valid but out of range",
         R"({"windowPicture":{"window":1,"maxPixels":9223372036854775807}})",
         P::CodingError::invalid("invalid picture size")},
        {"unknown action", R"({"windowAction":{"pid":1,"window":1,"action":"shake"}})",
         undecodable},
        {"unknown key", R"({"key":{"_0":"cut","pid":1}})", undecodable},
        {"delta past Float", R"({"brightness":{"delta":1e39}})", undecodable},
        {"delta as text", R"({"brightness":{"delta":"0.5"}})", undecodable},
        {"delta refused by the check", R"({"brightness":{"delta":0}})",
         P::CodingError::invalid("invalid brightness step")},
        {"problem after decoding", R"({"windows":{"pid":0}})",
         P::CodingError::invalid("invalid process")},
        {"hidden as number", R"({"setSystemDockHidden":{"_0":0}})", undecodable},
        {"zones not an array", R"({"edgeClamp":{"_0":{}}})", undecodable},
        {"zone without its lift",
         R"({"edgeClamp":{"_0":[{"displayUUID":"A","edge":"bottom","rect":[[0,0],[9,2]]}]}})",
         undecodable},
        {"a request is no reply", R"({"done":{}})", undecodable},
    };
    for (const auto &c : requests) {
        EXPECT_EQ(requestError(c.json), c.error) << c.name;
    }
}

// The limits hold on the raw bytes, before anything is parsed: padding of white space makes a
// valid message exactly as long as wanted.
std::string padded(const std::string &json, std::size_t length) {
    // Needs length to be at least json.size(): the subtraction is unsigned and would wrap to a
    // huge count.
    return json + std::string(length - json.size(), ' ');
}

// Each limit is inclusive: 16384 bytes for a request, 4096 for an event and 33554432 for a reply
// still decode, and one byte more is too large. The padding counts although it means nothing in
// JSON.
TEST(HelperProtocol, SizeLimitsHoldAtTheirExactBoundariesBeforeParsing) {
    const std::string request = R"({"badges":{}})";
    EXPECT_EQ(requestError(padded(request, 16384)), std::nullopt);
    EXPECT_EQ(requestError(padded(request, 16385)), tooLarge);
    // Not even JSON: the size is looked at first.
    EXPECT_EQ(requestError(std::string(16385, '{')), tooLarge);

    const std::string event = R"({"windowsChanged":{"pids":[1]}})";
    EXPECT_EQ(eventError(padded(event, 4096)), std::nullopt);
    EXPECT_EQ(eventError(padded(event, 4097)), tooLarge);

    const std::string reply = R"({"done":{}})";
    EXPECT_EQ(replyError(padded(reply, 33554432)), std::nullopt);
    // Parsing this run of open brackets would give undecodable, so tooLarge proves that the size
    // was judged first.
    EXPECT_EQ(replyError(std::string(33554433, '[')), tooLarge);
}

TEST(HelperProtocol, EventsNameOneTo128Processes) {
    // Builds the JSON by hand, since these lists include ones an event must not carry. For {4, 0}
    // it gives {"windowsChanged":{"pids":[4,0]}}.
    const auto eventOf = [](const std::vector<std::int32_t> &pids) {
        std::string json = R"({"windowsChanged":{"pids":[)";
        for (std::size_t i = 0; i < pids.size(); ++i) {
            json += (i ? "," : "") + std::to_string(pids[i]);
        }
        return json + "]}}";
    };
    const P::CodingError invalidEvent = P::CodingError::invalid("invalid event");
    EXPECT_EQ(eventError(eventOf({})), invalidEvent);
    // The same pid repeated 129 times is too many, while 128 times passes below: repeats are
    // allowed and each one counts.
    EXPECT_EQ(eventError(eventOf(std::vector<std::int32_t>(129, 5))), invalidEvent);
    // One bad pid spoils the whole event, even after a good one.
    EXPECT_EQ(eventError(eventOf({4, 0})), invalidEvent);
    EXPECT_EQ(eventError(eventOf({-3})), invalidEvent);
    EXPECT_EQ(eventError(eventOf(std::vector<std::int32_t>(128, 5))), std::nullopt);
    EXPECT_EQ(eventError(R"({"windowsChanged":{"pids":[1.5]}})"), undecodable);
    EXPECT_EQ(eventError(R"({"windowsChanged":{}})"), undecodable);
    // "done" is a reply case and unknown to the event decoder, so it is skipped like any other
    // extra member instead of counting as a second case.
    EXPECT_EQ(eventError(R"({"windowsChanged":{"pids":[1]},"done":{}})"), std::nullopt);
    // The check gives the same words when asked directly as the decoder puts into its error.
    EXPECT_EQ(HelperEvent::windowsChanged({}).problem(), "invalid event");
    EXPECT_EQ(HelperEvent::windowsChanged({1}).problem(), std::nullopt);
}

TEST(HelperProtocol, NamesAreFormedFromTheTeamIdentifier) {
    EXPECT_EQ(P::machServiceName(P::teamIdentifier), "Q3T7W2K8M5.com.halvardsen.Moorlane.helper");
    EXPECT_EQ(P::appGroup("TEAM"), "TEAM.com.halvardsen.Moorlane");
    // Equality covers the message too. Without that, the tables above would accept an invalid
    // error with the wrong words.
    EXPECT_EQ(P::CodingError::invalid("x"), P::CodingError::invalid("x"));
    EXPECT_FALSE(P::CodingError::invalid("x") == P::CodingError::invalid("y"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
