/*
 * Answers questions about a bundle's information and its translated texts from JSON files on disk,
 * keeping whatever it has read. A text lookup first settles an ordered list of languages by
 * matching the user's wishes against the shipped language folders, then tries each language's
 * table in that order until one holds the key. The caches fill on demand behind one mutex, which
 * the public lookups take and localizationsLocked expects to be held. Nothing is evicted, so later
 * changes on disk to what was read go unseen.
 */
#include "platform/linux/LinuxAppBundle.h"

#include "foundation/JSONParser.h"
#include "platform/files/Files.h"
#include "platform/system/BundleInfo.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace moorlane::platform {

namespace {

// Keeps its dot, because it is both compared with extension() and appended to a bare language
// name.
constexpr std::string_view languageFolderExtension = ".lproj";

using Table = std::map<std::string, std::string, std::less<>>;

// "pt_BR" and "pt-BR" name the same language.
std::string normalized(std::string_view language) {
    std::string text(language);
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

std::string languageOnly(std::string_view language) {
    const std::string text = normalized(language);
    // "zh_Hant_TW" gives "zh"; without a hyphen find returns npos and the whole text stays.
    return text.substr(0, text.find('-'));
}

// "de_DE.UTF-8@euro" asks for "de_DE"; "C" and "POSIX" ask for no language.
std::optional<std::string> localeLanguage(std::string_view locale) {
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        return std::nullopt;
    }
    return std::string(name);
}

// Every failure gives an empty table, which the caller caches like a real one, so a bad file is
// not read again.
Table readTable(Files &files, const Path &file) {
    Table table;
    // One byte more than the limit is requested so that an oversized file shows by its size, while
    // one of exactly maxTableBytes still passes.
    const Result<Bytes> bytes = files.read(file, LinuxAppBundle::maxTableBytes + 1);
    if (!bytes || bytes->size() > LinuxAppBundle::maxTableBytes) {
        return table;
    }
    const std::optional<nlohmann::json> parsed =
        parseJSON(std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()),
                  BundleInfo::maxDepth);
    if (!parsed || !parsed->is_object()) {
        return table;
    }
    for (const auto &[key, text] : parsed->items()) {
        if (text.is_string()) {
            table.emplace(key, text.get<std::string>());
        }
    }
    return table;
}

} // namespace

struct LinuxAppBundle::Cache {
    // Separate from info, which also stays empty after a failed read; without the flag each
    // question would read the disk again.
    bool infoRead = false;
    std::optional<nlohmann::json> info;
    // Unset means not worked out yet; an empty list is a valid, final result.
    std::optional<std::vector<std::string>> localizations;
    // (language, table) -> its texts
    std::map<std::pair<std::string, std::string>, Table> tables;
};

// bundle_ is initialised from options_, since the parameter has been moved from by then; options_
// must therefore stay declared before bundle_.
LinuxAppBundle::LinuxAppBundle(Files &files, Options options)
    : files_(files), options_(std::move(options)),
      bundle_(options_.bundle.empty() ? BundleInfo::bundleServing(files, options_.executable)
                                      : options_.bundle),
      cache_(std::make_unique<Cache>()) {}

// Defined here because unique_ptr needs the complete Cache to destroy it.
LinuxAppBundle::~LinuxAppBundle() = default;

std::vector<std::string>
LinuxAppBundle::userLanguages(const std::map<std::string, std::string> &env) {
    std::vector<std::string> languages;
    const auto add = [&](std::string_view locale) {
        // A repeated language keeps its first, better place. LANGUAGE "de:en" with LANG
        // "de_DE.UTF-8" gives "de", "en", "de_DE".
        if (auto language = localeLanguage(locale);
            language &&
            std::find(languages.begin(), languages.end(), *language) == languages.end()) {
            languages.push_back(std::move(*language));
        }
    };
    // The first of these that is set (and not empty) is the session's message locale.
    std::optional<std::string> messages;
    // The search stops at the first set variable even if it names no language: LC_ALL "C" hides
    // LANG "de_DE" and the result is empty.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const auto found = env.find(name); found != env.end() && !found->second.empty()) {
            messages = found->second;
            break;
        }
    }
    // LANGUAGE is a list of preferences, which gettext ignores when the locale is "C"; here too.
    if (const auto found = env.find("LANGUAGE");
        found != env.end() && (!messages || localeLanguage(*messages))) {
        std::string_view list = found->second;
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            // An empty entry, as in "de::en", adds nothing because localeLanguage rejects it.
            add(list.substr(0, colon));
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    if (messages) {
        add(*messages);
    }
    return languages;
}

// When true, the bundle ships exactly one language and its tables lie directly inside it.
bool LinuxAppBundle::isLanguageFolder() const {
    return bundle_.extension() == languageFolderExtension;
}

Path LinuxAppBundle::resourcesPath() const {
    return isLanguageFolder() ? bundle_ : bundle_ / "Contents" / "Resources";
}

// The language must be spelled as its folder is, since it becomes part of the path; a language
// folder ignores it.
Path LinuxAppBundle::tableFile(const std::string &language, std::string_view table) const {
    const std::string name = std::string(table) + ".json";
    if (isLanguageFolder()) {
        return bundle_ / name;
    }
    return resourcesPath() / (language + std::string(languageFolderExtension)) / name;
}

std::optional<nlohmann::json> LinuxAppBundle::info(std::string_view key) const {
    const std::lock_guard lock(mutex_);
    if (!cache_->infoRead) {
        cache_->info = BundleInfo::read(files_, bundle_);
        cache_->infoRead = true;
    }
    if (!cache_->info) {
        return std::nullopt;
    }
    const auto found = cache_->info->find(key);
    if (found == cache_->info->end()) {
        return std::nullopt;
    }
    return *found;
}

std::vector<std::string> LinuxAppBundle::preferredLocalizations() const {
    const std::lock_guard lock(mutex_);
    return localizationsLocked();
}

// The reference points into the cache and stays valid because the list is never replaced once set.
// If the resources folder cannot be listed, an empty list is cached.
const std::vector<std::string> &LinuxAppBundle::localizationsLocked() const {
    if (cache_->localizations) {
        return *cache_->localizations;
    }
    std::vector<std::string> shipped;
    if (isLanguageFolder()) {
        shipped.push_back(bundle_.stem().native());
    } else if (const auto entries = files_.list(resourcesPath())) {
        for (const DirEntry &entry : *entries) {
            const Path name(entry.rawName);
            if (entry.facts.isDirectory && name.extension() == languageFolderExtension &&
                !name.stem().empty()) {
                shipped.push_back(name.stem().native());
            }
        }
        // Sorting makes the choices below independent of the order in which the folder lists its
        // entries.
        std::sort(shipped.begin(), shipped.end());
    }

    std::vector<std::string> preferred;
    const auto take = [&](const std::string &language) {
        // Several wishes can lead to one folder: "de_DE" and "de_AT" both served by "de" add it
        // once.
        if (std::find(preferred.begin(), preferred.end(), language) == preferred.end()) {
            preferred.push_back(language);
        }
    };
    for (const std::string &asked : options_.userLanguages) {
        const auto exact = std::find_if(shipped.begin(), shipped.end(), [&](const auto &s) {
            return normalized(s) == normalized(asked);
        });
        if (exact != shipped.end()) {
            // Takes the shipped spelling, not the asked one, so that tableFile finds the folder:
            // "pt_BR" may yield "pt-BR".
            take(*exact);
            continue;
        }
        // "de_AT" is served by "de"; failing that, by another region of the same language.
        const auto sameLanguage = [&](const auto &s) {
            return languageOnly(s) == languageOnly(asked);
        };
        const auto plain = std::find_if(shipped.begin(), shipped.end(), [&](const auto &s) {
            return normalized(s) == languageOnly(asked);
        });
        // For "pt_AO" with only "pt-BR" and "pt-PT" shipped, this picks "pt-BR", the first in
        // sorted order.
        const auto regional = std::find_if(shipped.begin(), shipped.end(), sameLanguage);
        if (plain != shipped.end()) {
            take(*plain);
        } else if (regional != shipped.end()) {
            take(*regional);
        }
    }
    // Applies only when no wish matched. English is not added behind a matched language, so a key
    // missing there does not fall back to it.
    if (preferred.empty() && !shipped.empty()) {
        const auto english = std::find(shipped.begin(), shipped.end(), "en");
        take(english != shipped.end() ? *english : shipped.front());
    }
    cache_->localizations = std::move(preferred);
    return *cache_->localizations;
}

std::string LinuxAppBundle::localizedString(std::string_view key, std::string_view valueIfMissing,
                                            std::string_view table) const {
    // The mutex is not recursive, hence localizationsLocked below instead of
    // preferredLocalizations. Tables are read with the lock held, so other lookups wait meanwhile.
    const std::lock_guard lock(mutex_);
    for (const std::string &language : localizationsLocked()) {
        std::pair<std::string, std::string> which(language, table);
        auto found = cache_->tables.find(which);
        if (found == cache_->tables.end()) {
            // Read once, found or not: a missing table costs one look at the disk.
            Table texts = readTable(files_, tableFile(language, table));
            found = cache_->tables.emplace(std::move(which), std::move(texts)).first;
        }
        // A key absent from this table moves on to the next language, whereas an empty text counts
        // as found.
        if (const auto text = found->second.find(key); text != found->second.end()) {
            return text->second;
        }
    }
    return std::string(valueIfMissing);
}

} // namespace moorlane::platform
