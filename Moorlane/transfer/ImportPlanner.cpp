/*
 * Opens the bytes of an import file as a session, previews what an import with the user's choices
 * would give, and matches the applications the file names with those installed here. `session`
 * decodes once and keeps the result; `preview` can then run repeatedly on it, each time with fresh
 * settings, facts and choices. Both reach the import engine through `context`, which for a preview
 * routes application look-ups through the session's cache. `installedApp` fits the finder
 * signature that `context` expects in the facts. Failures become an ImportExportFailure, whose
 * `text` gives the message to show.
 */
#include "Moorlane/transfer/ImportPlanner.h"

#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "core/model/ApplicationFolders.h"
#include "foundation/AsciiCase.h"
#include "foundation/TextHygiene.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>
#include <exception>

namespace moorlane {

namespace {

constexpr std::int64_t payloadBytes = 300;

// Cleans before clipping, so the byte limit is measured on the text that is kept.
std::string payloadOf(std::string description) {
    return TextHygiene::clipped(TextHygiene::clean(std::move(description)), payloadBytes);
}

std::string cleanAppName(std::string name) {
    return TextHygiene::clipped(TextHygiene::clean(std::move(name)), TextHygiene::maxNameBytes);
}

// May be null, so every caller checks it before use.
platform::Workspace *workspace() { return platform::Platform::current().workspace.get(); }

// The bundle's identifier read afresh: an application replaced since the export names its new one.
std::optional<std::string> bundleIdentifierAt(const std::string &path) {
    platform::Workspace *shared = workspace();
    if (shared == nullptr) {
        return std::nullopt;
    }
    const auto facts = shared->bundleFacts(Path(path));
    // An unreadable bundle, a missing identifier and an empty one all count as no identifier, so
    // callers never compare with empty text.
    if (!facts || !facts->bundleID || facts->bundleID->empty()) {
        return std::nullopt;
    }
    return facts->bundleID;
}

// Without a workspace the name comes from the path: "/Applications/Foo.app" gives "Foo.app", then
// "Foo". The identifier is passed on as given.
ResolvedApp describe(const std::string &path, std::optional<std::string> bundleID) {
    const std::string standardized = absoluteStandardizedPath(path);
    platform::Workspace *shared = workspace();
    std::string name = cleanAppName(shared ? shared->displayName(Path(standardized))
                                           : lastPathComponent(standardized));
    if (name.ends_with(".app")) {
        name.resize(name.size() - 4);
    }
    return ResolvedApp{standardized, std::move(bundleID), std::move(name)};
}

bool hasAppExtension(const std::string &path) {
    const std::string last = lastPathComponent(path);
    const std::size_t dot = last.rfind('.');
    // A leading dot starts a hidden name, not an extension: ".app" is refused, while "Notes.APP"
    // passes after lowering. A name that passes therefore has at least one character before its
    // last dot, which `installedApp` relies on.
    if (dot == std::string::npos || dot == 0) {
        return false;
    }
    std::string extension = last.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), asciiLowered);
    return extension == "app";
}

ImportExportFailure decodingFailure(const SettingsExport::ImportError &error) {
    using Kind = SettingsExport::ImportError::Kind;
    switch (error.kind()) {
    case Kind::newerFormat:
        return ImportExportFailure::of(ImportExportFailure::Kind::newerFormat);
    case Kind::invalidSettings:
        return ImportExportFailure::damaged(error.detail());
    // Shares a kind with irregular files because that message speaks of both cases.
    case Kind::tooLarge:
        return ImportExportFailure::of(ImportExportFailure::Kind::notARegularFile);
    case Kind::notJSON:
    case Kind::notAnExport:
        return ImportExportFailure::of(ImportExportFailure::Kind::notAnExport);
    case Kind::containsNoDocks:
        return ImportExportFailure::of(ImportExportFailure::Kind::noDocks);
    }
    return ImportExportFailure::damaged(error.what());
}

} // namespace

ImportSummary::ImportSummary(const DockSettings &settings) {
    const TabContentCounts counts = contentCounts(settings);
    docks = static_cast<std::int64_t>(settings.docks.size());
    // Set before `items`, which builds on it. With 5 main items and 2 members in active tabs, and
    // 3 and 1 in dormant ones, this is 7 and `items` is 11. Preset contents are counted apart and
    // enter neither.
    visibleItems = counts.active.mainItems + counts.active.members;
    items = visibleItems + counts.dormant.mainItems + counts.dormant.members;
    activeTabs = counts.active.tabs;
    dormantTabs = counts.dormant.tabs;
    presets = static_cast<std::int64_t>(settings.presets.size());
    presetTabs = counts.presets.tabs;
    presetItems = counts.presets.mainItems + counts.presets.members;
}

// This factory and the next two pass their text through `payloadOf`; building the struct directly
// would skip the cleaning and the limit.
ImportExportFailure ImportExportFailure::unreadable(std::string description) {
    return {Kind::unreadable, payloadOf(std::move(description))};
}

ImportExportFailure ImportExportFailure::damaged(std::string description) {
    return {Kind::damaged, payloadOf(std::move(description))};
}

ImportExportFailure ImportExportFailure::exportFailed(std::string description) {
    return {Kind::exportFailed, payloadOf(std::move(description))};
}

// Only the three kinds with a payload use a format with a placeholder; the others are looked up as
// they stand.
std::string ImportExportFailure::text() const {
    switch (kind) {
    case Kind::unreadable:
        return formatText("The file could not be read, so nothing was changed. (macOS says: %@)",
                          {payload});
    case Kind::damaged:
        return formatText(
            "The file is damaged or was changed by hand, so nothing was changed. (%@)", {payload});
    case Kind::exportFailed:
        return formatText("The export could not be saved. Choose another folder and try again. "
                          "(macOS says: %@)",
                          {payload});
    case Kind::notARegularFile:
        return StringTables::lookup("This is not a regular file, or it is larger than a settings "
                                    "file of Moorlane can be. Nothing was changed.");
    case Kind::notAnExport:
        return StringTables::lookup(
            "This file is not an export of Moorlane, so nothing was changed.");
    case Kind::newerFormat:
        return StringTables::lookup("This file was made by a newer version of Moorlane. Update "
                                    "Moorlane, then import again. Nothing was changed.");
    case Kind::noDocks:
        return StringTables::lookup("This file contains no docks, so nothing was changed.");
    case Kind::backupFailed:
        return StringTables::lookup(
            "The copy of your current settings could not be written next to the settings file, "
            "so nothing was imported. Check that you may write to the folder of the settings "
            "file, then import again.");
    case Kind::notApplied:
        return StringTables::lookup("The imported settings could not be saved, so nothing was "
                                    "changed. The reason is under “Messages”.");
    case Kind::damagedAppIcons:
        return StringTables::lookup(
            "An app’s custom icon is missing or damaged, so nothing was exported. In the dock "
            "list, the app shows “Icon can’t be read”. Choose “Use Standard Icon” or a new icon "
            "for it, then export again.");
    }
    return {};
}

ImportPlanner::Opened ImportPlanner::session(std::span<const std::uint8_t> bytes,
                                             const std::string &fileName,
                                             const DockSettings &current, const Facts &facts) {
    SettingsExport exported;
    try {
        exported = SettingsExport::decode(bytes);
    } catch (const SettingsExport::ImportError &error) {
        // An import error carries a kind that selects the message; any other standard exception is
        // reported as damage with its own text.
        return decodingFailure(error);
    } catch (const std::exception &error) {
        return ImportExportFailure::damaged(error.what());
    }
    auto session = std::make_shared<ImportSession>();
    // Must come before `exported` is moved into the session below. No session is passed, so
    // look-ups made here would not fill its cache.
    session->proposals = SettingsImport::proposeDisplays(exported, context(facts, nullptr));
    // Random for each opening, so the same file opened twice gives two distinct sessions.
    session->id = Uuid::random().text();
    session->fileName = TextHygiene::display(fileName);
    session->exported = std::move(exported);
    session->targets = facts.displays;
    // The counts are taken at opening; later changes to the current settings do not alter them.
    session->before = ImportSummary(current);
    return session;
}

ImportPreviewResult ImportPlanner::preview(ImportSession &session, const ImportChoices &choices,
                                           const DockSettings &current, const Facts &facts) {
    // The resulting settings live only in this call: they are counted below and then dropped.
    auto [settings, report] = SettingsImport::apply(
        session.exported, current, choices.resolutions, missingAppPolicy(choices),
        unlistedTargetPolicy(choices), preservedKeys(), context(facts, &session));
    std::set<std::string> connected;
    for (const ExportedDisplay &display : facts.displays) {
        connected.insert(display.uuid);
    }
    ImportPreviewResult result{std::move(report), ImportSummary(settings), 0};
    // Counts docks, not displays: with A and B connected, docks on A, C and C give 2.
    result.waitingOnScreen =
        std::count_if(settings.docks.begin(), settings.docks.end(), [&](const DockConfig &dock) {
            return !connected.contains(dock.displayUUID);
        });
    return result;
}

ImportContext ImportPlanner::context(const Facts &facts, ImportSession *session) {
    ImportContext::AppResolver resolver;
    if (session == nullptr) {
        resolver = facts.findApp;
    } else {
        // The resolver holds a plain pointer to the session, so the context must not outlive it.
        // The finder is copied and does not depend on `facts` staying alive.
        resolver = [session, findApp = facts.findApp](
                       const std::optional<std::string> &path,
                       const std::optional<std::string> &bundleID) -> std::optional<ResolvedApp> {
            // A missing value and an empty one share a key. `installedApp` also treats empty text
            // as none, so both would get the same answer.
            ImportSession::AppKey key{path.value_or(""), bundleID.value_or("")};
            if (auto known = session->apps.find(key); known != session->apps.end()) {
                return known->second;
            }
            std::optional<ResolvedApp> answer = findApp ? findApp(path, bundleID) : std::nullopt;
            // An answer lasts as long as the session, so repeated previews agree even if an
            // application is installed or removed meanwhile.
            session->apps.emplace(std::move(key), answer);
            return answer;
        };
    }
    return ImportContext(facts.displays, facts.homeDirectory, facts.containerDirectory,
                         facts.sandboxed, std::move(resolver));
}

std::optional<ResolvedApp> ImportPlanner::installedApp(const std::optional<std::string> &path,
                                                       const std::optional<std::string> &bundleID,
                                                       const std::string &home) {
    // An empty identifier counts as none, and a path that is not absolute is ignored below.
    const std::optional<std::string> asked =
        bundleID && !bundleID->empty() ? bundleID : std::nullopt;
    const std::optional<std::string> candidate =
        path && path->starts_with('/') ? path : std::nullopt;
    const bool inFolders = candidate && ApplicationFolders::contains(*candidate, home);
    // The bundle is looked at only when the path lies in the application folders.
    const bool candidateIsApp = inFolders && ItemFactory::isApplication(Path(*candidate));

    if (candidateIsApp) {
        const std::optional<std::string> own = bundleIdentifierAt(*candidate);
        if (!asked) {
            return describe(*candidate, own);
        }
        // A different identifier does not end the search. If the file asks for "x.a" at a path
        // that now holds "x.b", the workspace is asked for "x.a" first, and the path is accepted
        // as "x.b" only when that finds nothing.
        if (own == asked) {
            return describe(*candidate, own);
        }
    }
    if (asked) {
        if (platform::Workspace *shared = workspace()) {
            if (const std::optional<Path> found = shared->applicationPath(*asked)) {
                // A match outside the application folders is passed over, and the search goes on
                // with the path.
                if (ApplicationFolders::contains(found->native(), home)) {
                    return describe(found->native(), asked);
                }
            }
        }
    }
    if (!candidate) {
        return std::nullopt;
    }
    if (!inFolders) {
        if (!hasAppExtension(*candidate)) {
            return std::nullopt;
        }
        // Name and identifier come from the file's entry alone: "/opt/Tools/Foo.app" gives "Foo"
        // with the identifier asked for, cleaned and clipped.
        const std::string standardized = absoluteStandardizedPath(*candidate);
        std::string name = lastPathComponent(standardized);
        // The extension check above guarantees a dot, so `rfind` finds a position.
        name.resize(name.rfind('.'));
        return ResolvedApp{standardized,
                           asked ? std::optional<std::string>(cleanAppName(*asked)) : std::nullopt,
                           cleanAppName(std::move(name))};
    }
    if (candidateIsApp) {
        std::optional<std::string> own = bundleIdentifierAt(*candidate);
        // The identifier read from the bundle wins; the one asked for is used only when none can
        // be read.
        return describe(*candidate, own ? own : asked);
    }
    // The path lies in the application folders but holds no application, so the entry counts as
    // not installed.
    return std::nullopt;
}

const std::set<std::string> &ImportPlanner::preservedKeys() {
    // Built once on first use, so the returned reference stays valid for later calls.
    static const std::set<std::string> keys{"avoidSystemDock"};
    return keys;
}

MissingAppPolicy ImportPlanner::missingAppPolicy(const ImportChoices &choices) {
    // With default choices missing applications are kept.
    return choices.leaveOutMissingApps ? MissingAppPolicy::drop : MissingAppPolicy::keep;
}

UnlistedTargetPolicy ImportPlanner::unlistedTargetPolicy(const ImportChoices &choices) {
    // With default choices this is `keepKnown`; taking in everything needs the user's explicit
    // choice.
    return choices.takeOutsideItems ? UnlistedTargetPolicy::keepAll
                                    : UnlistedTargetPolicy::keepKnown;
}

} // namespace moorlane
