// Binds a control to one of a dock's appearance fields: whether the dock follows the defaults for
// it, and the value in effect, written as the dock's own value with the control's title.
//
//     DockAppearanceEditor editor{model, dockID};
//     ui::Binding<double> size = editor.binding(AppearanceFields::iconSize, "Icon size");
//     size.set(60);                          // own from now on; "Icon size: Own value" is said
//
// Reads always give the value the dock really uses (the global one for an unknown dock), never
// the override record itself. Main thread.
#pragma once

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/AppearanceField.h"
#include "foundation/Uuid.h"
#include "platform/ui/State.h"

#include <memory>
#include <string>

namespace moorlane {

struct DockAppearanceEditor {
    std::shared_ptr<SettingsModel> model;
    Uuid dockID;

    template <class T> bool isInherited(const AppearanceField<T> &field) const {
        return isAppearanceInherited(model->state().settings(), dockID, field);
    }

    // Held weakly: once the model is gone, reads give the type's default and writes do nothing.
    template <class T>
    ui::Binding<T> binding(const AppearanceField<T> &field, std::string title) const {
        const std::weak_ptr<SettingsModel> weak = model;
        const Uuid dock = dockID;
        return {[weak, dock, field]() -> T {
                    const std::shared_ptr<SettingsModel> live = weak.lock();
                    return live
                               ? live->state().settings().effectiveAppearance(dock).*field.effective
                               : T{};
                },
                [weak, dock, field, title = std::move(title)](T value) {
                    if (const std::shared_ptr<SettingsModel> live = weak.lock()) {
                        live->setAppearanceOverride(std::optional<T>(std::move(value)), dock, field,
                                                    title);
                    }
                }};
    }
};

} // namespace moorlane
