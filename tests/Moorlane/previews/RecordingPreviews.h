// Test support: hover previews that only record what the windows feature asked of them, in
// place of the WindowPreviewController (WindowsFeature::makePreviews).
//
//     auto previews = std::make_shared<RecordingPreviews>();
//     feature->makePreviews = RecordingPreviews::maker(previews);   // before start
//     EXPECT_EQ(previews->calls, (std::vector<std::string>{"hover App 0", "dismiss"}));
#pragma once

#include "Moorlane/previews/WindowPreviews.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/tiles/Tile.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::testing {

struct RecordingPreviews final : WindowPreviews {
    // "hover <title>", "hover none", "pinned <title>", "dismiss", "settings", "expire", in order;
    // only while `records`.
    std::vector<std::string> calls;
    bool records = true;
    // Every call, also while not recording.
    std::size_t callCount = 0;
    // What the answers are.
    bool previewable = true;
    bool acceptsHover = true;
    bool visible = false;
    WindowBackend::App shown{};

    bool canPreview(const Tile &) const override { return previewable; }
    bool hover(const std::optional<Tile> &tile,
               const std::shared_ptr<DockPanelController> &) override {
        ++callCount;
        if (records) {
            calls.push_back(tile ? "hover " + tile->title : std::string("hover none"));
        }
        return tile.has_value() && acceptsHover;
    }
    void showPinned(const Tile &tile, const std::shared_ptr<DockPanelController> &) override {
        note("pinned " + tile.title);
    }
    void dismiss() override {
        note("dismiss");
        visible = false;
    }
    void settingsChanged(const DockSettings &) override { note("settings"); }
    bool isVisible() const override { return visible; }
    WindowBackend::App shownApp() const override { return shown; }
    void expirePictures() override { note("expire"); }

    // Hands the double to the feature at its start.
    static WindowsFeature::MakePreviews maker(std::shared_ptr<RecordingPreviews> previews) {
        return [previews = std::move(previews)](
                   std::shared_ptr<WindowsHost>, std::weak_ptr<WindowsFeature>,
                   WindowPreviewSources) -> std::shared_ptr<WindowPreviews> { return previews; };
    }
    // The calls so far, forgotten.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

  private:
    void note(std::string call) {
        ++callCount;
        if (records) {
            calls.push_back(std::move(call));
        }
    }
};

} // namespace moorlane::testing
