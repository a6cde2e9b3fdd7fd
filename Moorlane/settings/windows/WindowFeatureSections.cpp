#include "Moorlane/settings/windows/WindowFeatureSections.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/model/SettingsPermissionAsking.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"

#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace {

// What one switch section says and which availability it asks.
struct FeatureSwitch {
    const char *title;
    const char *switchTitle;
    const char *subtitle;
    SettingsField<bool> field;
    // usable() counts the helper's operations, availability() only the application's own.
    bool countsHelper;
    std::optional<Capability> rowCapability;
};

ui::Node featureSection(const std::shared_ptr<SettingsModel> &model, const FeatureSwitch &feature,
                        const char *name) {
    return ui::component(
        name, [weak = std::weak_ptr<SettingsModel>(model), feature](ui::Context &ctx) -> ui::Node {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                return ui::empty();
            }
            observeSettingsModel(ctx, *live);
            const RuntimeEnvironment &environment = live->state().environment();
            const Availability availability =
                feature.countsHelper ? environment.usable(Capability::windowPlacement)
                                     : environment.availability(Capability::windowAvoidance);
            const std::string title = StringTables::lookup(feature.title);
            const std::string switchTitle = StringTables::lookup(feature.switchTitle);
            const std::string subtitle = StringTables::lookup(feature.subtitle);
            if (availability.kind() == Availability::Kind::unavailable) {
                return SettingsSection{
                    title,
                    std::nullopt,
                    {AvailabilityRow{switchTitle, subtitle, availability, feature.rowCapability}}};
            }
            const std::optional<Permission> missing = availability.permission();
            std::vector<ui::Node> rows;
            rows.push_back(ToggleRow{
                switchTitle, subtitle,
                missing ? std::optional<std::string>(StringTables::lookup("No effect yet"))
                        : std::nullopt,
                live->binding(feature.field)});
            if (missing && live->state().settings().*feature.field.member) {
                rows.push_back(PermissionHint{*missing, settingsPermissionServices(weak)});
            }
            return SettingsSection{title, std::nullopt, std::move(rows)};
        });
}

} // namespace

PermissionServices settingsPermissionServices(const std::weak_ptr<SettingsModel> &model) {
    return PermissionServices{
        .isGranted =
            [model](Permission permission) {
                const std::shared_ptr<SettingsModel> live = model.lock();
                return live && live->state().isGranted(permission);
            },
        .ask =
            [](Permission permission) { SettingsPermissionAsking::askOrOpenSettings(permission); },
        .refreshEnvironment =
            [model] {
                if (const std::shared_ptr<SettingsModel> live = model.lock()) {
                    live->refreshEnvironment();
                }
            },
    };
}

ui::Node MagicSwitchSection::body() const {
    return featureSection(
        model,
        {"Virad Iverir", "Bring a running app to the dock you click",
         "Clicking an app that is already open moves its window to the display whose dock you "
         "clicked – for example your mail window comes to the screen you are working on.",
         SettingsField<bool>{&DockSettings::magicSwitch, "magicSwitch"}, true,
         Capability::windowPlacement},
        "MagicSwitchSection");
}

ui::Node WindowAvoidanceSection::body() const {
    return featureSection(
        model,
        {"Windows next to the docks", "Keep windows clear of the docks",
         "A window that reaches the edge of a dock – a maximized one, for example – is made "
         "smaller so that it ends at the dock instead of lying under it.",
         SettingsField<bool>{&DockSettings::keepWindowsClear, "keepWindowsClear"}, false,
         std::nullopt},
        "WindowAvoidanceSection");
}

} // namespace moorlane
