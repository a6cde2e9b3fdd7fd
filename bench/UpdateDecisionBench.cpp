// The update plug-in's decision on a manifest of the largest size it fetches (65,536 bytes),
// 1,000 times: splitting, the Ed25519 verification, the strict JSON reading and every field
// check, against a bare verification plus one JSON parse of the same bytes.
#include "bench/BenchTiming.h"
#include "tests/Wendrel/WendrelTestKit.h"

#include "Wendrel/UpdateDecision.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <stdexcept>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Builds one signed manifest, confirms that it is decided as available, then times two loops over
// the same bytes and reports the quotient of their medians as "ratio". Signing, key set-up and the
// check happen before the timed block, so neither side pays for them. Both loops take their count
// from this constant, which keeps the ratio a comparison of equal work.
constexpr int decisionsPerRun = 1000;

std::string largestManifest(const testing::TestSigner &signer) {
    nlohmann::json body = testing::validManifestBody();
    body["padding"] = "";
    // The file is measured with an empty padding first, and the letters then fill the gap. A 'p'
    // needs no JSON escape, so each adds one byte: a bare size of 400 would take 65,136 letters.
    const std::size_t bare = signer.signedFile(body.dump()).size();
    body["padding"] = std::string(65536 - bare, 'p');
    std::string file = signer.signedFile(body.dump());
    // The sum holds only if signing adds as many bytes to the long body as to the short one, so
    // the result is measured again.
    if (file.size() != 65536) {
        throw std::logic_error("the manifest is not of the largest size");
    }
    return file;
}

bool bareVerification(const Bytes &key, const Bytes &signature, std::string_view body) {
    EVP_PKEY *publicKey =
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, hence the null arguments, and needs the whole message in
    // one call. Only a result of 1 means a valid signature; other values report a mismatch or an
    // error.
    const bool valid =
        EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, publicKey) == 1 &&
        EVP_DigestVerify(context, signature.data(), signature.size(),
                         reinterpret_cast<const unsigned char *>(body.data()), body.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(publicKey);
    return valid;
}

void BM_UpdateDecisionOnTheLargestManifest(benchmark::State &state) {
    const testing::TestSigner signer;
    const std::string file = largestManifest(signer);
    const wendrel::UpdateContext context = testing::contextFor(signer);
    // The signed body starts after the first newline. This is a view into file, which must stay
    // alive and unchanged while it is used.
    const std::string_view body = std::string_view(file).substr(file.find('\n') + 1);
    const Bytes signature = signer.sign(body);
    // A manifest refused early would make the decision look cheap, so the run stops unless this
    // one gets through to an offer.
    if (wendrel::UpdateDecision::decide(file, context).kind !=
        wendrel::UpdateOutcome::Kind::available) {
        throw std::logic_error("the manifest is not decided as available");
    }
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (int i = 0; i < decisionsPerRun; ++i) {
                    benchmark::DoNotOptimize(wendrel::UpdateDecision::decide(file, context));
                }
            },
            [&] {
                for (int i = 0; i < decisionsPerRun; ++i) {
                    benchmark::DoNotOptimize(bareVerification(signer.publicKey(), signature, body));
                    benchmark::DoNotOptimize(nlohmann::json::parse(body));
                }
            });
    }
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_UpdateDecisionOnTheLargestManifest)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
