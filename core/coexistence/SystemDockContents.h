// The macOS Dock's own item list, read from its preference file "com.apple.dock.plist" (the
// lists "persistent-apps" before the divider and "persistent-others" after it) and turned into
// dock items whose IDs stay the same for as long as the entries do.
//
//     RawValue::Dictionary prefs = SystemDockContents::preferences(bytes);   // throws
//     std::optional<DockLayout> mirror = SystemDockContents::mirrorLayout(
//         prefs, finderItem, /*includeTrash=*/true, home, exists, makeItem);
//     SystemDockContents::isDockPreferencesFile(chosen, home,
//     SystemDockContents::FileChecks::system());
//
// Pure: the callers read the bytes (or the preference domain) and pass in what touches the
// disk, so the same reading serves the mirror, the start configuration and the control layer.
// The file comes from outside: its bytes are bounded as every property list is
// (PropertyList::maxBytes, maxDepth, maxObjects), and at most 300 tiles of each list become
// items.
#pragma once

#include "foundation/RawValue.h"
#include "foundation/Uuid.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"
#include "platform/files/FileFacts.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace moorlane {

class SystemDockContents {
  public:
    SystemDockContents() = delete;

    static constexpr std::string_view fileName = "com.apple.dock.plist";
    // Of a folder's view style only "showas" 1 (fan) is translated; the numbers for grid and
    // list are not known for certain.
    static constexpr bool gridAndListNumbersVerified = false;
    // Tiles of each list that become items; later ones are not converted.
    static constexpr std::int64_t maxTilesPerList = 300;

    class ReadError : public std::exception {
      public:
        // The data is a property list whose top level is not a dictionary.
        enum class Kind { notADictionary };

        explicit ReadError(Kind kind) : kind_(kind) {}
        Kind kind() const { return kind_; }
        const char *what() const noexcept override;
        bool operator==(const ReadError &other) const { return kind_ == other.kind_; }

      private:
        Kind kind_;
    };

    // What recognising the file asks of the disk.
    struct FileChecks {
        // The path with every symbolic link on it resolved; the path itself when that cannot be
        // done.
        std::function<std::string(const std::string &path)> resolvingLinks;
        // The device and inode of what the path names, links followed; nothing when there is
        // nothing to examine.
        std::function<std::optional<platform::FileIdentity>(const std::string &path)> identity;
        // Through Platform::current().files.
        static FileChecks system();
    };

    // Whether something exists at a path.
    using Exists = std::function<bool(const std::string &path)>;
    // The dock item for an existing file (the callers' item factory).
    using MakeItem = std::function<DockItem(const std::string &path)>;

    // home's "Library/Preferences".
    static std::string preferencesFolder(std::string_view home);
    // That folder's "com.apple.dock.plist".
    static std::string fileURL(std::string_view home);
    // Whether the path names the preference file of that home: its standardised path or its
    // link-resolved path is the file's (either form, compared exactly), or it is the very same
    // file (device and inode). Letter case counts: on a case-sensitive file system another case
    // names another file.
    static bool isDockPreferencesFile(std::string_view path, std::string_view home,
                                      const FileChecks &checks);

    // The top-level dictionary of the bytes, in either property list format. Throws
    // PropertyListError when they are none (or too large or deep), ReadError when the top
    // level is no dictionary.
    static RawValue::Dictionary preferences(std::span<const std::uint8_t> bytes);

    // The items before the divider (after `finder`), a separator, the items after it and the
    // Trash when asked; nothing when "persistent-apps" is not a list.
    static std::optional<DockLayout> layout(const RawValue::Dictionary &preferences,
                                            const std::optional<DockItem> &finder,
                                            bool includeTrash, std::string_view home,
                                            const Exists &exists, const MakeItem &make);
    // One tile, or nothing when it cannot be used. A tile whose file is missing still gives an
    // item with its last known path.
    static std::optional<DockItem> item(const RawValue &tile, std::string_view home,
                                        const Exists &exists, const MakeItem &make);
    // layout(), within the document's limits and with stable IDs: fit to show in a dock.
    static std::optional<DockLayout> mirrorLayout(const RawValue::Dictionary &preferences,
                                                  const std::optional<DockItem> &finder,
                                                  bool includeTrash, std::string_view home,
                                                  const Exists &exists, const MakeItem &make);
    // Every item and member with the ID derived from its identity key, its place among equal
    // keys and (for members) its group's key; a clash within the layout gets a random ID.
    static DockLayout withStableIDs(const DockLayout &layout);
    // A folder tile's view options ("showas", "arrangement", "displayas" of "tile-data") on a
    // folder item, which then takes its canonical form.
    static DockItem applyFolderOptions(const RawValue &tile, DockItem item, std::string_view home);
    // Whether a folder lies in one of the user's protected places: home's "Desktop",
    // "Documents", "Downloads", "Library/Mobile Documents", "Library/CloudStorage", or
    // "/Volumes" (the place itself or anything below it).
    static bool isProtectedFolder(std::string_view path, std::string_view home);
    // The UUID of "moorlane.macos-dock|" followed by the key (Uuid::hashed).
    static Uuid stableID(std::string_view key);
    // kind "|" bundle identifier "|" path "|" spacer size (spacers only).
    static std::string identityKey(const DockItem &item);
};

} // namespace moorlane
