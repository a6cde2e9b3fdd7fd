/*
 * Builds the plug-in's two answers as JSON text from whatever the seams supply. The describe path
 * only reads the configuration, while the check path tests what it needs in a fixed order
 * (configuration, address, own build, key, transport) and ends with a failure reply at the first
 * thing missing. Once all are there, an UpdateService is started and its outcome goes through the
 * same reply builder as the early failures. Both paths write their text through writeJSON, so
 * escaping and the fallback for unwritable text are the same everywhere.
 */
#include "Wendrel/WendrelPlugin.h"

#include "Wendrel/UpdateConfiguration.h"
#include "Wendrel/UpdateService.h"
#include "foundation/Base64.h"
#include "foundation/JSONParser.h"

#include <nlohmann/json.hpp>

namespace moorlane::wendrel {

namespace {

constexpr std::size_t maxRequestDepth = 128;

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a kind is added.
const char *outcomeWord(UpdateOutcome::Kind kind) {
    switch (kind) {
    case UpdateOutcome::Kind::available:
        return "available";
    case UpdateOutcome::Kind::unsupported:
        return "unsupported";
    case UpdateOutcome::Kind::offline:
        return "offline";
    case UpdateOutcome::Kind::invalid:
        return "invalid";
    case UpdateOutcome::Kind::upToDate:
        break;
    }
    return "upToDate";
}

} // namespace

std::string writeJSON(const nlohmann::json &value) {
    std::string text;
    try {
        // nlohmann keeps object keys sorted; strict refuses text that is not UTF-8.
        text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception &) {
        // Still a valid JSON object, so the reader finds missing keys rather than a parse error.
        return "{}";
    }
    // A "/" can only stand inside a string, where "\/" means the same.
    std::string escaped;
    // Room for eight added backslashes; more slashes than that only cost a reallocation.
    escaped.reserve(text.size() + 8);
    for (const char c : text) {
        // The dump leaves slashes bare, so none is escaped twice: the value a/b is dumped as "a/b"
        // and leaves as "a\/b".
        if (c == '/') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string describe(const WendrelSeams &seams) {
    const std::optional<nlohmann::json> info = seams.info ? seams.info() : std::nullopt;
    const nlohmann::json *infoObject = info ? &*info : nullptr;
    // With neither a configuration nor a development feed, these two keys are the whole answer.
    nlohmann::json object = {{"userAgent", UpdateRequestFactory::userAgent}, {"configured", false}};
    bool installer = false;
    if (const std::optional<UpdateConfiguration> configuration =
            UpdateConfiguration::read(infoObject)) {
        installer = installerOffered(*configuration, infoObject, seams.publicKey);
        object["configured"] = true;
        object["installer"] = installer;
        object["host"] = configuration->host;
    } else if (const std::optional<Url> feed =
                   developmentFeed(infoObject, seams.publicKey, seams.developmentFeeds)) {
        installer = true;
        object["configured"] = true;
        object["installer"] = true;
        object["installerOnly"] = true;
        // A feed without a host still counts as configured; only the key is left out.
        if (feed->host()) {
            object["host"] = *feed->host();
        }
    }
    // Written only when true, whereas "installer" is also written as false for a configuration
    // that offers none.
    if (installer) {
        object["installerCompletion"] = true;
    }
    return writeJSON(object);
}

std::string reply(const UpdateOutcome &outcome, const std::optional<std::string> &host,
                  std::string_view language) {
    nlohmann::json object = {{"outcome", outcomeWord(outcome.kind)},
                             {"userAgent", UpdateRequestFactory::userAgent}};
    if (host) {
        object["host"] = *host;
    }
    if (outcome.failure) {
        object["reason"] = std::string(rawValue(*outcome.failure));
    }
    // Keys without a value are left out, never written as null, so a failure reply has no build or
    // version.
    if (outcome.manifest) {
        const UpdateManifest &manifest = *outcome.manifest;
        object["build"] = manifest.build;
        object["download"] = manifest.download;
        object["minimumSystemVersion"] = manifest.minimumSystemVersion.text();
        object["notes"] = manifest.note(language);
        object["version"] = manifest.version;
    }
    return writeJSON(object);
}

void check(const WendrelSeams &seams, std::string_view request, CheckReply done) {
    const std::optional<nlohmann::json> parsed = parseJSON(request, maxRequestDepth);
    // A request that does not parse, or is no object, is not refused here: it keeps the language
    // "en" and fails below as a missing build, after the configuration has been looked at.
    const nlohmann::json *requestObject = parsed && parsed->is_object() ? &*parsed : nullptr;
    std::string language = "en";
    if (requestObject != nullptr) {
        if (const auto found = requestObject->find("language");
            found != requestObject->end() && found->is_string()) {
            language = found->get<std::string>();
        }
    }
    // Captures by reference, `done` included, so it may only be used before `done` is moved into
    // the service's callback. The null transport says that there is no client to release.
    const auto answer = [&](UpdateFailure failure, const std::optional<std::string> &host) {
        done(reply(UpdateOutcome::failed(failure), host, language), nullptr);
    };

    const std::optional<nlohmann::json> info = seams.info ? seams.info() : std::nullopt;
    const std::optional<UpdateConfiguration> configuration =
        UpdateConfiguration::read(info ? &*info : nullptr);
    if (!configuration) {
        return answer(UpdateFailure::notConfigured, std::nullopt);
    }
    const std::optional<std::string> address =
        UpdateConfiguration::url(configuration->host, configuration->path);
    if (!address) {
        return answer(UpdateFailure::notConfigured, std::nullopt);
    }
    const nlohmann::json *currentBuildValue = nullptr;
    if (requestObject != nullptr) {
        if (const auto found = requestObject->find("currentBuild"); found != requestObject->end()) {
            currentBuildValue = &*found;
        }
    }
    const std::optional<std::int64_t> currentBuild =
        UpdateDecision::exactInteger(currentBuildValue);
    if (!currentBuild) {
        return answer(UpdateFailure::ownBuild, configuration->host);
    }
    std::optional<Bytes> key = Base64::decode(seams.publicKey);
    // 44 base64 characters with one "=" give 33 - 1 = 32 bytes. Checking this before a transport
    // is made means that a bad key opens no connection.
    if (!key || key->size() != 32) {
        return answer(UpdateFailure::signature, configuration->host);
    }
    std::shared_ptr<UpdateTransport> transport =
        seams.transport ? seams.transport(configuration->host) : nullptr;
    if (!transport) {
        return answer(UpdateFailure::http, configuration->host);
    }

    UpdateService service{transport,
                          UpdateContext{*currentBuild,
                                        seams.systemVersion ? seams.systemVersion() : Version3{},
                                        configuration->host, std::move(*key), "Moorlane"},
                          *address, seams.timeout};
    // The transport lives until its answer, and is then handed on with the reply: held by the
    // client's own callback past it, it would be released on the client's thread.
    auto held = std::make_shared<std::shared_ptr<UpdateTransport>>(std::move(transport));
    // std::function copies its callable, so `held` is a shared slot: all copies of this callback
    // see the same transport. Host and language are copied because the callback can outlive this
    // call.
    service.check([held, host = configuration->host, language,
                   done = std::move(done)](UpdateOutcome outcome) {
        // Empties the slot, so destroying the callback later on the client's thread releases
        // nothing.
        std::shared_ptr<void> transportOfCheck = std::move(*held);
        done(reply(outcome, host, language), std::move(transportOfCheck));
    });
}

} // namespace moorlane::wendrel
