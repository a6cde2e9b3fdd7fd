/*
 * Turns a picked picture into a stored icon asset, and a stored asset back into an image. Choosing
 * asks for the file on the calling thread, reads and prepares it on a serial queue, then posts the
 * outcome to the main loop, where either the commit or the failure callback runs. Resolving goes
 * the other way, through one cache for the whole process, keyed by asset ID, whose entries hold as
 * long as the stored text stays the same. Errors travel as exception pointers, and their type and
 * kind select the text shown to the user.
 */
#include "Moorlane/tiles/CustomAppIcons.h"

#include "Moorlane/support/StringTables.h"
#include "core/icons/AppIconAssets.h"
#include "core/icons/AppIconImageCodec.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/Dialogs.h"
#include "platform/files/Files.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"

#include <map>
#include <utility>

namespace moorlane {

namespace {

std::string imageMessage(AppIconImageError::Kind kind) {
    using Kind = AppIconImageError::Kind;
    // There is no default case, so a compiler that checks enum switches can point out a new kind.
    // The returned text is what message() passes to StringTables::lookup, so rewording it here
    // also changes what is looked up.
    switch (kind) {
    case Kind::emptySource:
    case Kind::invalidImage:
        return "This file is not a usable image. Choose a PNG or JPEG image.";
    case Kind::sourceTooLarge:
        return "The image file is larger than 20 MB. Choose a smaller image.";
    case Kind::unsupportedFormat:
        return "Only PNG and JPEG images can be used as an icon.";
    case Kind::sourceDimensions:
        // Both limits apply together: 4000 × 4000 is exactly 16,000,000 pixels, while 8192 × 8192
        // keeps to the side limit but has 67,108,864 pixels. The figures are plain text, so a
        // change of the codec's limits has to be repeated here.
        return "The image has too many pixels. Choose an image with at most 16 million pixels "
               "and no side longer than 8192 pixels, for example 4000 × 4000.";
    case Kind::outputTooLarge:
    case Kind::encodingFailed:
        break;
    }
    return "The image could not be converted into an icon. Choose another image.";
}

std::string assetMessage(AppIconAssetError::Kind kind) {
    using Kind = AppIconAssetError::Kind;
    switch (kind) {
    // Limits that are used up, which the user can free by giving up other icons; the kinds further
    // down concern the asset data itself and share the text after the switch.
    case Kind::assetCount:
    case Kind::textLimit:
    case Kind::assetByteLimit:
    case Kind::totalByteLimit:
        return "There is no room for another custom icon. Give other apps their standard icon "
               "again, then try once more.";
    case Kind::malformedID:
    case Kind::invalidBase64:
    case Kind::hashMismatch:
    case Kind::invalidImage:
    case Kind::missingReference:
    case Kind::collision:
        break;
    }
    return "The custom icons in the settings are damaged, so nothing was changed. Give the "
           "affected apps their standard icon again.";
}

// What was made of each asset's stored text: the image, or nothing when it did not decode.
struct Decoded {
    // Compared in full at each lookup, so new text under an unchanged asset ID is decoded again.
    std::string storedText;
    std::shared_ptr<const platform::Image> image;
};

// Main thread only, like every caller of resolved().
std::map<std::string, Decoded> &decodedCache() {
    // Shared by all callers whichever settings they pass: the sweep in resolved() judges every
    // entry by the settings of that one call.
    static std::map<std::string, Decoded> cache;
    return cache;
}

std::shared_ptr<const platform::Image> decode(const DockItem &item, const DockSettings &settings) {
    const std::optional<Bytes> png = settings.appIconPNG(item);
    if (!png) {
        return nullptr;
    }
    std::optional<AppIconImageCodec::Bitmap> decoded = AppIconImageCodec::decodeStoredPNG(*png);
    if (!decoded) {
        return nullptr;
    }
    platform::Bitmap bitmap{.width = decoded->width,
                            .height = decoded->height,
                            .scale = 1,
                            .rgbaPremultiplied = std::move(decoded->rgbaPremultiplied)};
    // Checked before the pixels are handed on, so a buffer that does not fit its stated size ends
    // as "no icon", like the two failures above.
    if (!bitmap.isWellFormed()) {
        return nullptr;
    }
    return platform::Image::fromBitmap(std::move(bitmap));
}

} // namespace

std::optional<std::string> AppIconCopy::message(const std::exception_ptr &error) {
    if (!error) {
        return std::nullopt;
    }
    // Rethrowing is the way to get at the type behind the pointer; the last handler catches all
    // other types, so nothing thrown here leaves the function.
    try {
        std::rethrow_exception(error);
    } catch (const AppIconFileError &) {
        return StringTables::lookup("The image file could not be read. It may have been moved, "
                                    "or Moorlane may not open it. Choose it again.");
    } catch (const AppIconImageError &failure) {
        return StringTables::lookup(imageMessage(failure.kind()));
    } catch (const AppIconAssetError &failure) {
        return StringTables::lookup(assetMessage(failure.kind()));
    } catch (const AppIconAssignmentError &failure) {
        return StringTables::lookup(failure.kind() == AppIconAssignmentError::Kind::missingItem
                                        ? "This item is no longer in the dock, so nothing was "
                                          "changed."
                                        : "Only apps can have a custom icon.");
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<TileServices::KeyedImage> CustomAppIcons::resolved(const DockItem &item,
                                                                 const DockSettings &settings,
                                                                 const BitmapDropper &dropBitmaps) {
    if (item.kind != DockItemKind::app || !item.iconAssetID) {
        return std::nullopt;
    }
    const std::string &assetID = *item.iconAssetID;
    std::string key = std::string(keyPrefix) + assetID;
    const auto stored = settings.appIconAssets.find(assetID);
    const std::string storedText = stored == settings.appIconAssets.end() ? "" : stored->second;

    auto &cache = decodedCache();
    // A hit returns before the sweep below, so a repeated lookup costs one text comparison, and
    // entries of removed assets stay until some lookup misses.
    if (const auto found = cache.find(assetID);
        found != cache.end() && found->second.storedText == storedText) {
        if (!found->second.image) {
            return std::nullopt;
        }
        return TileServices::KeyedImage{found->second.image, std::move(key)};
    }
    // Assets no longer in the settings go, with the bitmaps drawn from them.
    for (auto entry = cache.begin(); entry != cache.end();) {
        if (settings.appIconAssets.contains(entry->first)) {
            ++entry;
            continue;
        }
        if (dropBitmaps) {
            // The "@" ends the ID, so dropping asset "ab" asks for "custom-icon:ab@" and leaves
            // the bitmaps of an asset "abc" alone.
            dropBitmaps(std::string(keyPrefix) + entry->first + "@");
        }
        // erase() returns the next entry; advancing the erased iterator instead would be
        // undefined.
        entry = cache.erase(entry);
    }
    std::shared_ptr<const platform::Image> image = decode(item, settings);
    // Stored before the null check, so a failed decode is remembered too and damaged text is not
    // decoded again at each lookup.
    cache[assetID] = Decoded{storedText, image};
    if (!image) {
        return std::nullopt;
    }
    return TileServices::KeyedImage{std::move(image), std::move(key)};
}

std::optional<Path> OpenPanelAppIconPresenter::chooseImage(const std::string &appName) {
    const std::optional<std::vector<Path>> chosen = dialogs_.chooseFiles(
        {.title = StringTables::lookup("Choose Icon"),
         .message = formatText("Choose a PNG or JPEG image for “%@”. It is shown instead of the "
                               "app’s icon.",
                               {appName}),
         .prompt = StringTables::lookup("Use Image"),
         .allowedTypes = {"png", "jpg", "jpeg"},
         .allowsFiles = true,
         .allowsFolders = false,
         .allowsMultiple = false});
    // Anything but exactly one file counts as no choice, which also keeps front() from being
    // called on an empty list.
    if (!chosen || chosen->size() != 1) {
        return std::nullopt;
    }
    return chosen->front();
}

PreparedAppIconAsset AppIconChooser::prepare(platform::Files &files, const Path &file) {
    // One byte over the largest image, so that a larger file is still refused as too large; the
    // read opens without blocking and takes regular files only, so a named pipe or a device
    // chosen in the panel cannot hold the queue.
    Result<Bytes> read =
        files.read(file, static_cast<std::size_t>(AppIconImageCodec::maxSourceBytes) + 1);
    // Whatever the reason for the failed read, the caller gets the one kind there is; a file over
    // the limit does not end here but is left to the preparation to refuse.
    if (!read) {
        throw AppIconFileError(AppIconFileError::Kind::unreadable);
    }
    return AppIconAssets::prepare(*read);
}

void AppIconChooser::choose(AppIconFilePresenting &presenter, platform::Files &files,
                            std::shared_ptr<platform::SerialQueue> queue, platform::MainLoop &loop,
                            const std::string &appName, Commit commit, Fail fail,
                            Finished finished) {
    const std::optional<Path> file = presenter.chooseImage(appName);
    // Without a queue the call ends like a cancelled one: none of the three callbacks runs, so a
    // caller cannot count on `finished` to end a waiting state.
    if (!file || !queue) {
        return;
    }
    // The platform keeps its named queues, so the work need not hold this one.
    queue->async([&files, &loop, file = *file, commit = std::move(commit), fail = std::move(fail),
                  finished = std::move(finished)]() mutable {
        std::optional<PreparedAppIconAsset> asset;
        std::exception_ptr error;
        try {
            asset = prepare(files, file);
        } catch (...) {
            // Held as a pointer because an exception cannot cross to the other thread by itself;
            // this also keeps it from escaping into the queue.
            error = std::current_exception();
        }
        loop.post([asset = std::move(asset), error, commit = std::move(commit),
                   fail = std::move(fail), finished = std::move(finished)] {
            bool applied = false;
            // Exactly one of `asset` and `error` is set here. An empty `commit` counts as not
            // applied, so `finished` then gets false, as it does after a failure.
            if (asset) {
                applied = commit && commit(*asset);
            } else if (fail) {
                fail(error);
            }
            if (finished) {
                finished(applied);
            }
        });
    });
}

} // namespace moorlane
