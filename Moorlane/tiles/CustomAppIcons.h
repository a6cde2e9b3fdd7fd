// Custom application icons on the application side: the picture a user chooses for an
// application tile, read and prepared off the main thread, the stored asset turned back into an
// image for tiles and menus, and the words for everything that can go wrong on the way.
//
//     OpenPanelAppIconPresenter panel(dialogs);
//     AppIconChooser::choose(panel, files, queues.serial("Moorlane.AppIconPrepare"), loop, "Atlas",
//         [&](const PreparedAppIconAsset &asset) { return commit(asset); },
//         [&](std::exception_ptr error) { manager.reportTabRejection(error, dockID); });
//     if (auto icon = CustomAppIcons::resolved(item, settings, drop)) tile.icon = icon->image;
//     AppIconCopy::message(error);   // the text shown for an icon error; nothing for others
//
// A custom icon's cache key is "custom-icon:" and the asset ID; the bitmaps the icon cache
// derives from it carry that key, "@" and more. Main thread only, except the preparation, which
// runs on the queue it is given.
#pragma once

#include "Moorlane/tiles/TileServices.h"
#include "foundation/Path.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

namespace platform {
class Dialogs;
class Files;
class MainLoop;
class SerialQueue;
} // namespace platform

struct PreparedAppIconAsset;

// The chosen file could not be read: gone, not a regular file, or refused.
class AppIconFileError : public std::exception {
  public:
    enum class Kind { unreadable };

    explicit AppIconFileError(Kind kind = Kind::unreadable) : kind_(kind) {}
    Kind kind() const { return kind_; }
    const char *what() const noexcept override { return "unreadable"; }

  private:
    Kind kind_;
};

namespace AppIconCopy {
// The text for an error of custom icons (the file's, the image's, the assets' or the
// assignment's); nothing for any other error, which the caller words itself.
std::optional<std::string> message(const std::exception_ptr &error);
} // namespace AppIconCopy

namespace CustomAppIcons {
inline constexpr std::string_view keyPrefix = "custom-icon:";
// Drops the icon cache's bitmaps whose keys begin with the prefix.
using BitmapDropper = std::function<void(std::string_view keyPrefix)>;

// The custom icon of an application item in these settings, with its cache key; nothing for
// another kind, an item without a custom icon, or an asset that does not decode. Decoding is
// remembered per asset until its stored text changes; assets gone from the settings are
// forgotten, and their bitmaps dropped, at the next decoding.
std::optional<TileServices::KeyedImage> resolved(const DockItem &item, const DockSettings &settings,
                                                 const BitmapDropper &dropBitmaps);
} // namespace CustomAppIcons

// Where the user picks the picture.
class AppIconFilePresenting {
  public:
    virtual ~AppIconFilePresenting() = default;
    // The chosen file; nothing when the user cancelled.
    virtual std::optional<Path> chooseImage(const std::string &appName) = 0;
};

// The open panel: one PNG or JPEG file.
class OpenPanelAppIconPresenter final : public AppIconFilePresenting {
  public:
    explicit OpenPanelAppIconPresenter(platform::Dialogs &dialogs) : dialogs_(dialogs) {}
    std::optional<Path> chooseImage(const std::string &appName) override;

  private:
    platform::Dialogs &dialogs_;
};

namespace AppIconChooser {
using Commit = std::function<bool(const PreparedAppIconAsset &)>;
using Fail = std::function<void(std::exception_ptr)>;
using Finished = std::function<void(bool applied)>;

// Asks for a file; when one is chosen, prepares it on `queue` and, back on `loop`, hands the
// asset to `commit` (its answer is the outcome) or the error to `fail` (false), then tells
// `finished`. A cancelled choice calls none of them.
void choose(AppIconFilePresenting &presenter, platform::Files &files,
            std::shared_ptr<platform::SerialQueue> queue, platform::MainLoop &loop,
            const std::string &appName, Commit commit, Fail fail, Finished finished = {});
// The asset of the image file. Reads at most one byte more than an image may have, without
// blocking on a named pipe or device (which are refused); throws AppIconFileError when the file
// cannot be read, else what preparing the bytes throws.
PreparedAppIconAsset prepare(platform::Files &files, const Path &file);
} // namespace AppIconChooser

} // namespace moorlane
