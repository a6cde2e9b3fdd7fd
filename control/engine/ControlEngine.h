// The spine of every control call: one operation name, the call's raw arguments and the freshly
// loaded settings in, exactly one ControlResult out.
//
//     ControlEngine engine(environment, CallStyle::commandLine);
//     ControlResult result = engine.execute("add_dock", arguments, settings, context);
//     if (result.ok() && result.changed && !result.dryRun) ... commit `settings`
//
// `execute` finds the operation and refuses, in this order, a name that is no operation, a
// process inside a sandbox it inherited, a change the user has switched off, a change the
// context refuses, and arguments that do not fit; then the operation works on a copy of the
// settings, the copy is checked against the settings rules, and the warnings that concern every
// operation are added. It never throws: every failure is a failed result, and then the caller's
// settings are as they were; on success they are replaced by the working copy. The engine never
// touches the settings file: what it knows of the file comes in the context, what it knows of
// the machine from its environment, read at most once per fact while the engine lives. One
// engine serves one call (or one attempt of it) on one thread.
#pragma once

#include "control/engine/ControlResult.h"
#include "control/engine/OperationHandlers.h"
#include "control/engine/ReferenceResolver.h"
#include "control/foundation/Arguments.h"
#include "control/foundation/CallStyle.h"
#include "control/foundation/JSONObject.h"
#include "control/foundation/OperationSpec.h"
#include "control/store/ControlContext.h"
#include "control/store/EnvironmentSnapshot.h"
#include "core/settings/DockSettings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class ControlEngine {
  public:
    using Outcome = OperationOutcome;

    // Keeps the environment behind a snapshot (a snapshot given is kept as it is).
    ControlEngine(std::shared_ptr<ControlEnvironment> environment, CallStyle style,
                  std::shared_ptr<const OperationHandlers> handlers = OperationHandlers::builtIn());

    ControlEnvironment &environment() const { return *environment_; }
    CallStyle style() const { return style_; }

    // The one entry of a call. On success `settings` holds the working copy the operation left
    // (also when nothing changed); on failure it is left as it was given. `texts`: arguments
    // given as the JSON text the caller wrote (Arguments).
    ControlResult execute(std::string_view operation, const JSONObject &arguments,
                          DockSettings &settings, const ControlContext &context,
                          const ArgumentTexts &texts = {});

    // Calls the operation's handler: for an operation that writes, `settings` is its working
    // copy; one that only reads cannot change it. An operation the table lists without a
    // handler fails with internal_error. `start`: see OperationCall.
    Outcome run(const OperationSpec &spec, const Arguments &arguments, DockSettings &settings,
                const ControlContext &context, const DockSettings *start = nullptr);

    // The resolver of references against `settings`; operations make a new one after each change
    // so that names, aliases and indexes follow the settings they read.
    ReferenceResolver makeResolver(const DockSettings &settings) const;

    // Throws internal_error when normalising `settings` would change a part of the document
    // (a top-level key, or one dock) that normalising `before` leaves alone: a fault the call
    // brought in. Faults the document held before the call pass. `settings` are as they were
    // when it returns, or throws.
    void checkAgainstSettingsRules(DockSettings &settings, const DockSettings &before) const;

    // ---- The settings change report ----
    // What differs between two settings values, as short English lines ("iconSize 48 → 64",
    // "dock studio/bottom removed", "shared list: 2 items → 3 items") in a fixed order: options,
    // docks gone, docks back or changed, the shared list, shared tabs, own tabs. Equal settings,
    // and settings that differ only in which tab a dock shows, give no line. Docks are named by
    // reference and displays by name through a directory of the settings they belong to.
    std::vector<std::string> differences(const DockSettings &before,
                                         const DockSettings &after) const;
    // The changes of one dock, each dock read against its own settings: display, edge,
    // alignment, switched on or off, content, icon size, full screen, automatic hiding, tab bar
    // and tab switcher, at most one line each.
    std::vector<std::string> dockChanges(const DockConfig &before,
                                         const DockSettings &beforeSettings,
                                         const DockConfig &after,
                                         const DockSettings &afterSettings) const;
    // The tab lines of one list ("tabs of <list>: 1 → 2", "tab Work of <list>: 1 item → 2
    // items"); nothing when neither side has more than one tab. A set may be absent.
    static std::vector<std::string> tabChanges(const DockTabSet *before, const DockTabSet *after,
                                               std::string_view list);
    // "on (own)", "off (own)", or the settings' value followed by " (default)".
    static std::string autohideNote(std::optional<bool> autohide, const DockSettings &settings);

    // "1 entry", "0 entries", "2 keys": the English count every text of the control layer uses.
    static std::string plural(std::int64_t count, std::string_view noun);

    // The operations that manage presets or restore whole states: after them the screen may
    // well differ from the loaded preset without a warning.
    static const std::set<std::string, std::less<>> &presetOperations();

  private:
    ControlResult perform(const OperationSpec &spec, const JSONObject &arguments,
                          DockSettings &settings, const ControlContext &context,
                          const ArgumentTexts &texts);
    void refuseForeignSandbox();
    void refuseWrites(const OperationSpec &spec, const DockSettings &settings,
                      const ControlContext &context) const;
    std::string tryAgainHint() const;

    std::shared_ptr<EnvironmentSnapshot> environment_;
    CallStyle style_;
    std::shared_ptr<const OperationHandlers> handlers_;
};

} // namespace moorlane
