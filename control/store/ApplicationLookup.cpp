/*
 * Resolves typed text to one installed application by trying it as a path, then as a bundle
 * identifier, then as a name against a scan of the application folders. Name matching loosens step
 * by step, and the final candidate must still pass the bundle test in applicationURL() before
 * answerFor() builds the result. Name lookups, suggestions and the built-in identifier lookup
 * share one scan that is kept for a short time. candidateLock_ guards that scan and its
 * identifiers, which are filled in later; candidates() takes the lock itself, so no caller may
 * already hold it.
 */
#include "control/store/ApplicationLookup.h"

#include "control/foundation/TextFold.h"
#include "core/environment/LaunchRisk.h"
#include "foundation/PropertyList.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "foundation/Url.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace moorlane {

// One entry found by the scan, chosen by the ".app" ending of its name alone. Whether it really is
// an application is tested later, by applicationURL() or applicationInfo().
struct ApplicationLookup::Candidate {
    // Where it was found, links not resolved.
    std::string path;
    // Kept apart from `keys`, where it also comes first, because resolveApplication() prefers a
    // match on the file name to one on the display name.
    std::string fileKey;
    // The distinct keys of the file name and the display name.
    std::vector<std::string> keys;
    // Doubles as identity: only() treats candidates with equal display names as one application,
    // and suggestions list such a name once.
    std::string displayName;
};

// One finished scan. Once candidates() has handed it out, `candidates` no longer changes, so it is
// read without the lock; `bundleIDs` is filled later and needs candidateLock_.
struct ApplicationLookup::Reading {
    // Seconds of the monotonic clock at the end of the scan.
    double readAt = 0;
    // In search order, which decides between equal matches. `bundleIDs` is matched to this list by
    // index, so the two must keep the same length and order.
    std::vector<Candidate> candidates;
    // Each candidate's bundle identifier when it is an application, read on first need.
    std::optional<std::vector<std::optional<std::string>>> bundleIDs;
};

namespace {

// The text without invisible characters, trimmed, lower-cased.
std::string lookupKey(std::string_view text) {
    const std::string cleaned = TextFold::clean(std::string(text));
    // Trimming follows cleaning, so that whitespace which stood behind an invisible character is
    // at the edge by now and goes too.
    return unicode::lowercased(unicode::trimWhitespaceAndNewlines(cleaned));
}

// A query's key also drops a final ".app".
std::string queryKey(std::string_view text) {
    std::string key = lookupKey(text);
    // The key is already in lower case, so "Safari.APP" arrives as "safari.app" and leaves as
    // "safari". A bare ".app" leaves an empty key, which callers must refuse.
    if (key.ends_with(".app")) {
        key.resize(key.size() - 4);
    }
    return key;
}

// The key's words: runs of characters that are letters or numbers.
std::vector<std::string_view> wordsOf(std::string_view key) {
    // The views point into the text behind `key`, which must outlive them. Example: "visual
    // studio-code" gives "visual", "studio" and "code".
    std::vector<std::string_view> words;
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t at = 0;
    for (std::string_view character : unicode::graphemes(key)) {
        std::size_t position = 0;
        char32_t first = 0;
        // The first scalar decides for the whole character, so a letter followed by combining
        // marks stays in its word.
        unicode::decodeScalar(character, position, first);
        if (unicode::isLetter(first) || unicode::isNumber(first)) {
            if (length == 0) {
                start = at;
            }
            length += character.size();
        } else if (length > 0) {
            words.push_back(key.substr(start, length));
            length = 0;
        }
        // Counts bytes, not characters, because substr() above cuts by bytes.
        at += character.size();
    }
    // A word that reaches the end of the key has no separator after it to close it.
    if (length > 0) {
        words.push_back(key.substr(start, length));
    }
    return words;
}

// Words separated by spaces, empty ones dropped.
std::vector<std::string_view> wordsOfSpaces(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further space the end is the text's size, and the next start lies beyond it,
        // which ends the loop. Example: "a  b" gives "a" (0 to 1), an empty piece at 2 that is
        // dropped, and "b" (3 to 4).
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) {
            words.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

// The sizes are unsigned, so a plain a - b would wrap to a huge number when b is larger.
std::size_t difference(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

std::string clippedName(std::string name) {
    // Cleaned before it is clipped, so that characters which are removed do not use up the byte
    // limit.
    return TextHygiene::clipped(TextHygiene::clean(std::move(name)), TextHygiene::maxNameBytes);
}

} // namespace

ApplicationLookup::ApplicationLookup(platform::Files &files, const platform::StandardPaths &paths,
                                     const platform::Clock &clock, BundleLocator workspace)
    : files_(files), clock_(clock), workspace_(std::move(workspace)), home_(paths.home().native()) {
    for (const Path &folder : paths.applicationFolders()) {
        applicationFolders_.push_back(folder.native());
    }
    // The platform lists "/Applications", home's "Applications", "/System/Applications" and
    // "/System/Library/CoreServices" first, in this order; the search adds the utility folders.
    const std::vector<std::string> &roots = applicationFolders_;
    if (roots.size() >= 4) {
        // Needs the four leading folders in the platform's order. The order here is also the
        // precedence between equal matches, which puts both "Utilities" folders ahead of
        // CoreServices.
        searchFolders_ = {roots[0],
                          roots[1],
                          roots[2],
                          appendingPathComponent(roots[2], "Utilities"),
                          appendingPathComponent(roots[0], "Utilities"),
                          roots[3],
                          appendingPathComponent(roots[3], "Applications")};
    } else {
        searchFolders_ = roots;
    }
}

ApplicationLookup::~ApplicationLookup() = default;

// --- Paths and bundles ---

std::string ApplicationLookup::expandingTilde(std::string_view path) const {
    // Only the user's own "~" and "~/..." are expanded; a form such as "~name/x" is returned
    // unchanged.
    if (path == "~") {
        return home_;
    }
    if (path.starts_with("~/")) {
        return appendingPathComponent(home_, path.substr(2));
    }
    return std::string(path);
}

bool ApplicationLookup::inApplicationFolder(std::string_view path) const {
    // Lexical, as the application folders are fixed places: "." and ".." are resolved by name.
    const std::string resolved = standardizedPath(path, "/");
    return std::any_of(applicationFolders_.begin(), applicationFolders_.end(),
                       [&](const std::string &root) { return isInsideFolder(resolved, root); });
}

std::optional<RawValue> ApplicationLookup::infoDictionary(std::string_view bundle) const {
    const Path info = Path(std::string(bundle)) / "Contents" / "Info.plist";
    // Asks for one byte more than allowed, so that a file over the limit shows as too large
    // instead of passing as a complete list cut at the limit.
    Result<Bytes> bytes = files_.read(info, PropertyList::maxBytes + 1);
    if (!bytes || bytes->size() > PropertyList::maxBytes) {
        return std::nullopt;
    }
    try {
        RawValue value = PropertyList::read(*bytes);
        if (value.dictionary() != nullptr) {
            return value;
        }
    } catch (const PropertyListError &) {
    }
    return std::nullopt;
}

std::optional<RawValue> ApplicationLookup::applicationInfo(std::string_view path) const {
    if (!lastPathComponent(path).ends_with(".app")) {
        return std::nullopt;
    }
    const Result<platform::FileFacts> facts = files_.facts(Path(std::string(path)));
    if (!facts || !facts->isDirectory) {
        return std::nullopt;
    }
    return infoDictionary(path);
}

std::string ApplicationLookup::resolvingLinks(std::string_view path) const {
    // When the path cannot be resolved, for instance because nothing is there, the text comes back
    // unchanged, so callers can compare results without handling an error.
    Result<Path> canonical = files_.canonicalPath(Path(std::string(path)));
    return canonical ? canonical->native() : std::string(path);
}

std::optional<ApplicationLookup::Bundle>
ApplicationLookup::applicationURL(std::string_view path) const {
    // Two tests by place: inside the application folders the full test of applicationInfo()
    // applies; elsewhere an "app" extension in any case and a readable information dictionary are
    // enough.
    const auto bundleAt = [&](const std::string &url) -> std::optional<Bundle> {
        std::optional<RawValue> info;
        if (inApplicationFolder(url)) {
            info = applicationInfo(url);
        } else if (unicode::lowercased(LaunchRisk::pathExtension(url)) == "app") {
            info = infoDictionary(url);
        }
        if (!info) {
            return std::nullopt;
        }
        return Bundle{url, std::move(*info)};
    };
    std::string url(path);
    // The path as given is tried first, so an application reached through a link keeps the link's
    // path. The resolved path is tried only when that fails, as for a link whose own name lacks
    // ".app".
    if (std::optional<Bundle> found = bundleAt(url)) {
        return found;
    }
    std::string resolved = resolvingLinks(url);
    if (resolved != url) {
        return bundleAt(resolved);
    }
    return std::nullopt;
}

std::string ApplicationLookup::listedURL(std::string_view path) const {
    if (applicationFolders_.empty()) {
        return std::string(path);
    }
    // Prefers the place in the first application folder when it leads to the same bundle: if
    // "/Applications/Atlas.app" is a link to "/opt/Atlas.app", the latter is reported as the
    // former. An unrelated bundle that merely shares the name resolves elsewhere, and `path` is
    // kept.
    const std::string listed =
        appendingPathComponent(applicationFolders_[0], lastPathComponent(path));
    if (listed == path) {
        return listed;
    }
    if (resolvingLinks(listed) == resolvingLinks(path)) {
        return listed;
    }
    return std::string(path);
}

std::optional<std::string>
ApplicationLookup::bundleIdentifier(const std::optional<RawValue> &info) {
    if (const RawValue *id = info ? info->find("CFBundleIdentifier") : nullptr;
        id && id->string()) {
        return *id->string();
    }
    return std::nullopt;
}

// `info` has three states: null means not read yet, a pointer to an empty optional means read
// without result and is not tried again, and a pointer to a value is used as it is.
std::string ApplicationLookup::displayName(std::string_view app,
                                           const std::optional<RawValue> *info) const {
    std::string name;
    if (inApplicationFolder(app)) {
        // The file system's display name here is the last component of the path.
        name = lastPathComponent(app);
    } else {
        const std::optional<RawValue> read = info ? std::nullopt : infoDictionary(app);
        const std::optional<RawValue> &dictionary = info ? *info : read;
        // The first key that holds a string ends the search, even when that string is empty; the
        // bundle's file name then takes over below.
        for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
            if (const RawValue *value = dictionary ? dictionary->find(key) : nullptr;
                value && value->string()) {
                name = *value->string();
                break;
            }
        }
        // An empty name names nothing: the bundle's own name serves instead.
        if (name.empty()) {
            name = lastPathComponent(app);
        }
    }
    if (name.ends_with(".app")) {
        name.resize(name.size() - 4);
    }
    return clippedName(std::move(name));
}

// Name and identifier come from the bundle where it was found; only the reported path is exchanged
// for the listed one.
ResolvedApplication ApplicationLookup::answerFor(const Bundle &app) const {
    return ResolvedApplication{.path = standardizedPath(listedURL(app.path), "/"),
                               .bundleID = bundleIdentifier(app.info),
                               .name = displayName(app.path, &app.info)};
}

// --- The candidates ---

ApplicationLookup::Candidate ApplicationLookup::candidateAt(std::string path) const {
    Candidate candidate;
    candidate.fileKey = lookupKey(deletingPathExtension(lastPathComponent(path)));
    candidate.displayName = displayName(path, nullptr);
    candidate.keys.push_back(candidate.fileKey);
    if (std::string nameKey = lookupKey(candidate.displayName); nameKey != candidate.fileKey) {
        candidate.keys.push_back(std::move(nameKey));
    }
    // Moved last, as the keys and the display name above are still worked out from `path`.
    candidate.path = std::move(path);
    return candidate;
}

std::shared_ptr<ApplicationLookup::Reading> ApplicationLookup::readCandidates() {
    auto reading = std::make_shared<Reading>();
    // Folders overlap: the applications in "/Applications/Utilities" are met one level below
    // "/Applications" and again when that folder's own turn comes. The first meeting sets their
    // place in the order.
    std::set<std::string, std::less<>> seen;
    const auto add = [&](std::string path) {
        if (seen.insert(path).second) {
            reading->candidates.push_back(candidateAt(std::move(path)));
        }
    };
    for (std::size_t position = 0; position < searchFolders_.size(); ++position) {
        const std::string &folder = searchFolders_[position];
        Result<std::vector<platform::DirEntry>> entries = files_.list(Path(folder));
        // A folder that cannot be listed is passed over, and the rest of the search goes on.
        if (!entries) {
            continue;
        }
        // Entries come sorted by their names.
        for (const platform::DirEntry &entry : *entries) {
            const std::string &name = entry.rawName;
            if (name.ends_with(".app")) {
                add(appendingPathComponent(folder, name));
                continue;
            }
            // Only "/Applications" and home's "Applications" are searched one level down; a
            // plain file is no folder to list.
            if (position > 1 || name.starts_with('.') ||
                (!entry.facts.isDirectory && !entry.facts.isSymlink)) {
                continue;
            }
            const std::string sub = appendingPathComponent(folder, name);
            Result<std::vector<platform::DirEntry>> inner = files_.list(Path(sub));
            if (!inner) {
                continue;
            }
            for (const platform::DirEntry &innerEntry : *inner) {
                if (innerEntry.rawName.ends_with(".app")) {
                    add(appendingPathComponent(sub, innerEntry.rawName));
                }
            }
        }
    }
    // Stamped after the reading, so a slow scan does not use up its own time in the cache.
    reading->readAt = clock_.monotonic();
    return reading;
}

std::shared_ptr<ApplicationLookup::Reading> ApplicationLookup::candidates() {
    // Held over the whole reading: a second caller waits for it instead of reading again.
    const std::lock_guard<std::mutex> lock(candidateLock_);
    // A scan finished at 10.0 still serves at 11.9 and is replaced at 12.0. Callers that hold the
    // old one keep it alive through their shared pointer.
    if (cached_ && clock_.monotonic() - cached_->readAt < cacheSeconds) {
        return cached_;
    }
    cached_ = readCandidates();
    return cached_;
}

std::optional<std::string> ApplicationLookup::applicationPath(std::string_view bundleID) {
    if (bundleID.empty()) {
        return std::nullopt;
    }
    // Must come before the lock below: candidates() locks the same mutex, which is not recursive.
    const std::shared_ptr<Reading> reading = candidates();
    const std::lock_guard<std::mutex> lock(candidateLock_);
    if (!reading->bundleIDs) {
        std::vector<std::optional<std::string>> ids;
        ids.reserve(reading->candidates.size());
        for (const Candidate &candidate : reading->candidates) {
            // A candidate that is no application, or has no identifier, still adds an empty entry,
            // which keeps the indexes in step.
            ids.push_back(bundleIdentifier(applicationInfo(candidate.path)));
        }
        reading->bundleIDs = std::move(ids);
    }
    const std::string wanted = unicode::lowercased(bundleID);
    for (std::size_t i = 0; i < reading->candidates.size(); ++i) {
        const std::optional<std::string> &id = (*reading->bundleIDs)[i];
        if (id && unicode::lowercased(*id) == wanted) {
            return reading->candidates[i].path;
        }
    }
    return std::nullopt;
}

// --- Lookups ---

std::optional<ResolvedApplication>
ApplicationLookup::only(const std::vector<const Candidate *> &list) const {
    if (list.empty()) {
        return std::nullopt;
    }
    // Equal display names pass, so copies of one application in two folders are no conflict, and
    // the first in search order is taken.
    for (const Candidate *candidate : list) {
        if (candidate->displayName != list.front()->displayName) {
            return std::nullopt; // two applications fit: no guess
        }
    }
    if (const std::optional<Bundle> app = applicationURL(list.front()->path)) {
        return answerFor(*app);
    }
    return std::nullopt;
}

std::optional<ResolvedApplication> ApplicationLookup::resolveApplication(std::string_view text) {
    const std::string_view trimmed = unicode::trimWhitespaceAndNewlines(text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    // Text that looks like a path is settled here: when no application is there, the answer is
    // nothing, and no search by name follows.
    if (trimmed.starts_with('/') || trimmed.starts_with('~')) {
        if (const std::optional<Bundle> app = applicationURL(expandingTilde(trimmed))) {
            return answerFor(*app);
        }
        return std::nullopt;
    }
    // A dot and no space suggest a bundle identifier, as in "com.example.atlas". "Safari.app" is
    // excepted as a file name. A dotted name such as "node.js" also comes through here, and goes
    // on to the name search when no identifier fits.
    if (trimmed.find('.') != std::string_view::npos &&
        trimmed.find(' ') == std::string_view::npos &&
        !unicode::lowercased(trimmed).ends_with(".app")) {
        // A given locator replaces the scan for identifiers entirely; applicationPath() is not
        // asked when it finds nothing.
        const std::optional<std::string> found =
            workspace_ ? workspace_(trimmed) : applicationPath(trimmed);
        if (found) {
            // Taken as the workspace gives it, without the application test.
            return answerFor(Bundle{*found, infoDictionary(*found)});
        }
    }
    const std::string key = queryKey(trimmed);
    // Nothing but ".app" or invisible characters: every name would contain the empty key.
    if (key.empty()) {
        return std::nullopt;
    }
    // Held until the function returns, as the candidate pointers below point into this scan.
    const std::shared_ptr<Reading> reading = candidates();
    const std::vector<Candidate> &list = reading->candidates;

    const Candidate *exact = nullptr;
    // All file names are compared before any display name, so a file name match late in the list
    // beats an earlier display name match.
    for (const Candidate &candidate : list) {
        if (candidate.fileKey == key) {
            exact = &candidate;
            break;
        }
    }
    if (exact == nullptr) {
        for (const Candidate &candidate : list) {
            if (std::find(candidate.keys.begin(), candidate.keys.end(), key) !=
                candidate.keys.end()) {
                exact = &candidate;
                break;
            }
        }
    }
    if (exact != nullptr) {
        // An exact match that fails the bundle test does not end the lookup; the looser matches
        // below still get their turn.
        if (const std::optional<Bundle> app = applicationURL(exact->path)) {
            return answerFor(*app);
        }
    }

    std::vector<const Candidate *> byWord;
    for (const Candidate &candidate : list) {
        const bool fits = std::any_of(
            candidate.keys.begin(), candidate.keys.end(), [&](const std::string &candidateKey) {
                const std::vector<std::string_view> words = wordsOf(candidateKey);
                return std::find(words.begin(), words.end(), key) != words.end();
            });
        if (fits) {
            byWord.push_back(&candidate);
        }
    }
    // Once a whole word fits, partial matches are not consulted, even if the word matches are
    // ambiguous. With "Android Studio" and "Visual Studio" installed, "studio" gives nothing. A
    // query containing a space never equals a single word and goes on to the partial search.
    if (!byWord.empty()) {
        return only(byWord);
    }

    std::vector<const Candidate *> byPart;
    for (const Candidate &candidate : list) {
        const bool fits = std::any_of(candidate.keys.begin(), candidate.keys.end(),
                                      [&](const std::string &candidateKey) {
                                          return candidateKey.find(key) != std::string::npos;
                                      });
        if (fits) {
            byPart.push_back(&candidate);
        }
    }
    return only(byPart);
}

std::vector<std::string> ApplicationLookup::applicationSuggestions(std::string_view text) {
    const std::string q = queryKey(text);
    const std::size_t length = unicode::graphemeCount(q);
    // One character would fit nearly every name, and the byte limit bounds the cost of the edit
    // distances below.
    if (length < 2 || q.size() > maxQueryBytes) {
        return {};
    }
    const std::shared_ptr<Reading> reading = candidates();
    const std::vector<Candidate> &list = reading->candidates;

    std::vector<const Candidate *> chosen;
    for (const Candidate &candidate : list) {
        if (std::any_of(candidate.keys.begin(), candidate.keys.end(),
                        [&](const std::string &key) { return key.find(q) != std::string::npos; })) {
            chosen.push_back(&candidate);
        }
    }
    // Similar names are sought only when no key contains the query.
    if (chosen.empty()) {
        std::vector<std::string_view> words;
        for (std::string_view word : wordsOfSpaces(q)) {
            if (unicode::graphemeCount(word) > 2) {
                words.push_back(word);
            }
        }
        // Counts from four characters on: a shorter query is its own prefix, and no key contains
        // it at this point. "atlsa" finds "atlas" through "atl".
        const std::string_view prefix = unicode::prefixGraphemes(q, 3);
        // One edit is allowed up to seven characters, two from eight, three from twelve.
        const std::size_t limit = length >= 4 ? length / 4 : 1;
        struct Scored {
            const Candidate *candidate;
            std::size_t score;
        };
        std::vector<Scored> scored;
        for (const Candidate &candidate : list) {
            bool matches = false;
            std::size_t score = SIZE_MAX;
            for (const std::string &key : candidate.keys) {
                const std::size_t gap = difference(unicode::graphemeCount(key), length);
                // Far longer or shorter keys are never close; their distance is not worked out.
                const std::size_t distance = gap < 33 ? TextFold::editDistance(key, q) : gap;
                // The best key counts. The score only sorts; a candidate accepted by its prefix or
                // a word may have a large one and comes later.
                score = std::min(score, distance);
                matches = matches || (gap <= limit && distance <= limit) ||
                          key.starts_with(prefix) ||
                          std::any_of(words.begin(), words.end(), [&](std::string_view word) {
                              return key.find(word) != std::string::npos;
                          });
            }
            if (matches) {
                scored.push_back({&candidate, score});
            }
        }
        // Stable, so that equally close names stay in search order.
        std::stable_sort(scored.begin(), scored.end(),
                         [](const Scored &a, const Scored &b) { return a.score < b.score; });
        for (const Scored &entry : scored) {
            chosen.push_back(entry.candidate);
        }
    }

    std::vector<std::string> names;
    for (const Candidate *candidate : chosen) {
        if (std::find(names.begin(), names.end(), candidate->displayName) == names.end()) {
            names.push_back(candidate->displayName);
            if (names.size() == maxSuggestions) {
                break;
            }
        }
    }
    return names;
}

std::optional<ItemInfo> ApplicationLookup::itemInfo(std::string_view path) {
    const std::string expanded = expandingTilde(path);
    const Result<platform::FileFacts> facts = files_.facts(Path(expanded));
    if (!facts || !facts->exists) {
        return std::nullopt;
    }
    // Asked before the kind is read from the facts, because an application bundle is itself a
    // folder.
    if (const std::optional<Bundle> app = applicationURL(expanded)) {
        return ItemInfo{.kind = DockItemKind::app,
                        .name = displayName(app->path, &app->info),
                        .bundleID = bundleIdentifier(app->info)};
    }
    // Links followed: a link to a folder is a folder.
    return ItemInfo{.kind = facts->isDirectory ? DockItemKind::folder : DockItemKind::file,
                    .name = clippedName(lastPathComponent(expanded)),
                    .bundleID = std::nullopt};
}

bool ApplicationLookup::runsWhenOpened(std::string_view path) {
    // Judged by the text alone, so a risky extension counts even when no such file exists.
    if (LaunchRisk::runsWhenOpened(path)) {
        return true;
    }
    const Result<platform::FileFacts> facts = files_.facts(Path(expandingTilde(path)));
    // Folders are left out because their execute permission means that they may be entered, not
    // run.
    return facts && facts->exists && !facts->isDirectory && facts->executable;
}

} // namespace moorlane
