// The stored item behind one tile of a dock: an application, folder, file, separator, the
// Trash, a group of tiles, a spacer, an information widget, a web link or an action.
//
//     DockItem mail = DockItem::app("/Applications/Mail.app", "com.example.mail");
//     DockItem tools = DockItem::group("Tools", {mail, DockItem::app("/Applications/Notes.app")});
//     mail.sameTarget(DockItem::app("/elsewhere/Mail.app", "com.example.mail"));   // true
//     DockItem stored = item.canonicalized().withCleanValues(false);
//
// One identity, one kind and eighteen optional fields, of which each kind uses only a few: the
// canonical form clears the rest. An absent field stands for the default of its option. Texts
// compare by canonical equivalence, case-sensitively. A group holds its members by value, and
// groups do not nest.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Coding.h"
#include "foundation/RawEnum.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"
#include "core/model/DockAction.h"
#include "core/model/DockWeatherLocation.h"
#include "core/model/DockWidget.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

// The item's kinds and choices take a byte each: a near-limit document holds ten thousand items,
// several times over while a call checks it.
enum class DockItemKind : std::uint8_t {
    app,
    folder,
    file,
    separator,
    trash,
    group,
    spacer,
    widget,
    link,
    action
};

// How a folder or group opens; `automatic` leaves the choice to the stack when it opens.
enum class StackStyle : std::uint8_t { automatic, fan, grid, list, menu };

// The order of a folder's entries.
enum class StackSortKey : std::uint8_t { name, dateAdded, dateModified, dateCreated, kind };

// Names and kinds go A to Z; dates go newest first.
constexpr bool naturallyAscending(StackSortKey key) {
    return key == StackSortKey::name || key == StackSortKey::kind;
}

// The colour of a folder or group tile.
enum class StackTint : std::uint8_t { red, orange, yellow, green, teal, blue, purple, pink };

// A folder tile shows the folder's own icon or a preview of its contents.
enum class StackTileIcon : std::uint8_t { standard, stack };

enum class SpacerSize : std::uint8_t { small, large, flexible };

// A click on a group opens its members as a panel or opens all member applications.
enum class GroupClickMode : std::uint8_t { panel, openAll };

template <> struct RawEnumTable<DockItemKind> {
    static constexpr RawEnumEntry<DockItemKind> entries[] = {
        MOORLANE_RAW_CASE(DockItemKind, app),    MOORLANE_RAW_CASE(DockItemKind, folder),
        MOORLANE_RAW_CASE(DockItemKind, file),   MOORLANE_RAW_CASE(DockItemKind, separator),
        MOORLANE_RAW_CASE(DockItemKind, trash),  MOORLANE_RAW_CASE(DockItemKind, group),
        MOORLANE_RAW_CASE(DockItemKind, spacer), MOORLANE_RAW_CASE(DockItemKind, widget),
        MOORLANE_RAW_CASE(DockItemKind, link),   MOORLANE_RAW_CASE(DockItemKind, action)};
};
template <> struct RawEnumTable<StackStyle> {
    static constexpr RawEnumEntry<StackStyle> entries[] = {
        MOORLANE_RAW_CASE(StackStyle, automatic), MOORLANE_RAW_CASE(StackStyle, fan),
        MOORLANE_RAW_CASE(StackStyle, grid), MOORLANE_RAW_CASE(StackStyle, list),
        MOORLANE_RAW_CASE(StackStyle, menu)};
};
template <> struct RawEnumTable<StackSortKey> {
    static constexpr RawEnumEntry<StackSortKey> entries[] = {
        MOORLANE_RAW_CASE(StackSortKey, name), MOORLANE_RAW_CASE(StackSortKey, dateAdded),
        MOORLANE_RAW_CASE(StackSortKey, dateModified), MOORLANE_RAW_CASE(StackSortKey, dateCreated),
        MOORLANE_RAW_CASE(StackSortKey, kind)};
};
template <> struct RawEnumTable<StackTint> {
    static constexpr RawEnumEntry<StackTint> entries[] = {
        MOORLANE_RAW_CASE(StackTint, red),    MOORLANE_RAW_CASE(StackTint, orange),
        MOORLANE_RAW_CASE(StackTint, yellow), MOORLANE_RAW_CASE(StackTint, green),
        MOORLANE_RAW_CASE(StackTint, teal),   MOORLANE_RAW_CASE(StackTint, blue),
        MOORLANE_RAW_CASE(StackTint, purple), MOORLANE_RAW_CASE(StackTint, pink)};
};
template <> struct RawEnumTable<StackTileIcon> {
    static constexpr RawEnumEntry<StackTileIcon> entries[] = {
        MOORLANE_RAW_CASE(StackTileIcon, standard), MOORLANE_RAW_CASE(StackTileIcon, stack)};
};
template <> struct RawEnumTable<SpacerSize> {
    static constexpr RawEnumEntry<SpacerSize> entries[] = {MOORLANE_RAW_CASE(SpacerSize, small),
                                                           MOORLANE_RAW_CASE(SpacerSize, large),
                                                           MOORLANE_RAW_CASE(SpacerSize, flexible)};
};
template <> struct RawEnumTable<GroupClickMode> {
    static constexpr RawEnumEntry<GroupClickMode> entries[] = {
        MOORLANE_RAW_CASE(GroupClickMode, panel), MOORLANE_RAW_CASE(GroupClickMode, openAll)};
};

struct DockItem {
    // The settings document's bounds on what an item holds.
    static constexpr std::int64_t maxNameLength = 200;     // UTF-8 bytes of names and IDs
    static constexpr std::int64_t maxPathLength = 4096;    // UTF-8 bytes of a file path
    static constexpr std::int64_t maxBookmarkSize = 16384; // bytes
    static constexpr std::int64_t maxSymbolLength = 64;    // UTF-8 bytes of a symbol name

    // In declaration order, which is also the order of comparison. The memberwise form is
    // aggregate initialisation: DockItem{.id = id, .kind = DockItemKind::trash}. (The empty
    // initialisers let designated initialisation leave fields out without a warning.)
    Uuid id{};
    DockItemKind kind = DockItemKind::app;
    std::optional<std::string> path{}; // absolute path of an application, folder or file
    std::optional<std::string> bundleID{};
    std::optional<std::string> name{};        // absent: the target's own name
    std::optional<Bytes> bookmark{};          // resolves to the target's file location
    std::optional<std::string> iconAssetID{}; // a custom icon of the document, for applications
    std::optional<StackStyle> stackStyle{};
    std::optional<StackSortKey> sortKey{};
    std::optional<bool> sortAscending{}; // absent: the sort key's natural direction
    std::optional<StackTileIcon> tileIcon{};
    std::optional<std::string> symbol{}; // a symbol image drawn on a group tile
    std::optional<std::vector<DockItem>> members{};
    std::optional<SpacerSize> spacerSize{};
    std::optional<StackTint> tint{}; // absent: no colour
    std::optional<DockWidget> widget{};
    std::optional<std::string> url{};
    std::optional<DockAction> action{};
    std::optional<DockWeatherLocation> weatherLocation{};
    std::optional<GroupClickMode> groupClick{};

    // Each of these gives the item a new random ID.
    static DockItem app(std::string path, std::optional<std::string> bundleID = std::nullopt,
                        std::optional<std::string> name = std::nullopt);
    static DockItem separator();
    static DockItem trash();
    static DockItem spacer(SpacerSize size); // `small` is stored as absent
    static DockItem group(std::optional<std::string> name, std::vector<DockItem> members);
    static DockItem widgetItem(DockWidget widget);
    // Stores the URL's absolute text.
    static DockItem link(const Url &url, std::optional<std::string> name = std::nullopt);

    StackStyle effectiveStackStyle() const { return stackStyle.value_or(StackStyle::automatic); }
    StackSortKey effectiveSortKey() const { return sortKey.value_or(StackSortKey::name); }
    bool effectiveSortAscending() const {
        return sortAscending.value_or(naturallyAscending(effectiveSortKey()));
    }
    StackTileIcon effectiveTileIcon() const { return tileIcon.value_or(StackTileIcon::standard); }
    SpacerSize effectiveSpacerSize() const { return spacerSize.value_or(SpacerSize::small); }
    // The members, or an empty list.
    const std::vector<DockItem> &groupMembers() const;
    // A group that opens all its member applications.
    bool isBundle() const {
        return kind == DockItemKind::group && groupClick == GroupClickMode::openAll;
    }
    // The address of a link tile, when `url` holds one in its exact stored form.
    std::optional<Url> linkURL() const;

    // Whether both point at the same thing, so that a list need not hold it twice.
    bool sameTarget(const DockItem &other) const;

    // The canonical stored form: the fields the kind does not use are cleared, defaults become
    // absent. Members are copied as they are.
    DockItem canonicalized() const &;
    DockItem canonicalized() &&;

    // The canonical form with texts and sizes brought within the document's limits, without
    // dropping the item or changing an ID; `asMember` also clears the stack options and colour.
    // An action's device identifiers, its steps' included, take their limited form.
    DockItem withCleanValues(bool asMember) const &;
    DockItem withCleanValues(bool asMember) &&;

    // A group's symbol name: 1 to 64 bytes of "a" to "z", "0" to "9" and ".".
    static bool isValidSymbol(std::string_view symbol);
    // Whether a file path's bytes can be stored in a document: valid UTF-8 (a document holds
    // only text, and a repaired path would name another file) without control characters
    // (U+0000 to U+001F, U+007F). Nothing else about the path is judged.
    static bool hasStorablePathText(std::string_view path);
    // Cleans the bundle identifier (never clipped: a shortened one would name another
    // application; dropped when empty or over the name limit) and drops a bookmark over its
    // limit.
    void cleanReferences();

    friend bool operator==(const DockItem &a, const DockItem &b);

    // "id" and "kind" always, every other field only when present. Writing does not
    // canonicalise: callers keep items canonical.
    void encode(Encoder &encoder) const;

    // Strict about the item's identity, kind, texts, action and place; lenient about the stack
    // options and the colour, which fall back to absent. A widget, action or link tile without
    // a usable payload fails. Members of a member are never read: groups do not nest. A member
    // list that cannot be read is left out and recorded while a DecodeLedger is installed.
    // Throws DecodingError, CanonicalStructureError (an item without ID inside a tab set of
    // the current form) or DecodeLedger::TooManyDropped.
    static DockItem decode(const Decoder &decoder);
};

} // namespace moorlane
