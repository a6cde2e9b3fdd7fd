// Messages from another process, damaged and random, fed to the three helper decoders: each
// decodes or throws its CodingError, never anything else, and what decodes is a message that
// passes its own checks and encodes back to something that decodes equal.
#include "core/coexistence/HelperProtocol.h"

#include "foundation/Coding.h"

#include "tests/core/coexistence/HelperMessageSamples.h"
#include "tests/core/settings/DocumentMutator.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using nlohmann::json;

// Seeds are made by the real encoder and parsed back into JSON trees for the mutator, so they
// follow the wire form when it changes.
std::vector<json> helperFuzzSeeds() {
    std::vector<json> seeds;
    const auto add = [&](const Bytes &bytes) {
        seeds.push_back(json::parse(std::string(bytes.begin(), bytes.end())));
    };
    for (const HelperRequest &request : testing::sampleHelperRequests()) {
        add(HelperProtocol::encode(request));
    }
    for (const HelperReply &reply : testing::sampleHelperReplies()) {
        add(HelperProtocol::encode(reply));
    }
    // The sample header has no list of events, so the one event seed is added here.
    add(HelperProtocol::encode(HelperEvent::windowsChanged({1, 2, 3})));
    return seeds;
}

// Only CodingError counts as a refusal. Any other exception leaves this function, and GoogleTest
// then reports the test as failed.
template <class Decode, class Check> void feedHelperDecoder(Decode decode, Check check) {
    try {
        check(decode());
    } catch (const HelperProtocol::CodingError &) {
    }
}

// Every text goes to all three decoders, whatever message it came from. Requests and replies share
// case names such as "windows" and "trashFull", so a seed of one kind also reaches the other's
// decoder with values of the wrong shape.
void feedEveryHelperDecoder(const std::string &text) {
    feedHelperDecoder([&] { return HelperProtocol::decodeRequest(text); },
                      [](const HelperRequest &request) {
                          EXPECT_EQ(request.problem(), std::nullopt);
                          EXPECT_EQ(HelperProtocol::decodeRequest(HelperProtocol::encode(request)),
                                    request);
                      });
    feedHelperDecoder([&] { return HelperProtocol::decodeReply(text); },
                      [](const HelperReply &reply) {
                          EXPECT_EQ(HelperProtocol::decodeReply(HelperProtocol::encode(reply)),
                                    reply);
                      });
    feedHelperDecoder([&] { return HelperProtocol::decodeEvent(text); },
                      [](const HelperEvent &event) { EXPECT_EQ(event.problem(), std::nullopt); });
}

TEST(HelperProtocolFuzz, DamagedAndRandomMessagesDecodeOrAreRefused) {
    const std::vector<json> seeds = helperFuzzSeeds();
    // Fixed seeds let a failure be repeated by running the test again.
    testing::Mutator mutator(6510);
    for (int i = 0; i < 3000; ++i) {
        feedEveryHelperDecoder(mutator.damagedText(seeds));
    }
    std::mt19937_64 random(65);
    std::uniform_int_distribution<int> length(0, 200);
    // The distribution is over int because the standard does not allow character types there; the
    // cast below then yields all 256 byte values, including zero bytes and invalid UTF-8.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 1500; ++i) {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        for (char &c : text) {
            c = static_cast<char>(byte(random));
        }
        feedEveryHelperDecoder(text);
    }
    // The brackets are balanced, so the text is well-formed JSON and only its depth is unusual.
    // The outer object adds a level: 127 brackets nest 128 deep. With 5000 the text has 10012
    // bytes, which is below the request limit of 16384, so the request decoder cannot turn it away
    // by size alone.
    for (std::size_t depth : {127U, 129U, 5000U}) {
        feedEveryHelperDecoder(R"({"windows":)" + std::string(depth, '[') +
                               std::string(depth, ']') + "}");
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
