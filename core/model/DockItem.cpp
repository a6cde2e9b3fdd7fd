/*
 * Builds, compares, cleans, writes and reads the tiles of a dock. An item has optional fields for
 * the needs of every kind, and canonicalizeInPlace decides which of them a kind keeps. Cleaning
 * runs that step first, then limits texts and references, and repeats itself on the members.
 * Decoding does not canonicalize: it fills in what it can read and throws where a tile would be
 * left without its purpose. Equality looks at the stored fields, while sameTarget looks only at
 * what a tile stands for.
 */
#include "core/model/DockItem.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/DockLink.h"
#include "core/model/LegacyIdentityContext.h"

namespace moorlane {

namespace {

// Two absent texts are equal, and an absent one differs from an empty one.
bool sameText(const std::optional<std::string> &a, const std::optional<std::string> &b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || unicode::textEquals(*a, *b);
}

// Unlike sameText, two absent texts do not match here: two items that both lack a path do not
// thereby point to the same thing.
bool bothEqualText(const std::optional<std::string> &a, const std::optional<std::string> &b) {
    return a && b && unicode::textEquals(*a, *b);
}

// Keeps a default as no value, so that an item naming the default and one leaving it out end up in
// the same form. An absent value passes through unchanged.
template <class T> std::optional<T> unlessDefault(std::optional<T> value, T defaultValue) {
    if (value == defaultValue) {
        return std::nullopt;
    }
    return value;
}

// Moves the fields the kind keeps out of `item` into its canonical form.
void canonicalizeInPlace(DockItem &item) {
    // Starts with nothing but the ID and kind, so whatever the kind's case does not carry over is
    // dropped. A field added to the item is lost here until a case names it.
    DockItem c{.id = item.id, .kind = item.kind};
    switch (item.kind) {
    case DockItemKind::app:
        c.iconAssetID = std::move(item.iconAssetID);
        // An app keeps all that a file keeps, and its icon asset besides.
        [[fallthrough]];
    case DockItemKind::file:
        c.path = std::move(item.path);
        c.bundleID = std::move(item.bundleID);
        c.name = std::move(item.name);
        c.bookmark = std::move(item.bookmark);
        break;
    case DockItemKind::folder:
        c.path = std::move(item.path);
        c.bundleID = std::move(item.bundleID);
        c.name = std::move(item.name);
        c.bookmark = std::move(item.bookmark);
        c.stackStyle = unlessDefault(item.stackStyle, StackStyle::automatic);
        c.sortKey = unlessDefault(item.sortKey, StackSortKey::name);
        // The default direction depends on the sort key, which is read from c, so c.sortKey has to
        // be settled first. A direction that matches the key's natural one is dropped.
        c.sortAscending =
            unlessDefault(item.sortAscending, naturallyAscending(c.effectiveSortKey()));
        c.tileIcon = unlessDefault(item.tileIcon, StackTileIcon::standard);
        c.tint = item.tint;
        break;
    case DockItemKind::separator:
    case DockItemKind::trash:
        c.name = std::move(item.name);
        break;
    case DockItemKind::group:
        c.name = std::move(item.name);
        c.stackStyle = unlessDefault(item.stackStyle, StackStyle::automatic);
        c.symbol = std::move(item.symbol);
        c.members = std::move(item.members);
        // A canonical group has a member list even when it is empty, so an empty group has one
        // form instead of two.
        if (!c.members) {
            c.members.emplace();
        }
        c.tint = item.tint;
        c.groupClick = item.groupClick == GroupClickMode::openAll ? item.groupClick : std::nullopt;
        break;
    case DockItemKind::spacer:
        c.spacerSize = unlessDefault(item.spacerSize, SpacerSize::small);
        break;
    case DockItemKind::widget:
        c.widget = item.widget;
        c.weatherLocation = std::move(item.weatherLocation);
        break;
    case DockItemKind::link:
        c.name = std::move(item.name);
        c.url = std::move(item.url);
        break;
    case DockItemKind::action:
        c.name = std::move(item.name);
        c.action = std::move(item.action);
        break;
    }
    // Replaces the item as a whole, which also gets rid of the fields that were moved from above.
    item = std::move(c);
}

// Cleaning cannot drop an action, so an identifier over the limit is cut: the cut text names no
// device, which the tile reports when clicked, while the uncut one would make the whole document
// unwritable. (Sanitising, which may drop, leaves out such actions instead.)
void cleanDeviceUIDs(DockAction &action) {
    if (action.deviceUID) {
        action.deviceUID = TextHygiene::limited(std::move(*action.deviceUID));
    }
    if (action.steps) {
        // Each step of a sequence holds an action with its own device identifier, so the limit has
        // to reach those too.
        for (DockActionStep &step : *action.steps) {
            if (step.action.deviceUID) {
                step.action.deviceUID = TextHygiene::limited(std::move(*step.action.deviceUID));
            }
        }
    }
}

void cleanInPlace(DockItem &item, bool asMember) {
    // A tile that is not a group keeps a member list it carries, so that cleaning never loses
    // tiles; validation decides what to make of it.
    std::optional<std::vector<DockItem>> carried;
    // The list has to be taken out before canonicalizing, which drops it for any kind but a group.
    // An empty list holds no tiles to lose and is not carried.
    if (item.kind != DockItemKind::group && item.members && !item.members->empty()) {
        carried = std::move(item.members);
    }
    canonicalizeInPlace(item);
    if (carried) {
        item.members = std::move(carried);
    }
    if (item.name) {
        item.name = TextHygiene::limited(std::move(*item.name));
        // Checked after the limiting, since that can change the text; an empty name is then kept
        // as no name.
        if (item.name->empty()) {
            item.name.reset();
        }
    }
    if (item.weatherLocation) {
        item.weatherLocation->name = TextHygiene::limited(std::move(item.weatherLocation->name));
    }
    item.cleanReferences();
    if (item.action) {
        cleanDeviceUIDs(*item.action);
    }
    // An invalid symbol is dropped whole, as cutting or replacing characters could turn it into
    // the name of another symbol.
    if (item.kind == DockItemKind::group && item.symbol && !DockItem::isValidSymbol(*item.symbol)) {
        item.symbol.reset();
    }
    // Tiles inside a group do not keep stack options or a colour. A folder sorted in reverse with
    // a tint, for example, loses both as a member but keeps its path and name.
    if (asMember) {
        item.stackStyle.reset();
        item.sortKey.reset();
        item.sortAscending.reset();
        item.tileIcon.reset();
        item.tint.reset();
    }
    // Runs for a carried list too, so the tiles kept on something that is not a group are cleaned
    // like a group's members.
    if (item.members) {
        for (DockItem &member : *item.members) {
            cleanInPlace(member, true);
        }
    }
}

// A stored ID wins. Without one, a place in the canonical structure is an error, a legacy context
// supplies an ID for the coding path, and otherwise the ID is random. The canonical check comes
// before the legacy one, so that a context cannot cover up a missing ID there.
Uuid decodeID(const Decoder &decoder) {
    if (auto id = decoder.decodeIfPresent<Uuid>("id")) {
        return *id;
    }
    if (LegacyIdentityContext::isCanonical(decoder.codingPath())) {
        throw CanonicalStructureError(renderCodingPath(decoder.codingPath("id")),
                                      "a stored entry needs its ID");
    }
    if (LegacyIdentityContext *legacy = LegacyIdentityContext::of(decoder)) {
        // Reading the same older file again gives the same identifiers.
        return legacy->missingID(renderCodingPath(decoder.codingPath()));
    }
    return Uuid::random();
}

std::optional<std::vector<DockItem>> decodeMembers(const Decoder &decoder) {
    // A member's own members are never read: groups do not nest, and a crafted document
    // cannot make reading recurse.
    if (decoder.pathContains("members")) {
        // Absent and not an error: the inner tile itself is still read, just without its list.
        return std::nullopt;
    }
    auto list = decoder.ifPresent("members");
    if (!list) {
        return std::nullopt;
    }
    try {
        return decodeLossyList<DockItem>(*list);
    } catch (const DecodingError &) {
        // Entries were already handled one by one; this is the list as a whole (not an
        // array, for example). TooManyDropped and CanonicalStructureError pass through.
        DecodeLedger *ledger = DecodeLedger::of(decoder);
        // With no ledger the loss could not be reported, so the error goes on to the caller. With
        // one, the list is noted as dropped and the tile survives without members.
        if (ledger == nullptr) {
            throw;
        }
        ledger->drop(decoder.codingPath("members"));
        return std::nullopt;
    }
}

// Each call draws a new ID, so two items made from the same arguments are not equal, though
// sameTarget may still match them.
DockItem withNewID(DockItemKind kind) { return DockItem{.id = Uuid::random(), .kind = kind}; }

} // namespace

DockItem DockItem::app(std::string path, std::optional<std::string> bundleID,
                       std::optional<std::string> name) {
    DockItem item = withNewID(DockItemKind::app);
    item.path = std::move(path);
    item.bundleID = std::move(bundleID);
    item.name = std::move(name);
    return item;
}

DockItem DockItem::separator() { return withNewID(DockItemKind::separator); }

DockItem DockItem::trash() { return withNewID(DockItemKind::trash); }

DockItem DockItem::spacer(SpacerSize size) {
    DockItem item = withNewID(DockItemKind::spacer);
    // Stores small as no value, as canonicalizing does, so a new spacer is already in canonical
    // form.
    item.spacerSize = unlessDefault(std::optional(size), SpacerSize::small);
    return item;
}

DockItem DockItem::group(std::optional<std::string> name, std::vector<DockItem> members) {
    DockItem item = withNewID(DockItemKind::group);
    item.name = std::move(name);
    item.members = std::move(members);
    return item;
}

DockItem DockItem::widgetItem(DockWidget widget) {
    DockItem item = withNewID(DockItemKind::widget);
    item.widget = widget;
    return item;
}

DockItem DockItem::link(const Url &url, std::optional<std::string> name) {
    DockItem item = withNewID(DockItemKind::link);
    // The stored text is the URL's own rendering, which is the form linkURL compares against.
    item.url = url.absoluteString();
    item.name = std::move(name);
    return item;
}

// An absent list is answered with one shared empty list, so callers can loop without a check.
// Otherwise the reference points into this item and must not outlive it or a replacement of its
// members.
const std::vector<DockItem> &DockItem::groupMembers() const {
    static const std::vector<DockItem> none;
    return members ? *members : none;
}

std::optional<Url> DockItem::linkURL() const {
    if (kind != DockItemKind::link || !url) {
        return std::nullopt;
    }
    auto made = DockLink::url(*url);
    // The parsed address has to give back exactly the stored text. Text that parsing would alter
    // counts as no link, so what is opened never differs from what is stored.
    if (!made || made->absoluteString() != *url) {
        return std::nullopt;
    }
    return made;
}

// Ignores the ID, name and appearance and asks only whether two tiles stand for the same thing.
bool DockItem::sameTarget(const DockItem &other) const {
    if (kind != other.kind) {
        return false;
    }
    switch (kind) {
    case DockItemKind::app:
        // When both apps have a bundle ID it decides alone: two copies of one app at different
        // paths match, and two apps with different IDs at the same path do not. If either ID is
        // missing, the paths decide, and both must be present.
        if (bundleID && other.bundleID) {
            return unicode::textEquals(*bundleID, *other.bundleID);
        }
        return bothEqualText(path, other.path);
    case DockItemKind::folder:
    case DockItemKind::file:
        return bothEqualText(path, other.path);
    case DockItemKind::trash:
        return true;
    case DockItemKind::widget:
        // The location counts as well, so the same widget set to two different places is two
        // targets.
        return widget == other.widget && weatherLocation == other.weatherLocation;
    case DockItemKind::link:
        return bothEqualText(url, other.url);
    case DockItemKind::action:
        // Sequences are the user's own compositions: two equal ones are still two tiles.
        return action && other.action && *action == *other.action &&
               action->kind != DockActionKind::sequence;
    // Such a tile does not even match itself, so this function cannot be used to test for
    // identity.
    case DockItemKind::separator:
    case DockItemKind::group:
    case DockItemKind::spacer:
        return false;
    }
    return false;
}

DockItem DockItem::canonicalized() const & {
    DockItem copy = *this;
    canonicalizeInPlace(copy);
    return copy;
}

DockItem DockItem::canonicalized() && {
    canonicalizeInPlace(*this);
    // Inside the method *this is an lvalue, so without the move the returned item would be a copy.
    return std::move(*this);
}

DockItem DockItem::withCleanValues(bool asMember) const & {
    DockItem clean = *this;
    cleanInPlace(clean, asMember);
    return clean;
}

// Works in the caller's expiring item and saves the copy the other overload makes; the item is
// left moved from.
DockItem DockItem::withCleanValues(bool asMember) && {
    cleanInPlace(*this, asMember);
    return std::move(*this);
}

void DockItem::encode(Encoder &encoder) const {
    // In the order of the names' bytes, the order they are stored in: members written in order
    // need no sorting, and a near-limit document's tiles are encoded several times a call.
    encoder.encodeIfPresent("action", action);
    encoder.encodeIfPresent("bookmark", bookmark);
    encoder.encodeIfPresent("bundleID", bundleID);
    encoder.encodeIfPresent("groupClick", groupClick);
    // "iconAssetID" comes before "id" because c sorts before d. A new field has to be written at
    // its own place in this order, not at the end.
    encoder.encodeIfPresent("iconAssetID", iconAssetID);
    encoder.encode("id", id);
    encoder.encode("kind", kind);
    encoder.encodeIfPresent("members", members);
    encoder.encodeIfPresent("name", name);
    encoder.encodeIfPresent("path", path);
    encoder.encodeIfPresent("sortAscending", sortAscending);
    encoder.encodeIfPresent("sortKey", sortKey);
    encoder.encodeIfPresent("spacerSize", spacerSize);
    encoder.encodeIfPresent("stackStyle", stackStyle);
    encoder.encodeIfPresent("symbol", symbol);
    encoder.encodeIfPresent("tileIcon", tileIcon);
    encoder.encodeIfPresent("tint", tint);
    encoder.encodeIfPresent("url", url);
    encoder.encodeIfPresent("weatherLocation", weatherLocation);
    encoder.encodeIfPresent("widget", widget);
}

DockItem DockItem::decode(const Decoder &decoder) {
    DockItem item;
    item.id = decodeID(decoder);
    item.kind = decoder.decode<DockItemKind>("kind");
    item.path = decoder.decodeIfPresent<std::string>("path");
    item.bundleID = decoder.decodeIfPresent<std::string>("bundleID");
    item.name = decoder.decodeIfPresent<std::string>("name");
    item.bookmark = decoder.decodeIfPresent<Bytes>("bookmark");
    item.iconAssetID = decoder.decodeIfPresent<std::string>("iconAssetID");

    // A value of these fields that cannot be read comes back as absent, so an unknown style or
    // sort key costs the option and not the tile.
    item.stackStyle = decoder.decodeLeniently<StackStyle>("stackStyle");
    item.sortKey = decoder.decodeLeniently<StackSortKey>("sortKey");
    item.sortAscending = decoder.decodeLeniently<bool>("sortAscending");
    item.tileIcon = decoder.decodeLeniently<StackTileIcon>("tileIcon");
    item.symbol = decoder.decodeLeniently<std::string>("symbol");
    item.spacerSize = decoder.decodeLeniently<SpacerSize>("spacerSize");
    item.tint = decoder.decodeLeniently<StackTint>("tint");
    // Reads the click mode for groups alone and keeps only openAll, in line with the canonical
    // form; any other value ends up as absent.
    if (item.kind == DockItemKind::group &&
        decoder.decodeLeniently<GroupClickMode>("groupClick") == GroupClickMode::openAll) {
        item.groupClick = GroupClickMode::openAll;
    }

    // Read leniently because an unknown name does no harm on other kinds. A widget tile has
    // nothing to show without it, so there the loss is turned into an error. When the tile is a
    // member, that error concerns its own entry and not the whole group.
    item.widget = decoder.decodeLeniently<DockWidget>("widget");
    if (item.kind == DockItemKind::widget && !item.widget) {
        throw decoder.dataCorrupted("widget", "a widget needs a known widget name");
    }
    item.action = decoder.decodeIfPresent<DockAction>("action");
    item.weatherLocation = decoder.decodeIfPresent<DockWeatherLocation>("weatherLocation");
    if (item.kind == DockItemKind::action && !item.action) {
        throw decoder.dataCorrupted("action", "an action tile needs a known action");
    }
    // The lenient read lets other kinds carry an unreadable value here without failing; only a
    // link is held to a valid address.
    item.url = decoder.decodeLeniently<std::string>("url");
    if (item.kind == DockItemKind::link && !DockLink::isValid(item.url)) {
        throw decoder.dataCorrupted("url", "a link needs a web address");
    }

    // An unknown colour costs only the colour, but the reader is told about it.
    if (!item.tint && decoder.ifPresent("tint")) {
        if (DecodeLedger *ledger = DecodeLedger::of(decoder)) {
            ledger->record({renderCodingPath(decoder.codingPath("tint")),
                            "an unknown colour of a group or folder is shown as no colour", 0});
        }
    }

    // Read for every kind and not just groups, which is how a tile of another kind can come to
    // carry a list that cleaning then preserves.
    item.members = decodeMembers(decoder);
    return item;
}

void DockItem::cleanReferences() {
    if (bundleID) {
        bundleID = TextHygiene::clean(std::move(*bundleID));
        // An overlong bundle ID is dropped and not cut as a name is, because a shortened
        // identifier would name another app or none. The length is counted in bytes, and one
        // exactly at the limit stays.
        if (bundleID->empty() || static_cast<std::int64_t>(bundleID->size()) > maxNameLength) {
            bundleID.reset();
        }
    }
    // Bookmark data is only of use whole, so it is dropped when over the limit and never
    // shortened.
    if (bookmark && static_cast<std::int64_t>(bookmark->size()) > maxBookmarkSize) {
        bookmark.reset();
    }
}

bool DockItem::hasStorablePathText(std::string_view path) {
    // Scalars below U+0080 are single bytes in UTF-8, so a byte scan finds exactly the
    // control characters.
    for (char c : path) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters below 0x20. The cast keeps a path with an "é", bytes C3 A9, from being
        // refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return unicode::isValidUtf8(path);
}

bool DockItem::isValidSymbol(std::string_view symbol) {
    if (symbol.empty() || static_cast<std::int64_t>(symbol.size()) > maxSymbolLength) {
        return false;
    }
    for (char c : symbol) {
        // Only lowercase ASCII letters, digits and dots pass: "star.fill" is accepted, "Star" and
        // "star_fill" are not. The ranges are spelled out so that the answer does not depend on
        // the locale.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.')) {
            return false;
        }
    }
    return true;
}

// Compares the stored form: an absent sort key and an explicit name key differ until both items
// are canonicalized. Members are compared in order by this same operator. A new field has to be
// added here, or items that differ only in it would count as equal.
bool operator==(const DockItem &a, const DockItem &b) {
    return a.id == b.id && a.kind == b.kind && sameText(a.path, b.path) &&
           sameText(a.bundleID, b.bundleID) && sameText(a.name, b.name) &&
           a.bookmark == b.bookmark && sameText(a.iconAssetID, b.iconAssetID) &&
           a.stackStyle == b.stackStyle && a.sortKey == b.sortKey &&
           a.sortAscending == b.sortAscending && a.tileIcon == b.tileIcon &&
           sameText(a.symbol, b.symbol) && a.members == b.members && a.spacerSize == b.spacerSize &&
           a.tint == b.tint && a.widget == b.widget && sameText(a.url, b.url) &&
           a.action == b.action && a.weatherLocation == b.weatherLocation &&
           a.groupClick == b.groupClick;
}

} // namespace moorlane
