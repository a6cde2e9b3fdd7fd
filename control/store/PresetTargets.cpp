/*
 * Decides for each target of a preset what may be done with it, then does it. open wraps the
 * services in a Planning, plan turns each target into one step by its kind, and open hands the
 * steps to the services or collects titles as failures. The whole plan is made before the first
 * step is carried out. Planning can already start access to a bookmark's path, which the Accesses
 * object in open holds until open ends.
 */
#include "control/store/PresetTargets.h"

#include "core/model/ApplicationFolders.h"
#include "core/model/DockLink.h"

namespace moorlane {

namespace {

// A file URL marked as a folder, as the system names bundles and folders.
Url folderURL(std::string_view path) {
    // "/a/B.app" becomes "/a/B.app/", a path that already ends in a slash stays as it is, and an
    // empty path becomes "/".
    std::string text(path);
    if (text.empty() || text.back() != '/') {
        text.push_back('/');
    }
    return Url::fileURL(text);
}

// The path of a file URL without the folder mark.
std::string pathOf(const Url &url) {
    // Undoes folderURL before a path goes to the services: "/a/b//" gives "/a/b", while the root
    // "/" keeps its only slash.
    std::string path = url.filePath();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The callbacks hold references to services and accesses, so the planning must not outlive either.
// The finished steps hold their own values.
PresetTargets::Planning livePlanning(const PresetTargets::Services &services,
                                     PresetTargets::Accesses &accesses) {
    PresetTargets::Planning planning;
    planning.isRunning = services.isRunning;
    planning.appURL = [&services](const DockItem &item) -> std::optional<Url> {
        // Existence is enough here; plan asks isApplication afterwards about whatever URL comes
        // back.
        if (item.path && services.exists(*item.path)) {
            return folderURL(*item.path);
        }
        if (item.bundleID && !item.bundleID->empty()) {
            // Used when the stored path is absent or leads nowhere. An application found outside
            // the application folders is ignored, and the target then ends as Missing.
            const auto found = services.applicationFor(*item.bundleID);
            if (found && ApplicationFolders::contains(*found, services.realHome())) {
                return folderURL(*found);
            }
        }
        return std::nullopt;
    };
    planning.fileURL = [&services, &accesses](const DockItem &item) {
        return PresetTargets::existingFileURL(item, services, accesses);
    };
    planning.runsWhenOpened = [&services](const Url &url) {
        return services.runsWhenOpened(pathOf(url));
    };
    planning.isApplication = [&services](const Url &url) {
        return services.applicationAt(pathOf(url)).has_value();
    };
    return planning;
}

} // namespace

PresetTargets::Accesses::~Accesses() {
    // A path that was started twice is in the list twice, so starts and stops stay balanced.
    for (const auto &path : paths_) {
        services_.stopAccessing(path);
    }
}

std::string PresetTargets::title(const DockItem &item) {
    if (item.name && !item.name->empty()) {
        return *item.name;
    }
    if (item.kind == DockItemKind::link) {
        if (const auto url = item.linkURL()) {
            return DockLink::displayName(*url);
        }
        return item.url.value_or("");
    }
    if (!item.path) {
        return "";
    }
    // An application bundle shows without its bundle extension.
    std::string last = lastPathComponent(*item.path);
    // Cuts the last extension of whatever the path names: "Notes.app" gives "Notes" and "a.tar.gz"
    // gives "a.tar". A name whose only dot comes first, such as ".profile", stays whole.
    const auto dot = last.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        last.erase(dot);
    }
    return last;
}

std::vector<PresetTargets::Step> PresetTargets::plan(const std::vector<DockItem> &targets,
                                                     const Planning &planning) {
    std::vector<Step> steps;
    steps.reserve(targets.size());
    for (const DockItem &item : targets) {
        switch (item.kind) {
        case DockItemKind::app: {
            // A running application is brought forward by its identifier alone, so its stored path
            // is not checked.
            if (item.bundleID && !item.bundleID->empty() && planning.isRunning(*item.bundleID)) {
                steps.emplace_back(Activate{*item.bundleID});
                break;
            }
            const auto url = planning.appURL(item);
            if (!url) {
                steps.emplace_back(Missing{title(item)});
            } else if (!planning.isApplication(*url)) {
                // Whatever else stands at an application's path (a script, say) is not run.
                steps.emplace_back(Refused{title(item)});
            } else {
                steps.emplace_back(Launch{*url});
            }
            break;
        }
        case DockItemKind::folder:
        case DockItemKind::file: {
            // A folder can run a program too: an application or workflow bundle is one.
            const auto url = planning.fileURL(item);
            if (!url) {
                steps.emplace_back(Missing{title(item)});
            } else if (planning.runsWhenOpened(*url)) {
                steps.emplace_back(Refused{title(item)});
            } else {
                steps.emplace_back(Open{*url});
            }
            break;
        }
        case DockItemKind::link: {
            // The settings file can be rewritten by any program of the user, so a link opens
            // only as a web address: a file link or another scheme's handler could start
            // anything. A file link to a program says so.
            const auto url = item.linkURL();
            // Parsed from the stored text apart from linkURL(), so a file link is judged even if
            // linkURL() yields nothing. A mailto link matches neither branch and ends as Missing.
            const auto written = item.url ? Url::parse(*item.url) : std::nullopt;
            if (url && (url->hasScheme("http") || url->hasScheme("https"))) {
                steps.emplace_back(Open{*url});
            } else if (written && written->hasScheme("file") && planning.runsWhenOpened(*written)) {
                steps.emplace_back(Refused{title(item)});
            } else {
                steps.emplace_back(Missing{title(item)});
            }
            break;
        }
        // These kinds have nothing to open, so they are reported by title instead of being
        // skipped, which keeps one step per target.
        case DockItemKind::separator:
        case DockItemKind::trash:
        case DockItemKind::group:
        case DockItemKind::spacer:
        case DockItemKind::widget:
        case DockItemKind::action:
            steps.emplace_back(Missing{title(item)});
            break;
        }
    }
    return steps;
}

std::optional<Url> PresetTargets::existingFileURL(const DockItem &item, const Services &services,
                                                  Accesses &accesses) {
    if (item.bookmark) {
        if (const auto resolved = services.resolveBookmark(*item.bookmark)) {
            // Access starts before the existence check, so that check already runs with it. A
            // refused start does not end the attempt, and a successful one is recorded even if
            // nothing exists at the path.
            if (services.startAccessing(*resolved)) {
                accesses.started(*resolved);
            }
            if (services.exists(*resolved)) {
                return item.kind == DockItemKind::folder ? folderURL(*resolved)
                                                         : Url::fileURL(*resolved);
            }
        }
    }
    // Also reached when the bookmark does not resolve or its path does not exist.
    if (item.path && services.exists(*item.path)) {
        return item.kind == DockItemKind::folder ? folderURL(*item.path) : Url::fileURL(*item.path);
    }
    return std::nullopt;
}

PresetTargets::Failures PresetTargets::open(const std::vector<DockItem> &targets,
                                            const Services &services) {
    Failures failures;
    // Declared first, so that every access is stopped only after the last step was handed over.
    Accesses accesses(services);
    for (const Step &step : plan(targets, livePlanning(services, accesses))) {
        if (const auto *activate = std::get_if<Activate>(&step)) {
            services.activate(activate->bundleID);
        } else if (const auto *launch = std::get_if<Launch>(&step)) {
            services.launch(launch->application);
        } else if (const auto *open = std::get_if<Open>(&step)) {
            services.open(open->url);
        } else if (const auto *missing = std::get_if<Missing>(&step)) {
            failures.missing.push_back(missing->title);
        } else if (const auto *refused = std::get_if<Refused>(&step)) {
            failures.refused.push_back(refused->title);
        }
    }
    return failures;
}

} // namespace moorlane
