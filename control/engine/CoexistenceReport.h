// The coexistence decision with the macOS Dock as a control call sees it, and the reports and
// warnings made from it: whether a dock would show, why not, and what the macOS Dock does.
//
// The control process cannot see the application's windows, so it computes the same plan the
// application makes (Coexistence::plan) from what it can observe: the displays of the directory
// with the edges where the macOS Dock was seen, the environment's facts about the macOS Dock and
// the settings. Full screen is not evaluated and no display is held; a home reservation that
// would rest on a guess (neither the macOS Dock's display nor any seen edge known) is dropped.
//
//     CoexistenceReport coexistence(engine.environment());
//     ReferenceResolver resolver = engine.makeResolver(settings);
//     coexistence.systemDockJSON(resolver);          // {"visible":true,"display":"main",…}
//     coexistence.blockedBySystemDock(dock, resolver);
//     coexistence.hiddenReasons(dock, resolver);      // ["its display is not connected"]
//     warnings = coexistence.situationWarnings(resolver);
//
// Every member reads the settings through the resolver (its settings and display directory)
// and the machine through the environment given at construction; nothing here changes the
// settings and nothing fails. The environment must outlive this value; give it the engine's
// snapshot so that each fact is read once per call.
#pragma once

#include "control/engine/ReferenceResolver.h"
#include "control/foundation/JSONValue.h"
#include "control/store/ControlEnvironment.h"
#include "core/coexistence/Coexistence.h"
#include "foundation/RawEnum.h"
#include "core/model/DockConfig.h"

#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class CoexistenceReport {
  public:
    // Where the macOS Dock's edge came from, in the order the sources are tried.
    enum class EdgeSource {
        // The macOS Dock's own preference.
        macosSetting,
        // Where it was seen on a connected display.
        seen,
        // The settings' systemDockEdgeChoice.
        systemDockEdgeChoice,
        // None of them: bottom.
        assumed
    };

    struct SystemDockEdge {
        DockEdge edge = DockEdge::bottom;
        bool assumed = true;
        EdgeSource source = EdgeSource::assumed;

        bool operator==(const SystemDockEdge &) const = default;
    };

    explicit CoexistenceReport(ControlEnvironment &environment) : environment_(environment) {}

    // The plan the application would make now (see the file comment).
    Coexistence::Plan coexistencePlan(const DockSettings &settings,
                                      const ReferenceResolver &resolver) const;
    // Removes the home reservations when neither the macOS Dock's display nor an edge where it
    // was seen is known: their display would be the plan's fallback, a guess. The guards and
    // every other reservation stay.
    static void dropGuessedHome(Coexistence::Plan &plan, bool systemDockDisplayKnown,
                                bool edgeSeen);
    // The macOS Dock's edge, whether it is assumed, and its source.
    SystemDockEdge systemDockEdge(const DockSettings &settings,
                                  const ReferenceResolver &resolver) const;

    // Enabled, neither floating nor in a zone.
    static bool placedAtEdge(const DockConfig &dock);
    // Placed at an edge of a connected display that the plan of the resolver's settings
    // reserves.
    bool blockedBySystemDock(const DockConfig &dock, const ReferenceResolver &resolver) const;
    static bool blockedBySystemDock(const DockConfig &dock, const ReferenceResolver &resolver,
                                    const Coexistence::Plan &plan);
    // Why no dock may stand at the reservation's place, for people.
    static std::string reservationText(const Coexistence::Reservation &reservation,
                                       const ReferenceResolver &resolver);

    // The macOS Dock report object, keys in a fixed order.
    JSONValue systemDockJSON(const ReferenceResolver &resolver) const;
    // Why the dock is not shown, in a fixed order; empty when nothing keeps it hidden.
    std::vector<std::string> hiddenReasons(const DockConfig &dock,
                                           const ReferenceResolver &resolver) const;
    // The same with the plan of the resolver's settings computed already (for reports of many
    // docks).
    std::vector<std::string> hiddenReasons(const DockConfig &dock,
                                           const ReferenceResolver &resolver,
                                           const Coexistence::Plan &plan) const;
    // About the displays, the application and the macOS Dock, for reports of the whole state.
    std::vector<std::string> situationWarnings(const ReferenceResolver &resolver) const;
    // At most one: the docks the macOS Dock keeps from showing, all named in one warning.
    std::vector<std::string> systemDockWarnings(const ReferenceResolver &resolver) const;
    // For a dock just added, moved, switched on or loaded.
    std::vector<std::string> visibilityWarnings(const DockConfig &dock,
                                                const ReferenceResolver &resolver) const;

    // The explanation of a reason in reports.
    static std::string_view modeText(Coexistence::Reason reason);

  private:
    std::vector<std::string> systemDockWarnings(const ReferenceResolver &resolver,
                                                const Coexistence::Plan &plan) const;

    ControlEnvironment &environment_;
};

template <> struct RawEnumTable<CoexistenceReport::EdgeSource> {
    static constexpr RawEnumEntry<CoexistenceReport::EdgeSource> entries[] = {
        {CoexistenceReport::EdgeSource::macosSetting, "macos_setting"},
        MOORLANE_RAW_CASE(CoexistenceReport::EdgeSource, seen),
        MOORLANE_RAW_CASE(CoexistenceReport::EdgeSource, systemDockEdgeChoice),
        MOORLANE_RAW_CASE(CoexistenceReport::EdgeSource, assumed)};
};

} // namespace moorlane
