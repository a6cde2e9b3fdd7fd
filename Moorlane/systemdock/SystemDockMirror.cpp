/*
 * Reads the macOS Dock's items from its preference list or from a file reached through a stored
 * bookmark, and turns them into a DockLayout. The public methods forward to a shared State, whose
 * access value decides which source a read uses. setActive(true) settles the access, reads the
 * layout and then starts the watcher, whose change events lead back to reload() after a delay.
 * State reaches the platform through the Services functions, so replacing those changes the
 * sources without touching the logic.
 */
#include "Moorlane/systemdock/SystemDockMirror.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/systemdock/SystemDock.h"
#include "control/store/EnvironmentProbe.h"
#include "core/store/FileReplacementWatcher.h"
#include "foundation/PropertyList.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/SystemDockHost.h"
#include "platform/files/Bookmarks.h"
#include "platform/files/Files.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/windows/WindowSystem.h"

#include <exception>
#include <utility>

namespace moorlane {

namespace {

// The main loop as a queue, for the file watcher: everything of the mirror runs there.
class MainLoopQueue final : public platform::SerialQueue {
  public:
    // Without a main loop the work is dropped, not run inline.
    void async(std::function<void()> work) override {
        if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
            loop->post(std::move(work));
        }
    }
    // Without a main loop the work does not run and the returned item is empty.
    platform::WorkItem asyncAfter(double seconds, std::function<void()> work) override {
        platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
        return loop ? loop->postAfter(seconds, std::move(work)) : platform::WorkItem{};
    }
    // The mirror calls in from the main thread only.
    void syncIfNeeded(const std::function<void()> &work) override { work(); }
    bool isCurrent() const override {
        const platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
        return loop && loop->isMainThread();
    }
    const std::string &label() const override { return label_; }

  private:
    std::string label_ = "main";
};

} // namespace

// The lambdas that use Platform::current() look it up when they are called, not here, so a
// platform part that is absent shows up as null, false or an empty result at that moment. The
// small helper is captured by copy because the functions outlive this call.
SystemDockMirror::Services SystemDockMirror::Services::system() {
    Services services;
    const auto available = [](Capability capability) {
        return AppEnvironment::current().availability(capability).isAvailable();
    };
    services.mayReadPreferences = [available] { return available(Capability::systemDockRead); };
    services.includeTrash = [available] { return available(Capability::trash); };
    services.home = [] { return EnvironmentProbe::shared().realHomeDirectory(); };
    // Needs a host that knows its home folder. For an empty result startWatching() falls back to
    // the file below services.home().
    services.domainFile = []() -> std::optional<Path> {
        const platform::SystemDockHost *host = platform::Platform::current().systemDock.get();
        const auto home = host ? host->home() : std::nullopt;
        return home ? std::optional(Path(SystemDockContents::fileURL(home->native())))
                    : std::nullopt;
    };
    services.listPreferences = [] { return SystemDock::dockListPreferences(); };
    services.finder = [] { return SystemDock::finderItem(); };
    services.makeItem = [](const std::string &path) { return ItemFactory::item(path); };
    // A lookup that fails counts as a file that does not exist.
    services.exists = [](const std::string &path) {
        const platform::Files *files = platform::Platform::current().files.get();
        if (!files) {
            return false;
        }
        const auto facts = files->facts(path);
        return facts.ok() && facts->exists;
    };
    services.fileChecks = SystemDockContents::FileChecks::system();
    services.loadBookmark = [] {
        return MachineState::data(MachineState::Key::systemDockFileBookmark);
    };
    services.storeBookmark = [](const Bytes &bookmark) {
        MachineState::set(std::optional(bookmark), MachineState::Key::systemDockFileBookmark);
    };
    services.bookmarks = [] { return platform::Platform::current().bookmarks.get(); };
    services.readFile = [](const Path &file) -> std::optional<Bytes> {
        platform::Files *files = platform::Platform::current().files.get();
        if (!files) {
            return std::nullopt;
        }
        // One byte more than the cap tells a larger file from one at the cap.
        auto bytes = files->read(file, PropertyList::maxBytes + 1);
        // A file of exactly maxBytes passes. One byte more and the whole file is refused, so a
        // cut-off list does not reach the parser.
        if (!bytes.ok() || bytes->size() > PropertyList::maxBytes) {
            return std::nullopt;
        }
        return std::move(bytes).value();
    };
    services.fileWatch = [] { return platform::Platform::current().fileWatch.get(); };
    services.mainQueue = [] { return std::make_shared<MainLoopQueue>(); };
    services.after = [](double seconds, std::function<void()> work) {
        platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
        return loop ? loop->postAfter(seconds, std::move(work)) : platform::WorkItem{};
    };
    services.chooseFile = [](const platform::OpenPanelOptions &options) -> std::optional<Path> {
        const platform::Platform &platform = platform::Platform::current();
        if (platform.windows) {
            platform.windows->activateApp();
        }
        // A missing dialogs service and an empty choice both give nothing, which connect() reports
        // as cancelled.
        const auto chosen =
            platform.dialogs ? platform.dialogs->chooseFiles(options) : std::nullopt;
        return chosen && !chosen->empty() ? std::optional(chosen->front()) : std::nullopt;
    };
    return services;
}

// The state and logic behind the mirror. Delayed work and watcher callbacks take weak references
// through weak_from_this(), so a State has to be owned by a shared_ptr, as the mirror's
// constructor arranges.
struct SystemDockMirror::State : std::enable_shared_from_this<SystemDockMirror::State> {
    explicit State(Services services) : services(std::move(services)) {}

    Services services;
    Access access = Access::notConnected;
    // The last list that was read successfully. A failed read leaves it in place.
    std::optional<DockLayout> layout;
    std::function<void()> onChange;
    std::shared_ptr<FileReplacementWatcher> watcher;
    // The resolved path of the connected file, set by openScope() and cleared by closeScope().
    // refreshAccess() takes a set value as proof of the connection, so it must be cleared when the
    // file is lost or another one is adopted.
    std::optional<Path> scopedURL;
    bool active = false;
    // The reload waiting after a file change. A newer change cancels and replaces it.
    platform::WorkItem pendingRead;

    void changed() {
        if (onChange) {
            // The callback may replace itself; keep it alive while it runs.
            const auto call = onChange;
            call();
        }
    }

    std::string fileName() const { return std::string(SystemDockContents::fileName); }

    // Reads the whole file and drops the bytes, so a file over the size cap counts as unreadable
    // too.
    bool readable(const Path &file) const { return services.readFile(file).has_value(); }

    void closeScope() { scopedURL.reset(); }

    // Returns the connected file, or nothing when it cannot be reached. Unless fresh is set, a
    // path resolved earlier is reused while it still exists. Otherwise the bookmark is resolved
    // again, and the result must have the expected file name and be readable.
    std::optional<Path> openScope(bool fresh) {
        if (!fresh && scopedURL && services.exists(scopedURL->string())) {
            return scopedURL;
        }
        // Cleared before resolving, so that the early returns below leave no old path behind.
        closeScope();
        const auto bookmark = services.loadBookmark();
        platform::Bookmarks *bookmarks = services.bookmarks();
        if (!bookmark || !bookmarks) {
            return std::nullopt;
        }
        const auto resolved = bookmarks->resolve(*bookmark);
        if (!resolved || resolved->path.filename().string() != fileName() ||
            !readable(resolved->path)) {
            return std::nullopt;
        }
        if (resolved->stale) {
            // A renewal that fails keeps the old record.
            if (const auto renewed = bookmarks->create(resolved->path)) {
                services.storeBookmark(*renewed);
            }
        }
        scopedURL = resolved->path;
        return scopedURL;
    }

    // Direct preference access wins over a connected file. After that, an open scope means
    // connected, a missing bookmark means notConnected, and trying to open the bookmark tells
    // connected from lost. The callback runs once the new value is settled, and not when the value
    // stays the same.
    void refreshAccess() {
        const Access old = access;
        if (services.mayReadPreferences()) {
            closeScope();
            access = Access::preferences;
        } else if (scopedURL) {
            access = Access::connected;
        } else if (!services.loadBookmark()) {
            access = Access::notConnected;
        } else {
            access = openScope(false) ? Access::connected : Access::lost;
            // While inactive the file was opened just to test the bookmark, so the path is not
            // kept.
            if (!active) {
                closeScope();
            }
        }
        if (access != old) {
            changed();
        }
    }

    // Reads and converts without changing access or layout. The file is tried under lost as well,
    // which is how reload() can recover once it reads again. An empty result means the source
    // could not be read, which differs from a layout without items.
    std::optional<DockLayout> readLayout() {
        std::optional<RawValue::Dictionary> preferences;
        if (access == Access::preferences) {
            preferences = services.listPreferences();
        } else if (access == Access::connected || access == Access::lost) {
            const auto url = openScope(false);
            const auto bytes = url ? services.readFile(*url) : std::nullopt;
            if (bytes) {
                try {
                    preferences = SystemDockContents::preferences(*bytes);
                } catch (const std::exception &) {
                    // Not a property-list dictionary: unreadable.
                }
            }
        }
        if (!preferences) {
            return std::nullopt;
        }
        const SystemDockContents::MakeItem make = [this](const std::string &path) {
            DockItem item = services.makeItem(path);
            item.bookmark.reset();
            return item;
        };
        return SystemDockContents::mirrorLayout(*preferences, services.finder(),
                                                services.includeTrash(), services.home(),
                                                services.exists, make);
    }

    // Brings access and layout in line with a new read. A failure turns connected into lost and
    // keeps the old list, while under preferences it changes nothing. A success turns lost back
    // into connected.
    void reload() {
        if (access == Access::notConnected) {
            return;
        }
        auto read = readLayout();
        if (!read) {
            if (access == Access::connected) {
                access = Access::lost;
                changed();
            }
            return;
        }
        // Remembered before the access changes, because a recovery has to be told even when the
        // list is the same. With access lost and an unchanged list, access becomes connected and
        // the callback still runs.
        const bool wasLost = access == Access::lost;
        if (wasLost) {
            access = Access::connected;
        }
        if (layout == read && !wasLost) {
            return;
        }
        layout = std::move(read);
        changed();
    }

    // While inactive no watcher keeps the access current, so it is refreshed first and the file
    // released afterwards. Unlike in reload(), a failed read does not turn connected into lost
    // here.
    std::optional<DockLayout> readNow() {
        const bool wasActive = active;
        if (!wasActive) {
            refreshAccess();
        }
        std::optional<DockLayout> read =
            access == Access::notConnected ? std::nullopt : readLayout();
        if (!wasActive) {
            closeScope();
        }
        // The list is stored before the callback runs, so a listener that asks for layout() gets
        // the new one.
        if (read && !(layout == read)) {
            layout = read;
            changed();
        }
        return read;
    }

    void stopWatching() {
        if (watcher) {
            watcher->stop();
            watcher.reset();
        }
    }

    // Does nothing while inactive, under notConnected or lost, or while a watcher is running, so
    // repeated calls keep a single watcher.
    void startWatching() {
        if (!active || (access != Access::preferences && access != Access::connected) ||
            (watcher && watcher->isWatching())) {
            return;
        }
        platform::FileWatch *fileWatch = services.fileWatch();
        if (!fileWatch) {
            return;
        }
        const auto domainFile = services.domainFile ? services.domainFile() : std::nullopt;
        const Path file = domainFile.value_or(Path(SystemDockContents::fileURL(services.home())));
        // Weak, because the State owns the watcher and the watcher holds these callbacks. A strong
        // reference would form a cycle that keeps both alive.
        const std::weak_ptr<State> weak = weak_from_this();
        watcher = FileReplacementWatcher::create(
            *fileWatch, services.mainQueue(), {0.05, 0.25, 1, 4},
            [weak, file]() -> std::optional<Path> {
                const auto self = weak.lock();
                if (!self) {
                    return std::nullopt;
                }
                // Under preferences the path is fixed. For a connected file the bookmark is
                // resolved afresh, so the watcher does not rely on a cached path after the file
                // was replaced.
                return self->access == Access::preferences ? std::optional(file)
                                                           : self->openScope(true);
            },
            [weak](FileReplacementWatcher::Event event) {
                // An event that arrives after deactivation is ignored.
                if (const auto self = weak.lock(); self && self->active) {
                    self->watched(event);
                }
            });
        // A watcher that does not start is dropped, so that a later call can try again.
        if (!watcher->start()) {
            watcher.reset();
        }
    }

    void watched(FileReplacementWatcher::Event event) {
        if (event == FileReplacementWatcher::Event::changed) {
            // A further change restarts the wait, so a burst of writes leads to one read. Changes
            // at 0, 0.1 and 0.2 s give a single reload at about 0.5 s.
            pendingRead.cancel();
            pendingRead = services.after(rereadDelay, [weak = weak_from_this()] {
                if (const auto self = weak.lock(); self && self->active) {
                    self->reload();
                }
            });
            return;
        }
        // The watcher has ended itself; it is only dropped here.
        watcher.reset();
        closeScope();
        // Access through preferences stays as it is, because its reads do not go through the
        // watched file.
        if (access == Access::connected) {
            access = Access::lost;
            changed();
        }
    }

    // The order of activation matters: the access picks the source that reload() reads, and
    // reload() may turn it to lost, in which case startWatching() starts nothing.
    void setActive(bool value) {
        if (value == active) {
            return;
        }
        // Set before the steps below, since refreshAccess() drops the opened file and
        // startWatching() returns at once while this is false.
        active = value;
        if (value) {
            refreshAccess();
            reload();
            startWatching();
            return;
        }
        // Cancels a waiting reload before the watch ends and the path is dropped. The last layout
        // stays available to callers.
        pendingRead.cancel();
        pendingRead = {};
        stopWatching();
        closeScope();
    }

    // Nothing is stored until the path is accepted, the content is a dictionary with the expected
    // key and a bookmark could be made. A failure up to that point leaves the earlier connection
    // untouched.
    ConnectOutcome adopt(const Path &chosen) {
        const std::string home = services.home();
        if (!SystemDockContents::isDockPreferencesFile(chosen.string(), home,
                                                       services.fileChecks)) {
            return ConnectOutcome::wrongFile;
        }
        const auto bytes = services.readFile(chosen);
        bool hasApps = false;
        if (bytes) {
            try {
                // The key's presence is enough, so a Dock whose list of apps is empty can still be
                // connected.
                hasApps = SystemDockContents::preferences(*bytes).count("persistent-apps") != 0;
            } catch (const std::exception &) {
                hasApps = false;
            }
        }
        platform::Bookmarks *bookmarks = services.bookmarks();
        const auto bookmark = hasApps && bookmarks ? bookmarks->create(chosen) : std::nullopt;
        if (!bookmark) {
            return ConnectOutcome::unreadable;
        }
        services.storeBookmark(*bookmark);
        // The cached path may belong to the previous bookmark, and openScope(false) would reuse
        // it. Closing first forces the new bookmark to be resolved.
        closeScope();
        if (!openScope(false)) {
            return ConnectOutcome::unreadable;
        }
        // Must come before reload(), which returns at once under notConnected.
        access = Access::connected;
        reload();
        if (active) {
            startWatching();
        } else {
            closeScope();
        }
        // reload() stays silent when the list equals the stored one, so in that case this call is
        // what reports the new access.
        changed();
        return ConnectOutcome::connected;
    }

    // A cancelled panel changes nothing. The panel's filter admits files by type, and adopt() then
    // makes the exact check.
    ConnectOutcome connect() {
        platform::OpenPanelOptions options;
        // The same translated word serves as the button title and inside the message, so the two
        // match.
        const std::string prompt = StringTables::lookup("Connect");
        options.message = formatText(
            "Select the file “com.apple.dock.plist” and click “%@”. Moorlane only reads it.",
            {prompt});
        options.prompt = prompt;
        options.allowsFiles = true;
        options.allowsFolders = false;
        options.allowsMultiple = false;
        options.allowedTypes = {"plist"};
        options.directory = Path(SystemDockContents::preferencesFolder(services.home()));
        const auto chosen = services.chooseFile(options);
        return chosen ? adopt(*chosen) : ConnectOutcome::cancelled;
    }
};

SystemDockMirror::SystemDockMirror() : SystemDockMirror(Services::system()) {}

SystemDockMirror::SystemDockMirror(Services services)
    : state_(std::make_shared<State>(std::move(services))) {}

// A running callback can keep the State alive a little longer than the mirror, so the pending read
// and the watch are ended here and not left to the State's destruction.
SystemDockMirror::~SystemDockMirror() {
    state_->pendingRead.cancel();
    state_->stopWatching();
}

SystemDockMirror::Access SystemDockMirror::access() const { return state_->access; }
// The reference points into the State, and a later read may change what it refers to. Copy it to
// keep a list.
const std::optional<DockLayout> &SystemDockMirror::layout() const { return state_->layout; }
bool SystemDockMirror::isActive() const { return state_->active; }
bool SystemDockMirror::isWatching() const {
    return state_->watcher && state_->watcher->isWatching();
}
// Replaces the earlier callback. An empty function turns the notifications off.
void SystemDockMirror::setOnChange(std::function<void()> onChange) {
    state_->onChange = std::move(onChange);
}
void SystemDockMirror::refreshAccess() { state_->refreshAccess(); }
void SystemDockMirror::setActive(bool active) { state_->setActive(active); }
std::optional<DockLayout> SystemDockMirror::readNow() { return state_->readNow(); }
SystemDockMirror::ConnectOutcome SystemDockMirror::connect() { return state_->connect(); }
SystemDockMirror::ConnectOutcome SystemDockMirror::adopt(const Path &chosen) {
    return state_->adopt(chosen);
}

} // namespace moorlane
