// One entry of the stack panel: a folder entry, a group member, or the cell that ends a fan and
// leads to the folder in Finder. Cells carry no pictures of folder entries; the entries view
// asks for those only while an entry is visible.
//
//     StackCell cell{.role = StackCell::Role::entry(), .title = "Report.pdf", .url = path};
//     if (cell.role.kind == StackCell::Role::Kind::finder) ... cell.role.more ...
//
// Values; main thread.
#pragma once

#include "foundation/Path.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

struct DockItem;
namespace platform {
class Image;
}

struct StackCell {
    // What the cell stands for.
    struct Role {
        enum class Kind { member, finder, entry };
        Kind kind = Kind::entry;
        // For `member`: the member's item ID.
        Uuid memberID{};
        // For `finder`: the entries the fan could not hold.
        std::int64_t more = 0;

        static Role member(Uuid id) { return {.kind = Kind::member, .memberID = id}; }
        static Role finder(std::int64_t more) { return {.kind = Kind::finder, .more = more}; }
        static Role entry() { return {}; }
        bool operator==(const Role &) const = default;
    };

    Role role{};
    std::string title{};
    std::optional<Path> url{};
    bool isFolder = false;
    bool isApplication = false;
    bool isAlias = false;
    bool isBroken = false;
    bool isRunning = false;
    // The kind description a list shows under the title.
    std::optional<std::string> secondary{};
    std::optional<std::string> badge{};
    // Seconds since 1970, for pictures that follow the file's changes.
    std::optional<double> modified{};
    // A member's own picture; compared by object, so a new picture is a new cell.
    std::shared_ptr<const platform::Image> icon{};

    bool operator==(const StackCell &) const = default;

    // What a screen reader says after the title: "not found", "running" (with the badge's
    // notifications), "alias" or "folder", the first that applies; nothing for a plain file.
    std::optional<std::string> accessibilityValue() const;

    // A group member's shown name: its stored name as stored, else its file's name cleaned for
    // display (an application's without its extension); empty without a location.
    static std::string memberTitle(const DockItem &member, const std::optional<Path> &url);
};

struct StackMetrics {
    // Columns for `count` cells of `iconSize` in `availableWidth` points: about 1.2 columns per
    // row, at least 3 and at most 8, never more than fit between the two 8-point margins, and 1
    // when not even one fits.
    static std::int64_t gridColumns(std::int64_t count, double iconSize, double availableWidth);
};

} // namespace moorlane
