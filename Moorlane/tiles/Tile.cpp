/*
 * Turns a tile's fields into two strings: a short identity that depends on what the tile stands
 * for, and a signature that starts with that identity and appends the drawn state. Fields are
 * written in a fixed order between separators, and free text is escaped first. Both are computed
 * afresh on each call from the tile's current fields.
 */
#include "Moorlane/tiles/Tile.h"

#include "foundation/RawEnum.h"
#include "platform/desktop/Workspace.h"

namespace moorlane {

namespace {

// The separators of the signature and the escape character itself.
void appendEscaped(std::string &out, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        // The percent sign has to be escaped too, or a title holding “%7C” would read the same as
        // one holding “|”. With it, “|” (byte 0x7C) becomes “%7C” and a typed “%7C” becomes
        // “%257C”. All five characters are ASCII, so the bytes of multi-byte UTF-8 characters pass
        // unchanged.
        if (c == '%' || c == '|' || c == ';' || c == ',' || c == ':') {
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
}

// An absent option adds nothing; the caller writes the separators regardless, so later fields keep
// their places.
template <class E> void appendRaw(std::string &out, const std::optional<E> &value) {
    if (value) {
        out += rawValue(*value);
    }
}

std::int32_t pidOf(const Tile::App &app) { return app ? app->pid() : 0; }

} // namespace

Tile::Source Tile::Source::ofItem(DockItem item) {
    return {.kind = Kind::item, .item = std::move(item)};
}

Tile::Source Tile::Source::ofRunning(App app) {
    return {.kind = Kind::running, .running = std::move(app)};
}

Tile::Source Tile::Source::ofWindow(std::optional<WindowViewEntry> entry) {
    return {.kind = Kind::window, .window = std::move(entry)};
}

Tile::Source Tile::Source::tabSelection() { return {.kind = Kind::tabSelection}; }

std::string Tile::identity() const {
    switch (source.kind) {
    case Source::Kind::item:
        return source.item ? source.item->id.text() : std::string();
    case Source::Kind::running:
        // Reads the tile's runningApp, not the application inside the source: a tile made with
        // ofRunning needs that field set as well, or its identity is “pid:0”.
        return "pid:" + std::to_string(pidOf(runningApp));
    case Source::Kind::window:
        return "window:" + (source.window ? source.window->id : std::string());
    case Source::Kind::tabSelection:
        return "tab-selection";
    }
    return {};
}

// For an item tile titled Atlas with icon key k, not running, present, and without badge or
// status, the result is the UUID followed by “|k|0||0|Atlas|”.
std::string Tile::signature() const {
    std::string out;
    out.reserve(96 + title.size() + iconKey.size());
    if (source.kind == Source::Kind::window) {
        // A window's id is the one free text of an identity.
        out += "window:";
        if (source.window) {
            appendEscaped(out, source.window->id);
        }
    } else {
        out += identity();
    }
    out += '|';
    appendEscaped(out, iconKey);
    // A group has no application of its own to count, so one running member is enough to mark it
    // as running.
    out += (runningApp || !runningMembers.empty()) ? "|1|" : "|0|";
    appendEscaped(out, badge.value_or(""));
    out += isMissing ? "|1|" : "|0|";
    appendEscaped(out, title);
    out += '|';
    appendEscaped(out, status.value_or(""));
    // Lists the process identifiers in member order, so that one member quitting while another
    // starts still changes the text.
    if (!runningMembers.empty()) {
        out += '|';
        for (std::size_t i = 0; i < runningMembers.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += std::to_string(pidOf(runningMembers[i]));
        }
    }
    // Only folders and groups carry these options into the signature. With none set, a folder adds
    // “|;;;;;”, and a group adds one more semicolon before its members.
    if (source.kind == Source::Kind::item && source.item &&
        (source.item->kind == DockItemKind::folder || source.item->kind == DockItemKind::group)) {
        const DockItem &item = *source.item;
        out += '|';
        appendRaw(out, item.stackStyle);
        out += ';';
        appendRaw(out, item.sortKey);
        out += ';';
        // Three states stay distinct: ascending, descending, and not set, which leaves the field
        // empty.
        if (item.sortAscending) {
            out += *item.sortAscending ? "up" : "down";
        }
        out += ';';
        appendRaw(out, item.tileIcon);
        out += ';';
        appendEscaped(out, item.symbol.value_or(""));
        out += ';';
        appendRaw(out, item.tint);
        if (item.kind == DockItemKind::group) {
            out += ';';
            bool first = true;
            for (const DockItem &member : item.groupMembers()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                // The member's UUID text goes in unescaped, as it holds only hexadecimal digits
                // and hyphens; the path is free text and is escaped.
                out += member.id.text();
                out += ':';
                appendEscaped(out, member.path.value_or(""));
            }
        }
    }
    // Focus is no part of the identity, so a window gaining it is redrawn yet still found as the
    // same tile.
    if (source.kind == Source::Kind::window && source.window && source.window->isFocused) {
        out += "|focused";
    }
    return out;
}

} // namespace moorlane
