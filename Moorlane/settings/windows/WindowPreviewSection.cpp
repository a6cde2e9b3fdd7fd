#include "Moorlane/settings/windows/WindowPreviewSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/previews/WindowPictureStatus.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/model/SettingsPermissionAsking.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/settings/windows/SecondsText.h"
#include "Moorlane/settings/windows/WindowFeatureSections.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/PermissionNames.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"
#include "core/environment/Capability.h"
#include "platform/graphics/SystemColors.h"

#include <optional>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

constexpr const char *previewSwitchTitle = "Show window previews";

ui::Node previewWrapped(ui::Node text) {
    return std::move(text)
        .fixedSize(false, true)
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

std::string previewSubtitle(bool windowListUnavailable) {
    return StringTables::lookup(
        windowListUnavailable
            ? "When the pointer rests on the icon of an app, small pictures of its windows "
              "appear next to the dock. A click on a picture brings the app to the front."
            : "When the pointer rests on the icon of an app, small pictures of its windows "
              "appear next to the dock. A click on a picture brings that window to the front.");
}

bool previewUnavailable(const Availability &availability) {
    return availability.kind() == Availability::Kind::unavailable;
}

// Redraws the component whenever the pictures pause or resume.
void observePictureStatus(ui::Context &ctx, WindowPictureStatus &status) {
    ui::State<std::shared_ptr<platform::Subscription>> held =
        ctx.state<std::shared_ptr<platform::Subscription>>("pictureStatus", nullptr);
    if (held.get()) {
        return;
    }
    held.set(std::make_shared<platform::Subscription>(status.isPaused.onWillChange(
        [invalidate = ctx.invalidator()](const bool &) { invalidate(); })));
}

} // namespace

std::string WindowPreviewSection::withoutPicturesNote(const Availability &windowList) {
    if (windowList.isAvailable()) {
        return StringTables::lookup(
            "Without this permission the preview lists the windows by title only.");
    }
    if (const std::optional<Permission> missing = windowList.permission()) {
        return formatText("Without this permission there are no pictures. As long as “%@” is not "
                          "granted either, no preview appears at all.",
                          {PermissionNames::title(*missing)});
    }
    return StringTables::lookup("Without this permission no previews appear.");
}

ui::Node WindowPreviewSection::pausedRow(WindowPictureStatus &status) {
    WindowPictureStatus *held = &status;
    return ui::component("WindowPreviewPausedRow", [held](ui::Context &ctx) -> ui::Node {
        const platform::Appearance scheme = ctx.environment().colorScheme;
        ui::Node retry = ui::button(StringTables::lookup("Try again"), [held] {
                             if (held->retry) {
                                 held->retry();
                             }
                         }).environment(ui::controlSizeKey(), ui::ControlSize::small);
        return ui::hstack(
                   {.align = ui::Alignment::center, .spacing = 8},
                   StatusBadge{StringTables::lookup("Paused"), "pause.circle.fill",
                               platform::systemColor(platform::SystemColor::orange, scheme)},
                   settingsCaptionStyle(previewWrapped(ui::text(StringTables::lookup(
                       "macOS did not deliver the last pictures, so Moorlane has stopped asking "
                       "for them. “Try again” lets it ask once more.")))),
                   probeFrame(std::move(retry), "windows.previews.retry"))
            .accessibilityElement(ui::AccessibilityChildren::contain);
    });
}

ui::Node WindowPreviewSection::windowControlNote(const std::shared_ptr<SettingsModel> &model,
                                                 Permission permission) {
    const std::string name = PermissionNames::title(permission);
    ui::Node open = ui::button(StringTables::lookup("Open System Settings"),
                               [weak = std::weak_ptr<SettingsModel>(model), permission] {
                                   SettingsPermissionAsking::askOrOpenSettings(permission);
                                   if (const std::shared_ptr<SettingsModel> live = weak.lock()) {
                                       live->refreshEnvironment();
                                   }
                               })
                        .accessibilityLabel(formatText("Open System Settings for %@", {name}))
                        .environment(ui::controlSizeKey(), ui::ControlSize::small);
    return ui::hstack(
        {.align = ui::Alignment::top, .spacing = 8},
        settingsFont(ui::image("hand.raised"), 12).accessibilityHidden(),
        settingsFont(previewWrapped(ui::text(formatText(
                         "With the permission “%@” a click on a picture brings exactly that "
                         "window to the front, and each picture gets buttons to close the window "
                         "or put it into the Dock. Without it a click brings the app to the "
                         "front. The steps are under “macOS Dock”.",
                         {name}))),
                     11.5),
        std::move(open));
}

ui::Node WindowPreviewSection::body() const {
    WindowPictureStatus *pictureStatus = status ? status : &WindowPictureStatus::shared();
    return ui::component(
        "WindowPreviewSection",
        [weak = std::weak_ptr<SettingsModel>(model), pictureStatus](ui::Context &ctx) -> ui::Node {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                return ui::empty();
            }
            observeSettingsModel(ctx, *live);
            observePictureStatus(ctx, *pictureStatus);
            const RuntimeEnvironment &environment = live->state().environment();
            const Availability pictures = environment.usable(Capability::windowPictures);
            const Availability windowList = environment.usable(Capability::windowList);
            const std::string title = StringTables::lookup("Window previews");
            if (previewUnavailable(pictures) && previewUnavailable(windowList)) {
                return SettingsSection{
                    title,
                    std::nullopt,
                    {probeFrame(AvailabilityRow{StringTables::lookup(previewSwitchTitle),
                                                previewSubtitle(true), pictures,
                                                Capability::windowPictures},
                                "windows.previews.unavailable")}};
            }
            const DockSettings &settings = live->state().settings();
            const bool on = settings.windowPreviews;
            std::vector<ui::Node> rows;
            ui::Binding<bool> toggle{[on] { return on; },
                                     [weak](bool value) {
                                         if (const auto again = weak.lock()) {
                                             again->setWindowPreviews(value);
                                         }
                                     }};
            std::optional<std::string> pending;
            if (!pictures.isAvailable() && !windowList.isAvailable()) {
                pending = StringTables::lookup("No effect yet");
            }
            rows.push_back(probeFrame(ToggleRow{StringTables::lookup(previewSwitchTitle),
                                                previewSubtitle(previewUnavailable(windowList)),
                                                std::move(pending), std::move(toggle)},
                                      "windows.previews.switch"));
            rows.push_back(probeFrame(
                ui::Node(
                    SliderRow{.title = StringTables::lookup("Delay before the previews appear"),
                              .value = live->binding(SettingsField<double>{
                                  &DockSettings::windowPreviewDelay, "windowPreviewDelay"}),
                              .lower = 0,
                              .upper = 2,
                              .step = 0.1,
                              .sliderWidth = 200,
                              .valueWidth = 48,
                              .format = &secondsText})
                    .disabled(!on),
                "windows.previews.delay"));
            rows.push_back(probeFrame(
                ui::Node(
                    SliderRow{
                        .title = StringTables::lookup("Size of a preview"),
                        .value = live->binding(SettingsField<double>{
                            &DockSettings::windowPreviewSize, "windowPreviewSize"}),
                        .lower = 140,
                        .upper = 360,
                        .step = 10,
                        .sliderWidth = 200,
                        .valueWidth = 48,
                        .format = [](double points) { return SettingsFormat::points(points); }})
                    .disabled(!on),
                "windows.previews.size"));
            if (on) {
                if (!previewUnavailable(pictures)) {
                    // The helper holds the permission where it takes the pictures.
                    std::optional<std::string> holder;
                    if (AppEnvironment::current().source(Capability::windowPictures) ==
                        CapabilitySource::helper) {
                        holder = "Moorlane Helper";
                    }
                    rows.push_back(probeFrame(PermissionRow{Permission::screenRecording, holder,
                                                            settingsPermissionServices(weak)},
                                              "windows.previews.permission"));
                    if (pictures.isAvailable() && pictureStatus->isPaused.value()) {
                        rows.push_back(pausedRow(*pictureStatus));
                    } else if (pictures.permission()) {
                        rows.push_back(InfoNote{
                            withoutPicturesNote(windowList) + " " +
                                formatText("If you have turned it on in System Settings and this "
                                           "still says “%@”, quit Moorlane and open it again.",
                                           {StringTables::lookup("Not granted (optional)")}),
                            InfoNote::Kind::info});
                    }
                }
                if (const std::optional<Permission> missing = windowList.permission()) {
                    rows.push_back(windowControlNote(live, *missing));
                }
            }
            return SettingsSection{
                title,
                StringTables::lookup(
                    "The pictures are made on this Mac while the pointer rests on an icon. They "
                    "stay in memory for a short time, are never saved and never sent anywhere. "
                    "From time to time macOS may ask whether Moorlane may keep this access; that "
                    "question comes from macOS."),
                std::move(rows)};
        });
}

} // namespace moorlane
