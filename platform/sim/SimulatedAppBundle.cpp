#include "platform/sim/SimulatedAppBundle.h"

#include <nlohmann/json.hpp>

namespace moorlane::platform::sim {

struct SimulatedAppBundle::Info {
    nlohmann::json values = nlohmann::json::object();
};

SimulatedAppBundle::SimulatedAppBundle(std::int32_t pid, double launchDate)
    : pid_(pid), launchDate_(launchDate), info_(std::make_unique<Info>()) {}

SimulatedAppBundle::~SimulatedAppBundle() = default;

void SimulatedAppBundle::setInfo(std::string_view key, nlohmann::json value) {
    const std::lock_guard lock(mutex_);
    info_->values[std::string(key)] = std::move(value);
}

void SimulatedAppBundle::setTable(std::string language, std::string table,
                                  std::map<std::string, std::string> texts) {
    const std::lock_guard lock(mutex_);
    auto &stored = tables_[std::move(language)][std::move(table)];
    stored.clear();
    stored.insert(texts.begin(), texts.end());
    textsRevision_ = freshTextsRevision();
}

void SimulatedAppBundle::setPreferredLocalizations(std::vector<std::string> languages) {
    const std::lock_guard lock(mutex_);
    languages_ = std::move(languages);
    textsRevision_ = freshTextsRevision();
}

std::optional<std::uint64_t> SimulatedAppBundle::textsRevision() const {
    const std::lock_guard lock(mutex_);
    return textsRevision_;
}

void SimulatedAppBundle::setBundlePath(Path bundle) {
    const std::lock_guard lock(mutex_);
    bundle_ = std::move(bundle);
}

std::optional<nlohmann::json> SimulatedAppBundle::info(std::string_view key) const {
    const std::lock_guard lock(mutex_);
    const auto found = info_->values.find(key);
    if (found == info_->values.end()) {
        return std::nullopt;
    }
    return *found;
}

Path SimulatedAppBundle::bundlePath() const {
    const std::lock_guard lock(mutex_);
    return bundle_;
}

Path SimulatedAppBundle::executablePath() const {
    return bundlePath() / "Contents" / "MacOS" / "moorlane";
}

Path SimulatedAppBundle::resourcesPath() const { return bundlePath() / "Contents" / "Resources"; }

std::vector<std::string> SimulatedAppBundle::preferredLocalizations() const {
    const std::lock_guard lock(mutex_);
    return languages_;
}

std::string SimulatedAppBundle::localizedString(std::string_view key,
                                                std::string_view valueIfMissing,
                                                std::string_view table) const {
    const std::lock_guard lock(mutex_);
    for (const std::string &language : languages_) {
        const auto tables = tables_.find(language);
        if (tables == tables_.end()) {
            continue;
        }
        const auto texts = tables->second.find(table);
        if (texts == tables->second.end()) {
            continue;
        }
        if (const auto text = texts->second.find(key); text != texts->second.end()) {
            return text->second;
        }
    }
    return std::string(valueIfMissing);
}

} // namespace moorlane::platform::sim
