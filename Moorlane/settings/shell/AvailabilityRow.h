// The rows a settings page shows where a setting depends on the running environment: one
// permission with its state, purpose, steps and the button that asks for it; a setting that is
// not available here with its reason, or the note that the free helper provides it; and the
// one-line hint under a setting that waits for a permission.
//
//     ui::Node row = PermissionRow{Permission::accessibility, std::nullopt, environment};
//     ui::Node off = AvailabilityRow{"Hide the macOS Dock", std::nullopt,
//                                    Availability::unavailable(Unavailability::sandbox),
//                                    Capability::systemDockControl};
//     AvailabilityRow::reasonText(Availability::unavailable(Unavailability::sandbox));
//
// Texts are looked up in the text bundle each time. The rows act only through the closures the
// page gives them. Main thread.
#pragma once

#include "core/environment/Availability.h"
#include "core/environment/Capability.h"
#include "core/environment/HelperOperation.h"
#include "core/environment/Permission.h"
#include "platform/ui/Node.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace moorlane {

// What the permission rows need of the settings model and the system.
struct PermissionServices {
    std::function<bool(Permission)> isGranted{};
    // Asks for the permission, or opens its pane.
    std::function<void(Permission)> ask{};
    // Reads the environment again.
    std::function<void()> refreshEnvironment{};

    // Asks, then refreshes, in this order.
    void press(Permission permission) const;
};

struct PermissionRow {
    Permission permission = Permission::accessibility;
    // The application whose entry must be turned on; nothing: this one.
    std::optional<std::string> appName{};
    PermissionServices services{};
    // The standing shown; nothing: granted or missing by services.isGranted.
    std::optional<PermissionStanding> standing{};
    // The probe name of the "Open System Settings" button; nothing: none.
    std::optional<std::string> buttonProbe{};

    // "Granted", "Not granted (optional)" or "macOS asks at first use", looked up.
    static std::string statusText(PermissionStanding standing);
    // Every "Moorlane" in the text becomes `name` when the name begins with it and is longer;
    // what is put in is never looked at again.
    static std::string naming(std::string_view text, std::string_view name);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct AvailabilityRow {
    std::string title;
    std::optional<std::string> subtitle{};
    Availability availability = Availability::available();
    std::optional<Capability> capability{};
    // Whether the helper link is active; nothing: the application's link.
    std::optional<bool> helperLinkActive{};

    // Nothing for an available capability and for one that needs a permission.
    static std::optional<std::string> reasonText(const Availability &availability);
    // Whether the helper line stands in place of the reason.
    static bool showsHelperLine(const Availability &availability,
                                const std::optional<Capability> &capability, bool linkActive,
                                const std::set<HelperOperation> &used);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct PermissionHint {
    Permission permission = Permission::accessibility;
    PermissionServices services{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
