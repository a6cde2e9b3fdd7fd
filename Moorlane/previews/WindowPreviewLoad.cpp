// Loading a preview's window list: the window backend and a picture source are asked at once,
// the backend within a second, and both lists are joined into the preview's entries.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/previews/WindowPreviewPanel.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/previews/WindowsHost.h"
#include "Moorlane/support/AppEnvironment.h"
#include "core/windows/WindowMatcher.h"
#include "foundation/TextHygiene.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/MainLoop.h"

#include <cstdio>

namespace moorlane {

// What one load gathers, shared by the callbacks of its sources. Controller and bar are held
// weakly, so a slow answer keeps neither alive.
struct WindowPreviewController::Load {
    std::weak_ptr<WindowPreviewController> controller;
    std::uint64_t generation = 0;
    std::string key;
    Tile tile;
    std::weak_ptr<DockPanelController> bar;
    std::optional<RenderContext> render;
    double start = 0;
    // Kept for complete, which explains an unanswered load differently when pictures were among
    // the sources.
    bool picturesAsked = false;
    // Sources still to answer.
    int outstanding = 0;
    // The window list and its time-out share this: the first of them counts.
    bool listAnswered = false;
    // Nothing means not asked or not answered in time; an empty list is an answer, namely that
    // there are no windows. The same holds for pictures.
    std::optional<std::vector<Window>> listed;
    std::optional<std::vector<ImageSourceWindow>> pictures;

    // One source has answered; after the last the load completes on a later turn of the loop.
    static void leave(const std::shared_ptr<Load> &load) {
        // With both sources asked the count goes from 2 to 1 at the first answer and to 0 at the
        // second, in either order.
        if (--load->outstanding > 0) {
            return;
        }
        platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
        if (loop == nullptr) {
            return;
        }
        // Posted rather than called, so that complete never runs inside a source's callback or
        // inside load itself, even when an answer is given at once.
        loop->post([load] {
            if (const auto self = load->controller.lock()) {
                self->complete(load);
            }
        });
    }
};

// Starts a new load and thereby outdates any earlier one. The answers meet in a shared Load, and
// complete presents them after the last has come in.
void WindowPreviewController::load(const std::string &key, const Tile &tile,
                                   const std::shared_ptr<DockPanelController> &bar) {
    const auto feature = feature_.lock();
    if (!tile.runningApp || !bar || !feature) {
        return;
    }
    auto started = std::make_shared<Load>();
    started->controller = weak_from_this();
    // Raised before anything can fail: from here on complete ignores older loads and pumpCaptures
    // drops their queued requests.
    started->generation = ++generation_;
    started->key = key;
    started->tile = tile;
    started->bar = bar;
    started->render = host_->renderContext(bar->dockID());
    started->start = wallClock_();

    const WindowBackend &backend = feature->backend();
    // The functions are tested before canControlWindows is called, since a backend may leave them
    // unset.
    const bool canList =
        backend.canControlWindows && backend.windows && backend.canControlWindows();
    const bool canPicture = feature->picturesAvailable && feature->picturesAvailable();
    if (!canList && !canPicture) {
        // Read before close, as the explanation needs to know whether the preview was pinned until
        // now.
        const bool wasPinned = pinned_;
        if (shown_) {
            close();
        }
        pinned_ = false;
        feature->explainMissingPreviewSources(bar->dockID(), wasPinned);
        return;
    }
    started->picturesAsked = canPicture;
    // Marks this load as the one in flight; complete clears the mark only if no newer load has
    // replaced it.
    loadingGeneration_ = started->generation;
    // Both are counted before either is asked, so that an answer given at once cannot complete
    // the load alone.
    started->outstanding = (canList ? 1 : 0) + (canPicture ? 1 : 0);
    if (canList) {
        backend.windows(tile.runningApp, [started](std::vector<Window> windows) {
            // A list arriving after the time-out is dropped whole. Counting it again would take
            // outstanding below zero, which leave also treats as finished, and the load would
            // complete twice.
            if (std::exchange(started->listAnswered, true)) {
                return;
            }
            started->listed = std::move(windows);
            Load::leave(started);
        });
        if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
            // Not cancelled: once the list has answered it finds the flag set.
            (void)loop->postAfter(listTimeout, [started] {
                if (!std::exchange(started->listAnswered, true)) {
                    Load::leave(started);
                }
            });
        }
    }
    if (canPicture) {
        const bool throughHelper = AppEnvironment::current().source(Capability::windowPictures) ==
                                   CapabilitySource::helper;
        const auto &source = throughHelper ? helperImageSource_ : imageSource_;
        if (source) {
            // No time-out is set here: the picture source itself completes with nothing when it is
            // too late.
            source->windows(tile.runningApp->pid(),
                            [started](std::optional<std::vector<ImageSourceWindow>> windows) {
                                started->pictures = std::move(windows);
                                Load::leave(started);
                            });
        } else {
            // A missing source counts as one that answered with nothing; otherwise outstanding
            // would never reach zero and the list would not be shown.
            Load::leave(started);
        }
    }
}

// Checks that the result is still wanted, then joins the lists and presents them. Anything may
// have changed since load, so each condition is tested anew.
void WindowPreviewController::complete(const std::shared_ptr<Load> &done) {
    if (loadingGeneration_ == done->generation) {
        loadingGeneration_.reset();
    }
    const auto bar = done->bar.lock();
    const auto feature = feature_.lock();
    // If load 5 began while load 4 was waiting, generation_ is 5 and the result of load 4 is
    // discarded.
    if (!bar || !feature || done->generation != generation_) {
        return;
    }
    // A hover preview whose pointer has moved on is not shown any more.
    if (!pinned_ && machine_.visibleTile() != done->key) {
        return;
    }
    // The dock has to show still what it showed when the load began; a load without a render
    // context skips this test.
    if (done->render && !host_->stillShows(*done->render)) {
        return;
    }
    {
        // The log shows -1 for no answer and 0 for an empty list.
        const long listedCount = done->listed ? static_cast<long>(done->listed->size()) : -1;
        const long pictureCount = done->pictures ? static_cast<long>(done->pictures->size()) : -1;
        char line[160];
        std::snprintf(line, sizeof line,
                      "window list: %ld by accessibility, %ld by image source, "
                      "%.1f ms",
                      listedCount, pictureCount, (wallClock_() - done->start) * 1000.0);
        debugLog_(line);
    }
    std::vector<Entry> entries = merge(done->listed, done->pictures);
    if (entries.empty()) {
        // One answering source is enough: an empty list with no pictures still means no windows,
        // and only a pinned preview says so. With no answer at all, missing pictures are explained
        // for hover previews too, an unanswered window list only for pinned ones.
        const bool answered = done->listed || done->pictures;
        if (answered) {
            if (pinned_) {
                feature->explainNoWindows(done->tile, bar->dockID());
            }
        } else if (done->picturesAsked) {
            feature->explainMissingPictures(bar->dockID(), pinned_);
        } else if (pinned_) {
            feature->explainUnansweredWindowList(done->tile, bar->dockID());
        }
    }
    present(done->key, done->tile, done->tile.runningApp, bar, std::move(entries));
}

std::vector<WindowPreviewController::Entry>
WindowPreviewController::merge(const std::optional<std::vector<Window>> &listed,
                               const std::optional<std::vector<ImageSourceWindow>> &pictures) {
    // Stays without a value when the backend gave no list, so that the matcher can tell this from
    // an empty one.
    std::optional<std::vector<WindowDescriptor>> descriptors;
    if (listed) {
        descriptors.emplace();
        descriptors->reserve(listed->size());
        for (const Window &window : *listed) {
            descriptors->push_back({window.title, window.frame});
        }
    }
    // Filled in the order of pictures, as descriptors is in the order of listed: the plans refer
    // to both by index, so nothing may be skipped or sorted here.
    std::vector<CaptureWindow> candidates;
    if (pictures) {
        candidates.reserve(pictures->size());
        for (const ImageSourceWindow &picture : *pictures) {
            candidates.push_back({{picture.title, picture.frame}, picture.isOnScreen});
        }
    }
    const std::vector<PreviewEntryPlan> plans = WindowMatcher::plan(descriptors, candidates);
    std::vector<Entry> entries;
    entries.reserve(std::min(plans.size(), maxEntries));
    for (const PreviewEntryPlan &plan : plans) {
        // The first maxEntries plans are kept, in the matcher's order; the rest are left out of
        // the overflow menu as well.
        if (entries.size() == maxEntries) {
            break;
        }
        const Window *window =
            plan.listed && listed ? &(*listed)[static_cast<std::size_t>(*plan.listed)] : nullptr;
        const ImageSourceWindow *picture =
            plan.candidate && pictures ? &(*pictures)[static_cast<std::size_t>(*plan.candidate)]
                                       : nullptr;
        Entry entry;
        // The backend's title is preferred and the picture source's fills in when that is empty or
        // there is no window. If both are missing the title stays empty.
        if (window && !window->title.empty()) {
            entry.title = TextHygiene::display(window->title);
        } else if (picture) {
            entry.title = TextHygiene::display(picture->title);
        }
        entry.isMinimized = window && window->isMinimized;
        // An entry may have only one of the two: without a window it cannot be raised, closed or
        // minimised, and without a token it gets no picture.
        if (window) {
            entry.window = *window;
        }
        if (picture) {
            entry.token = picture->token;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace moorlane
