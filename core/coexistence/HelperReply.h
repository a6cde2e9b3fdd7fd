// What the privileged helper answers to one request, and the one message it sends unasked.
//
//     HelperReply reply = HelperReply::failed(HelperFailure::targetRefused);
//     if (const auto *list = reply.as<HelperReply::Windows>()) { ... list->windows ... }
//     HelperEvent::windowsChanged({501, 502}).problem();   // std::nullopt
//
// A `picture` reply holds untrusted image bytes of up to 32 MiB, passed on unchanged. Whoever
// shows one decodes it only through the icons' image codec (ImageCodec::decode) with the
// requested maxPixels as the bound: a small file can declare a huge image.
#pragma once

#include "core/coexistence/HelperWindow.h"
#include "foundation/Bytes.h"
#include "foundation/RawEnum.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace moorlane {

class Encoder;
class Decoder;

// Why a request was not carried out. The link makes unsupported (refused before sending),
// permissionMissing, noReply (no answer in time, or the connection failed) and invalidRequest
// (an undecodable reply) itself; targetRefused and systemRefused come from the helper.
enum class HelperFailure {
    invalidRequest,
    permissionMissing,
    targetRefused,
    systemRefused,
    unsupported,
    noReply
};

template <> struct RawEnumTable<HelperFailure> {
    static constexpr RawEnumEntry<HelperFailure> entries[] = {
        MOORLANE_RAW_CASE(HelperFailure, invalidRequest),
        MOORLANE_RAW_CASE(HelperFailure, permissionMissing),
        MOORLANE_RAW_CASE(HelperFailure, targetRefused),
        MOORLANE_RAW_CASE(HelperFailure, systemRefused),
        MOORLANE_RAW_CASE(HelperFailure, unsupported),
        MOORLANE_RAW_CASE(HelperFailure, noReply)};
};

// The macOS Dock's state as the helper sees it.
struct HelperSystemDock {
    // The preferences carry this system's hide (auto-hide on with the reveal delay of 1000 s).
    bool hiddenByMoorlane = false;
    // The helper hid the macOS Dock and keeps the user's earlier values.
    bool hiddenByHelper = false;
    bool autohide = false;
    // The auto-hide time modifier stands at the value written once a hide took effect.
    bool hiddenTimeModifier = false;
    // The orientation preference's own text; absent when the helper reports none.
    std::optional<std::string> orientation{};

    bool operator==(const HelperSystemDock &) const = default;

    // Without an orientation no member is written; a missing or null one reads as absent.
    void encode(Encoder &encoder) const;
    static HelperSystemDock decode(const Decoder &decoder);
};

struct HelperReply {
    enum class Kind { done, systemDock, windows, picture, badges, trashFull, failed };

    struct Done {
        bool operator==(const Done &) const = default;
    };
    struct SystemDock {
        HelperSystemDock dock;
        bool operator==(const SystemDock &) const = default;
    };
    // Titles stay as the helper sent them; whoever shows one cleans it for display. A window
    // action refused by its target is repeated only when exactly one window of a new list has
    // the same raw title and frame: with two alike, a repeated close could close the wrong one.
    struct Windows {
        std::vector<HelperWindow> windows;
        bool operator==(const Windows &) const = default;
    };
    // The bytes of an image file; see the note at the top of this file.
    struct Picture {
        Bytes bytes;
        bool operator==(const Picture &) const = default;
    };
    // Badge texts keyed by the file path of the item's application.
    struct Badges {
        std::map<std::string, std::string> badges;
        bool operator==(const Badges &) const = default;
    };
    struct TrashFull {
        bool full = false;
        bool operator==(const TrashFull &) const = default;
    };
    struct Failed {
        HelperFailure failure = HelperFailure::noReply;
        bool operator==(const Failed &) const = default;
    };

    // In the order of Kind.
    using Value = std::variant<Done, SystemDock, Windows, Picture, Badges, TrashFull, Failed>;

    Value value;

    bool operator==(const HelperReply &) const = default;

    Kind kind() const { return static_cast<Kind>(value.index()); }
    template <class T> const T *as() const { return std::get_if<T>(&value); }
    bool isDone() const { return kind() == Kind::done; }
    // The failure of a `failed` reply, or nothing.
    std::optional<HelperFailure> failure() const {
        if (const auto *failed = as<Failed>()) {
            return failed->failure;
        }
        return std::nullopt;
    }

    static HelperReply done() { return {Done{}}; }
    static HelperReply systemDock(HelperSystemDock dock) { return {SystemDock{std::move(dock)}}; }
    static HelperReply windows(std::vector<HelperWindow> windows) {
        return {Windows{std::move(windows)}};
    }
    static HelperReply picture(Bytes bytes) { return {Picture{std::move(bytes)}}; }
    static HelperReply badges(std::map<std::string, std::string> badges) {
        return {Badges{std::move(badges)}};
    }
    static HelperReply trashFull(bool full) { return {TrashFull{full}}; }
    static HelperReply failed(HelperFailure failure) { return {Failed{failure}}; }
};

template <> struct RawEnumTable<HelperReply::Kind> {
    using K = HelperReply::Kind;
    static constexpr RawEnumEntry<K> entries[] = {
        MOORLANE_RAW_CASE(K, done),    MOORLANE_RAW_CASE(K, systemDock),
        MOORLANE_RAW_CASE(K, windows), MOORLANE_RAW_CASE(K, picture),
        MOORLANE_RAW_CASE(K, badges),  MOORLANE_RAW_CASE(K, trashFull),
        MOORLANE_RAW_CASE(K, failed)};
};

// The helper's one unasked message, `windowsChanged`: the windows of these applications changed.
struct HelperEvent {
    // The most process identifiers one event may name.
    static constexpr std::size_t maxWatchedApps = 128;

    std::vector<std::int32_t> pids;

    bool operator==(const HelperEvent &) const = default;

    static HelperEvent windowsChanged(std::vector<std::int32_t> pids) { return {std::move(pids)}; }

    // "invalid event" unless it names 1 to 128 processes, each above 0.
    std::optional<std::string> problem() const;
};

} // namespace moorlane
