// The item list a control call works on, before and after it is bound to one tab.
//
// A ListBase is the list as the call named it: the shared list, a dock's own list, or the macOS
// Dock's items that a dock shows (read only). A ListHandle is that list bound to one tab at the
// content revision the call started from: every change of the call lands on that tab and
// revision, or fails. A dock's own list that does not exist yet is bound to a planned tab,
// which the first real change creates.
#pragma once

#include "control/foundation/JSONValue.h"
#include "foundation/Uuid.h"
#include "core/model/ContentContext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace moorlane {

struct SettingsRead;

// Which tab set a list lives in.
struct SetReference {
    enum class Kind {
        own,       // the dock's own tab set
        macOSDock, // the dock shows the macOS Dock's items; there is no tab set
        shared,    // the shared tab set
    };

    Kind kind = Kind::shared;
    // The dock of `own` and `macOSDock`.
    std::optional<Uuid> dockID{};

    static SetReference own(const Uuid &dockID) { return {Kind::own, dockID}; }
    static SetReference macOSDock(const Uuid &dockID) { return {Kind::macOSDock, dockID}; }
    static SetReference shared() { return {Kind::shared, std::nullopt}; }

    bool operator==(const SetReference &) const = default;
};

struct ListBase {
    // The dock the call named; none when the list was named "shared".
    std::optional<Uuid> dockID{};
    bool isShared = false;
    // "shared list", "list of dock <ref>" or "macOS Dock shown by dock <ref>".
    std::string name{};
    // The "list" object of payloads.
    JSONValue json{};
    // The dock through which the shared list was named.
    std::optional<std::string> viaDock{};
    SetReference set{};

    bool operator==(const ListBase &) const = default;
};

struct ListHandle : ListBase {
    ListHandle(ListBase base, ContentContext context)
        : ListBase(std::move(base)), context(std::move(context)) {}

    Uuid setID{};
    Uuid tabID{};
    // As stored.
    std::string tabName{};
    bool isPrimary = false;
    // At binding; never changes afterwards.
    std::uint64_t contentRevision = 0;
    // The guarded address of the tab's content, at its current revision.
    ContentContext context;
    // Set while the dock's own list is still to be created by the first change.
    std::optional<Uuid> initializesOwnForDockID{};
    // The bound set's tabs as they were at binding, as list_items reports them (a copy of the
    // whole set would hold every item of every tab); none for a list still to be created.
    std::optional<JSONValue> tabs{};
    // How many tabs the bound set had at binding.
    std::size_t tabCount = 0;
    // The read the call's settings came from, which lives as long as the call; a change of
    // settings still equal to the ones read starts from what the read proved of them.
    const SettingsRead *read = nullptr;

    bool operator==(const ListHandle &) const = default;
};

} // namespace moorlane
