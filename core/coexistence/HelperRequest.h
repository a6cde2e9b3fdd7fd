// What the application asks of the privileged helper: one value per request, with the operation
// it belongs to, the permission the helper must hold for it, and the first problem that makes it
// unfit to send. Its wire form is HelperProtocol's.
//
//     HelperRequest request = HelperRequest::windowAction(501, 7, HelperWindowAction::raise);
//     request.operation();            // HelperOperation::windowAction
//     request.requiredPermission();   // HelperPermission::accessibility
//     request.problem();              // std::nullopt: fit to send
//     if (auto *action = request.as<HelperRequest::WindowAction>()) { ... }
//
// Window requests name the helper's own window identifier (`HelperWindow::id`); only
// `windowPicture` names the system's window number. A window identifier of 0 names no window.
#pragma once

#include "core/coexistence/SystemDockPin.h"
#include "core/environment/HelperOperation.h"
#include "foundation/Geometry.h"
#include "foundation/RawEnum.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace moorlane {

struct HelperRequest {
    // The cases in declaration order; their raw texts are the names on the wire.
    enum class Kind {
        systemDockState,
        setSystemDockHidden,
        finishSystemDockHide,
        restartIgnoredSystemDockHide,
        edgeClamp,
        windows,
        windowAction,
        placeWindow,
        avoid,
        makeRoom,
        windowPicture,
        media,
        badges,
        quit,
        trashFull,
        openTrash,
        emptyTrash,
        key,
        brightness,
        watchWindows,
        unwatchWindows,
    };

    // The most guard zones one edge-clamp request may carry.
    static constexpr std::size_t maxZones = 16;

    struct SystemDockState {
        bool operator==(const SystemDockState &) const = default;
    };
    // True hides the macOS Dock, false restores it.
    struct SetSystemDockHidden {
        bool hidden = false;
        bool operator==(const SetSystemDockHidden &) const = default;
    };
    struct FinishSystemDockHide {
        bool operator==(const FinishSystemDockHide &) const = default;
    };
    struct RestartIgnoredSystemDockHide {
        bool operator==(const RestartIgnoredSystemDockHide &) const = default;
    };
    // An empty list ends the clamp.
    struct EdgeClamp {
        std::vector<PinGuardZone> zones;
        bool operator==(const EdgeClamp &) const = default;
    };
    struct Windows {
        std::int32_t pid = 0;
        bool operator==(const Windows &) const = default;
    };
    struct WindowAction {
        std::int32_t pid = 0;
        std::uint32_t window = 0;
        HelperWindowAction action = HelperWindowAction::raise;
        bool operator==(const WindowAction &) const = default;
    };
    // placeWindow, avoid and makeRoom: move and size one window to a frame in the global
    // top-left display space.
    struct PlaceWindow {
        std::int32_t pid = 0;
        std::uint32_t window = 0;
        Rect frame{};
        bool operator==(const PlaceWindow &) const = default;
    };
    struct Avoid {
        std::int32_t pid = 0;
        std::uint32_t window = 0;
        Rect frame{};
        bool operator==(const Avoid &) const = default;
    };
    struct MakeRoom {
        std::int32_t pid = 0;
        std::uint32_t window = 0;
        Rect frame{};
        bool operator==(const MakeRoom &) const = default;
    };
    // `window` is the system's window number; the picture's longer side is at most maxPixels.
    struct WindowPicture {
        std::uint32_t window = 0;
        std::int64_t maxPixels = 0;
        bool operator==(const WindowPicture &) const = default;
    };
    struct Media {
        HelperMediaCommand command = HelperMediaCommand::playPause;
        bool operator==(const Media &) const = default;
    };
    struct Badges {
        bool operator==(const Badges &) const = default;
    };
    struct Quit {
        std::int32_t pid = 0;
        bool force = false;
        bool operator==(const Quit &) const = default;
    };
    struct TrashFull {
        bool operator==(const TrashFull &) const = default;
    };
    struct OpenTrash {
        bool operator==(const OpenTrash &) const = default;
    };
    struct EmptyTrash {
        bool operator==(const EmptyTrash &) const = default;
    };
    struct Key {
        HelperKeyCommand command = HelperKeyCommand::copy;
        std::int32_t pid = 0;
        bool operator==(const Key &) const = default;
    };
    // A step on the built-in display's brightness scale of 0 to 1.
    struct Brightness {
        float delta = 0;
        bool operator==(const Brightness &) const = default;
    };
    struct WatchWindows {
        std::int32_t pid = 0;
        bool operator==(const WatchWindows &) const = default;
    };
    struct UnwatchWindows {
        std::int32_t pid = 0;
        bool operator==(const UnwatchWindows &) const = default;
    };

    // In the order of Kind: `value.index()` is the kind.
    using Value =
        std::variant<SystemDockState, SetSystemDockHidden, FinishSystemDockHide,
                     RestartIgnoredSystemDockHide, EdgeClamp, Windows, WindowAction, PlaceWindow,
                     Avoid, MakeRoom, WindowPicture, Media, Badges, Quit, TrashFull, OpenTrash,
                     EmptyTrash, Key, Brightness, WatchWindows, UnwatchWindows>;

    Value value;

    // Copied in many sources: the variant's copies, moves and comparison are compiled once, in
    // the .cpp file, rather than in every source that passes a request on.
    HelperRequest();
    HelperRequest(Value value);
    HelperRequest(const HelperRequest &);
    HelperRequest(HelperRequest &&) noexcept;
    HelperRequest &operator=(const HelperRequest &);
    HelperRequest &operator=(HelperRequest &&) noexcept;
    ~HelperRequest();

    bool operator==(const HelperRequest &other) const;

    Kind kind() const { return static_cast<Kind>(value.index()); }
    template <class T> const T *as() const { return std::get_if<T>(&value); }

    // The operation that serves the request.
    HelperOperation operation() const;
    // The operation's permission, except that ending a clamp (no zones) or a watch needs none.
    std::optional<HelperPermission> requiredPermission() const;
    // The first problem that makes the request unfit to send, or nothing.
    std::optional<std::string> problem() const;

    static HelperRequest systemDockState() { return {SystemDockState{}}; }
    static HelperRequest setSystemDockHidden(bool hidden) { return {SetSystemDockHidden{hidden}}; }
    static HelperRequest finishSystemDockHide() { return {FinishSystemDockHide{}}; }
    static HelperRequest restartIgnoredSystemDockHide() { return {RestartIgnoredSystemDockHide{}}; }
    static HelperRequest edgeClamp(std::vector<PinGuardZone> zones) {
        return {EdgeClamp{std::move(zones)}};
    }
    static HelperRequest windows(std::int32_t pid) { return {Windows{pid}}; }
    static HelperRequest windowAction(std::int32_t pid, std::uint32_t window,
                                      HelperWindowAction action) {
        return {WindowAction{pid, window, action}};
    }
    static HelperRequest placeWindow(std::int32_t pid, std::uint32_t window, Rect frame) {
        return {PlaceWindow{pid, window, frame}};
    }
    static HelperRequest avoid(std::int32_t pid, std::uint32_t window, Rect frame) {
        return {Avoid{pid, window, frame}};
    }
    static HelperRequest makeRoom(std::int32_t pid, std::uint32_t window, Rect frame) {
        return {MakeRoom{pid, window, frame}};
    }
    static HelperRequest windowPicture(std::uint32_t window, std::int64_t maxPixels) {
        return {WindowPicture{window, maxPixels}};
    }
    static HelperRequest media(HelperMediaCommand command) { return {Media{command}}; }
    static HelperRequest badges() { return {Badges{}}; }
    static HelperRequest quit(std::int32_t pid, bool force) { return {Quit{pid, force}}; }
    static HelperRequest trashFull() { return {TrashFull{}}; }
    static HelperRequest openTrash() { return {OpenTrash{}}; }
    static HelperRequest emptyTrash() { return {EmptyTrash{}}; }
    static HelperRequest key(HelperKeyCommand command, std::int32_t pid) {
        return {Key{command, pid}};
    }
    static HelperRequest brightness(float delta) { return {Brightness{delta}}; }
    static HelperRequest watchWindows(std::int32_t pid) { return {WatchWindows{pid}}; }
    static HelperRequest unwatchWindows(std::int32_t pid) { return {UnwatchWindows{pid}}; }
};

template <> struct RawEnumTable<HelperRequest::Kind> {
    using K = HelperRequest::Kind;
    static constexpr RawEnumEntry<K> entries[] = {
        MOORLANE_RAW_CASE(K, systemDockState),
        MOORLANE_RAW_CASE(K, setSystemDockHidden),
        MOORLANE_RAW_CASE(K, finishSystemDockHide),
        MOORLANE_RAW_CASE(K, restartIgnoredSystemDockHide),
        MOORLANE_RAW_CASE(K, edgeClamp),
        MOORLANE_RAW_CASE(K, windows),
        MOORLANE_RAW_CASE(K, windowAction),
        MOORLANE_RAW_CASE(K, placeWindow),
        MOORLANE_RAW_CASE(K, avoid),
        MOORLANE_RAW_CASE(K, makeRoom),
        MOORLANE_RAW_CASE(K, windowPicture),
        MOORLANE_RAW_CASE(K, media),
        MOORLANE_RAW_CASE(K, badges),
        MOORLANE_RAW_CASE(K, quit),
        MOORLANE_RAW_CASE(K, trashFull),
        MOORLANE_RAW_CASE(K, openTrash),
        MOORLANE_RAW_CASE(K, emptyTrash),
        MOORLANE_RAW_CASE(K, key),
        MOORLANE_RAW_CASE(K, brightness),
        MOORLANE_RAW_CASE(K, watchWindows),
        MOORLANE_RAW_CASE(K, unwatchWindows)};
};

} // namespace moorlane
