// The macOS Dock's item list for docks that show it. It reads the preference domain directly
// where the process may, and otherwise the preferences file the user connected once (kept as a
// bookmark per machine). While active it watches the file and reads it again 0.3 s after the
// last change; a read that fails keeps the last good list and only changes the access.
//
//     SystemDockMirror mirror;
//     mirror.setOnChange([weak] { ... });    // after a change of access() or layout()
//     mirror.refreshAccess();
//     mirror.setActive(true);                // some dock shows the mirror
//     if (mirror.connect() == SystemDockMirror::ConnectOutcome::wrongFile) ...
//
// Mirrored items carry no bookmarks. Linux has no security scopes, so holding the file only
// means having resolved it. Main thread only.
#pragma once

#include "core/coexistence/SystemDockContents.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"
#include "foundation/Bytes.h"
#include "foundation/Path.h"
#include "foundation/RawValue.h"
#include "platform/runtime/WorkItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane::platform {
class Bookmarks;
class FileWatch;
class SerialQueue;
struct OpenPanelOptions;
} // namespace moorlane::platform

namespace moorlane {

class SystemDockMirror {
  public:
    // preferences: read from the macOS Dock's preferences; connected: from the file the user
    // chose; notConnected: no source; lost: the chosen file can no longer be read.
    enum class Access { preferences, connected, notConnected, lost };
    enum class ConnectOutcome { connected, cancelled, wrongFile, unreadable };

    // What the mirror reaches; system() wires the installed platform's. Tests replace members.
    struct Services {
        // The environment lets the process read the domain "com.apple.dock".
        std::function<bool()> mayReadPreferences;
        // The Trash may be shown.
        std::function<bool()> includeTrash;
        // The user's real home folder.
        std::function<std::string()> home;
        // The file the macOS Dock keeps its preferences in, where it keeps them elsewhere than
        // in the real home's "Library/Preferences".
        std::function<std::optional<Path>()> domainFile;
        // The domain's "persistent-apps" and "persistent-others", as far as present.
        std::function<std::optional<RawValue::Dictionary>()> listPreferences;
        std::function<std::optional<DockItem>()> finder;
        SystemDockContents::MakeItem makeItem;
        SystemDockContents::Exists exists;
        SystemDockContents::FileChecks fileChecks;
        // The stored bookmark ("systemDockFileBookmark").
        std::function<std::optional<Bytes>()> loadBookmark;
        std::function<void(const Bytes &)> storeBookmark;
        std::function<platform::Bookmarks *()> bookmarks;
        // The file's bytes up to the property-list cap; nothing when unreadable or larger.
        std::function<std::optional<Bytes>(const Path &)> readFile;
        std::function<platform::FileWatch *()> fileWatch;
        std::function<std::shared_ptr<platform::SerialQueue>()> mainQueue;
        // Work on the main loop after that many seconds.
        std::function<platform::WorkItem(double, std::function<void()>)> after;
        // The open panel, run modally after bringing the application forward.
        std::function<std::optional<Path>(const platform::OpenPanelOptions &)> chooseFile;

        static Services system();
    };

    static constexpr double rereadDelay = 0.3;

    SystemDockMirror();
    explicit SystemDockMirror(Services services);
    ~SystemDockMirror();
    SystemDockMirror(const SystemDockMirror &) = delete;
    SystemDockMirror &operator=(const SystemDockMirror &) = delete;

    Access access() const;
    const std::optional<DockLayout> &layout() const;
    bool isActive() const;
    bool isWatching() const;
    // Called after a change of access or layout.
    void setOnChange(std::function<void()> onChange);

    void refreshAccess();
    void setActive(bool active);
    // The list read now (nothing when it cannot be read); a changed list is stored and told.
    std::optional<DockLayout> readNow();
    ConnectOutcome connect();
    ConnectOutcome adopt(const Path &chosen);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

} // namespace moorlane
