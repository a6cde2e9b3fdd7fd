// Addresses of tab content. Every edit of one tab's items names the exact content it started
// from, and the edit is refused when anything the address names has changed in between: another
// document, a replaced arrangement, a vanished set or tab, or content edited by someone else.
// These values are transient (views, drag payloads, pending edits, caches); they are never part
// of the settings document.
#pragma once

#include "foundation/Coding.h"
#include "foundation/HashCombine.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <optional>

namespace moorlane {

// Which arrangement a tab belongs to: the document's own docks and shared set, or those stored
// in the preset of a slot.
class ArrangementScope {
  public:
    static ArrangementScope current() { return ArrangementScope(std::nullopt); }
    static ArrangementScope preset(std::int64_t slot) { return ArrangementScope(slot); }

    bool isCurrent() const { return !slot_; }
    // The preset's slot, for a preset scope.
    std::optional<std::int64_t> slot() const { return slot_; }

    bool operator==(const ArrangementScope &) const = default;

    // {"current": {}} or {"preset": {"slot": n}}.
    void encode(Encoder &encoder) const;
    static ArrangementScope decode(const Decoder &decoder);

  private:
    explicit ArrangementScope(std::optional<std::int64_t> slot) : slot_(slot) {}
    std::optional<std::int64_t> slot_;
};

// Which settings document, at which place. A document bound to no file uses
// "moorlane-unbound:settings".
struct StoreIdentity {
    Uuid documentID;
    Url effectiveURL;

    // "moorlane-unbound:settings": the source of settings bytes that belong to no file.
    static const Url &unboundSource();

    bool operator==(const StoreIdentity &) const = default;
    void encode(Encoder &encoder) const;
    static StoreIdentity decode(const Decoder &decoder);
};

// The address of one tab's content for a guarded edit.
struct ContentContext {
    StoreIdentity store;
    ArrangementScope arrangement;
    Uuid setID;
    Uuid tabID;
    std::uint64_t contentRevision;
    // The running application's arrangement generation; 0 where documents build their own.
    std::uint64_t arrangementGeneration;

    bool operator==(const ContentContext &) const = default;
    void encode(Encoder &encoder) const;
    static ContentContext decode(const Decoder &decoder);
};

// A content context as one dock shows it.
struct RenderContext {
    ContentContext content;
    Uuid dockID;
    std::uint64_t selectionGeneration;

    bool operator==(const RenderContext &) const = default;
    void encode(Encoder &encoder) const;
    static RenderContext decode(const Decoder &decoder);
};

// The address of one item; it stays the same while the tab's content is edited, so caches kept
// per item use it as their key.
struct QualifiedItemIdentity {
    StoreIdentity store;
    ArrangementScope arrangement;
    Uuid setID;
    Uuid tabID;
    Uuid itemID;

    bool operator==(const QualifiedItemIdentity &) const = default;
    void encode(Encoder &encoder) const;
    static QualifiedItemIdentity decode(const Decoder &decoder);
};

} // namespace moorlane

template <> struct std::hash<moorlane::ArrangementScope> {
    std::size_t operator()(const moorlane::ArrangementScope &scope) const noexcept {
        return moorlane::hashFields(scope.isCurrent(), scope.slot().value_or(0));
    }
};
template <> struct std::hash<moorlane::StoreIdentity> {
    std::size_t operator()(const moorlane::StoreIdentity &store) const noexcept {
        return moorlane::hashFields(store.documentID, store.effectiveURL.absoluteString());
    }
};
template <> struct std::hash<moorlane::ContentContext> {
    std::size_t operator()(const moorlane::ContentContext &c) const noexcept {
        return moorlane::hashFields(c.store, c.arrangement, c.setID, c.tabID, c.contentRevision,
                                    c.arrangementGeneration);
    }
};
template <> struct std::hash<moorlane::RenderContext> {
    std::size_t operator()(const moorlane::RenderContext &c) const noexcept {
        return moorlane::hashFields(c.content, c.dockID, c.selectionGeneration);
    }
};
template <> struct std::hash<moorlane::QualifiedItemIdentity> {
    std::size_t operator()(const moorlane::QualifiedItemIdentity &q) const noexcept {
        return moorlane::hashFields(q.store, q.arrangement, q.setID, q.tabID, q.itemID);
    }
};
