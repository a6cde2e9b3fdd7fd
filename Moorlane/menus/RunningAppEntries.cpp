#include "Moorlane/menus/RunningAppEntries.h"

#include "Moorlane/tiles/AppNewWindowCommand.h"
#include "core/foundation/Unicode.h"
#include "platform/desktop/Workspace.h"

#include <vector>

namespace moorlane {

namespace {

// Without spaces and tabs at either end; line breaks stay.
std::string_view trimmedPart(std::string_view part) { return unicode::trimSpacesAndTabs(part); }

std::string shortened(const std::vector<std::string_view> &characters, std::size_t kept) {
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    std::string headText;
    for (std::size_t i = 0; i < head; ++i) {
        headText += characters[i];
    }
    std::string tailText;
    for (std::size_t i = characters.size() - tail; i < characters.size(); ++i) {
        tailText += characters[i];
    }
    std::string result(trimmedPart(headText));
    result += "\u2026";
    result += trimmedPart(tailText);
    return result;
}

} // namespace

std::string windowMenuTitle(std::string_view title, double maxWidth,
                            const std::function<double(std::string_view)> &measure) {
    // Cleaned and clipped first: a title of megabytes would otherwise be measured at every
    // step of the search on the main thread.
    const std::string cleaned = AppNewWindowCommand::cleanedTitle(title);
    if (measure(cleaned) <= maxWidth) {
        return cleaned;
    }
    const std::vector<std::string_view> characters = unicode::graphemes(cleaned);
    if (characters.size() < 2) {
        return shortened(characters, 0);
    }
    std::size_t low = 0;
    std::size_t high = characters.size() - 1;
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (measure(shortened(characters, mid)) <= maxWidth) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return shortened(characters, low);
}

std::optional<std::function<void(bool force)>>
quitter(const std::shared_ptr<platform::RunningApplication> &app, QuitRoute route,
        QuitServices services) {
    if (route == QuitRoute::none || !app) {
        return std::nullopt;
    }
    const std::int32_t pid = app->pid();
    const std::optional<double> launched = app->launchDate();
    // The menu may stay open while the application quits and its pid goes to another
    // process: check, when chosen, that the pid still names the application that was shown.
    return [app, pid, launched, route, services = std::move(services)](bool force) {
        const auto now = services.running ? services.running(pid) : nullptr;
        if (app->isTerminated() || !now || now->pid() != pid || now->launchDate() != launched) {
            services.beep();
            return;
        }
        if (route == QuitRoute::helper) {
            services.helperQuit(pid, force, [beep = services.beep](bool succeeded) {
                if (!succeeded) {
                    beep();
                }
            });
            return;
        }
        if (force) {
            app->forceTerminate();
        } else {
            app->terminate();
        }
    };
}

} // namespace moorlane
