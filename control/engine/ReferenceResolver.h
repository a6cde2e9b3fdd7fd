// Turns the words of a control call into the dock, item list, item or position they name, within
// one settings value and one display directory.
//
//     ReferenceResolver resolver(settings, DisplayDirectory(environment, settings, style),
//                                environment.homeDirectory());
//     resolver.dock("dell/bottom", "dock");            // the DockConfig, or throws ControlError
//     resolver.list("shared", "list");                 // ListTarget::shared()
//     resolver.itemIndex("Safari", layout, "shared list", "item");   // zero-based index
//     resolver.position("after:Mail", layout, "shared list");        // Position::relative(i, true)
//     ReferenceResolver::name(item);                   // "Safari", "Trash", "Clock widget"
//
// A dock is written as its display's alias, "/" and its edge ("dell/bottom"), a free dock as its
// UUID; reference(for:) writes that form and dock() reads it back. Every failure is a
// ControlError whose message quotes what was given (shortened after 80 characters), whose hint
// names the next call in the caller's style and whose details list the candidates.
//
// The resolver is a plain value holding its own copy of the settings (its copies share that
// copy), or reading settings it is lent (over()); rebuild it when the settings change. Numbers
// beyond the 64-bit range are read as numbers that name nothing and are echoed as written. Paths
// beginning "~name" never match: only "~" and "~/..." stand for the home folder, and no other
// text is read against the process's working folder.
#pragma once

#include "control/engine/DisplayDirectory.h"
#include "control/foundation/JSONValue.h"
#include "core/model/DockConfig.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"
#include "core/settings/DockSettings.h"
#include "foundation/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class ControlEnvironment;

// The item list a call addresses: one dock's, or the shared list.
struct ListTarget {
    enum class Kind { dock, shared };

    Kind kind = Kind::shared;
    // The dock for Kind::dock; nil for the shared list.
    Uuid dockID{};

    static ListTarget dock(const Uuid &id) { return ListTarget{Kind::dock, id}; }
    static ListTarget shared() { return ListTarget{}; }

    bool operator==(const ListTarget &) const = default;
};

class ReferenceResolver {
  public:
    // A resolved position; what it means for a list is decided by the caller.
    struct Position {
        enum class Kind { number, relative, start, end };

        Kind kind = Kind::end;
        // Kind::number: the number given, 1 = first, not checked against the list. A text beyond
        // the 64-bit range is held as the nearest 64-bit value, which no list reaches.
        std::int64_t number = 0;
        // Kind::number: the number as messages echo it (the text as written when it overflowed).
        std::string written{};
        // Kind::relative: the zero-based index of the item, and whether the place is after it.
        std::size_t index = 0;
        bool after = false;

        static Position at(std::int64_t n);
        static Position relative(std::size_t index, bool after) {
            return Position{.kind = Kind::relative, .index = index, .after = after};
        }
        static Position start() { return Position{.kind = Kind::start}; }
        static Position end() { return Position{.kind = Kind::end}; }

        bool operator==(const Position &) const = default;
    };

    ReferenceResolver(DockSettings settings, DisplayDirectory displays, std::string home);
    // A resolver reading `settings` in place, without a copy: they must outlive it and every
    // copy of it, unchanged.
    static ReferenceResolver over(const DockSettings &settings, DisplayDirectory displays,
                                  std::string home);
    // The same with the directory of the environment's displays and the settings, which is
    // made when a reference first needs it (the environment is asked for its displays at once).
    ReferenceResolver(DockSettings settings, ControlEnvironment &environment, CallStyle style,
                      std::string home);
    static ReferenceResolver over(const DockSettings &settings, ControlEnvironment &environment,
                                  CallStyle style, std::string home);

    const DockSettings &settings() const { return *settings_; }
    const DisplayDirectory &displays() const;
    const std::string &home() const { return home_; }

    // "<alias>/<edge>", or the upper-case UUID of a free dock.
    std::string reference(const DockConfig &dock) const;
    // The references of all docks in document order.
    std::vector<std::string> allDockReferences() const;

    // "shared", or the list of the dock a dock reference names. Throws as dock() does, with a
    // word about "shared" added to the hint of dock_not_found and ambiguous_dock.
    ListTarget list(std::string_view reference, std::string_view parameter) const;
    // Throws ControlError: invalid_argument, dock_not_found, ambiguous_dock, and the display
    // directory's errors (other than a display that is not found, which falls back to dock IDs).
    DockConfig dock(std::string_view reference, std::string_view parameter) const;
    // The zero-based index among the layout's top-level items. Throws ControlError:
    // invalid_argument, item_not_found, ambiguous_item.
    std::size_t itemIndex(const JSONValue &reference, const DockLayout &layout,
                          std::string_view listName, std::string_view parameter) const;
    // Throws ControlError: invalid_position, and the errors of itemIndex for "before:" and
    // "after:" with their message prefixed.
    Position position(const JSONValue &value, const DockLayout &layout,
                      std::string_view listName) const;

    // The name an item is shown by in reports and messages.
    static std::string name(const DockItem &item);
    // "~" and "~/..." expanded to the home folder, then made absolute and standardised ("." and
    // ".." resolved, a trailing "/" dropped). Nothing for "~name": it would be read against
    // whatever folder the process runs in and never names what the caller meant.
    static std::optional<std::string> normalizedPath(std::string_view path, std::string_view home);

  private:
    std::string dockHint() const;
    JSONObject dockDetails(std::string_view parameter) const;
    // The one dock whose ID starts with the text (at least four hexadecimal digits and "-").
    DockConfig dockByIDPrefix(std::string_view trimmed, std::string_view parameter) const;

    // The directory, made once for the resolver and its copies, and the aliases of the connected
    // displays, which name their docks without it.
    struct Displays;

    ReferenceResolver(std::shared_ptr<const DockSettings> settings,
                      std::shared_ptr<Displays> displays, std::string home);
    static ReferenceResolver made(std::shared_ptr<const DockSettings> settings,
                                  ControlEnvironment &environment, CallStyle style,
                                  std::string home);
    CallStyle style() const;

    // Never null.
    std::shared_ptr<const DockSettings> settings_;
    // Never null.
    std::shared_ptr<Displays> displays_;
    std::string home_;
};

} // namespace moorlane
