// The General page of the settings window: opening at login, the menu-bar icon and the text
// size; the version and update rows; the tour, support and the minimal support report, and the
// recent messages; the event history, the weather consent and the legal documents; the sections
// other features register; quitting and the steps to uninstall.
//
//     ui::Node page = GeneralPage{.model = model, .manager = manager,
//                                 .updates = &UpdateChecker::shared()};
//
// The page edits nothing itself: switches and buttons call the model, its backend, the dock
// manager, the weather consent, or the hooks the application installs (quitting, the legal
// documents). Per-machine values are read at every drawing, and the page is drawn again whenever
// the model or the manager announces a change. Main thread.
#pragma once

#include "platform/graphics/Appearance.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockManager;
class SettingsModel;
class UpdateChecker;
struct SettingsNotice;
struct WidgetLocale;

enum class GeneralLegalDocument { privacyPolicy, terms };

// What the page cannot reach itself, installed by the application at start: both do nothing
// until then.
struct GeneralPageHooks {
    // The application's regular quit.
    std::function<void()> terminate;
    // Opens the shipped document in its sheet (the privacy policy with its online address when
    // one is configured).
    std::function<void(GeneralLegalDocument)> openLegalDocument;
    // The sheet of the document opened last while it is presented, nothing otherwise; its
    // controls call `changed` after acting, which draws the page again.
    std::function<std::optional<ui::Node>(std::function<void()> changed)> legalSheet;

    static GeneralPageHooks &shared();
};

struct GeneralPage {
    std::shared_ptr<SettingsModel> model;
    std::shared_ptr<DockManager> manager;
    // Shown only in a build that is not sandboxed; none: the version row alone.
    UpdateChecker *updates = nullptr;
    // Starts the guided tour at its first step (the window's tour).
    std::function<void()> startTour{};

    static constexpr double timeColumnWidth = 92;
    static constexpr double textScaleStep = 0.25;
    // The stepper's large size from this scale on.
    static constexpr double largeStepperScale = 1.5;

    // A moment (wall seconds) as the page writes it: day, abbreviated month, hour (with a day
    // period where the locale uses one) and minute, never year or seconds; "–" for none. In
    // the session's locale and time zone.
    static std::string timeText(std::optional<double> moment);
    static std::string timeText(std::optional<double> moment, const WidgetLocale &locale);
    // One line per message, time and text split by a tab, joined by line feeds (none after the
    // last); the empty text for no messages.
    static std::string noticesAsText(const std::vector<SettingsNotice> &notices,
                                     const std::function<std::string(std::optional<double>)> &time);
    // The text scale as the locale writes a percentage without fraction digits.
    static std::string percentText(double scale);
    // The steps to uninstall for these facts, in order (four to six).
    static std::vector<std::string> uninstallSteps(bool systemDockControl, bool sandboxed,
                                                   bool automation, int systemMajorVersion,
                                                   const std::string &settingsFilePath);
    // The problem row's two texts: the explanation, then "macOS says: …".
    static std::string loginItemExplanation();
    static std::string systemSays(const std::string &message);

    // The page's sections, in order, as drawn now in the appearance; `redraw` draws the page
    // again after a change nothing else announces (the weather consent).
    std::vector<ui::Node> sections(platform::Appearance scheme = platform::Appearance::light,
                                   std::function<void()> redraw = {}) const;
    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
