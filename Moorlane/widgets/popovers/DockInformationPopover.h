// The panel beside a weather, date, calendar or shelf tile that shows the tile's own view: sized
// to its content (at least 320 × 180 points), on the dock's side of the tile with an 8-point gap,
// and kept inside the visible frame of the tile's screen. The popover coordinator presents it.
//
//     auto popover = DockInformationPopover::weather(tile);     // or make(content), shelf(tile)
//     popover->onDismiss = [=] { endHold(); };
//     coordinator.present(popover, anchor, /*takesKeyFocus=*/false);
//
// A content that announces a change of its size (`onContentChange`) is refitted on the next turn
// of the main loop, never inside the announcing call; so is a content whose ideal size changed
// in a rebuild nobody announced. The content holds the popover only weakly, so neither keeps
// the other alive. Main thread only.
#pragma once

#include "Moorlane/kit/DockPopover.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "core/model/DockItem.h"
#include "platform/desktop/Screens.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {
class EffectView;
class Fonts;
class Image;
class MainLoop;
class Symbols;
} // namespace moorlane::platform

namespace moorlane::ui {
class HostingView;
}

namespace moorlane {

class DockInformationPopover final : public DockPopover,
                                     public std::enable_shared_from_this<DockInformationPopover> {
  public:
    static constexpr Size initialHostSize{320, 400};
    static constexpr double minimumWidth = 320;
    static constexpr double minimumHeight = 180;
    static constexpr double cornerRadius = 14;
    static constexpr double gap = 8;
    static constexpr Size screenlessFrame{1000, 800};

    struct Services {
        std::function<std::vector<platform::ScreenRecord>()> screens;
        std::function<std::optional<std::uint32_t>()> mainScreenID;
        // Both outlive the popover.
        platform::MainLoop *loop = nullptr;
        const platform::Fonts *fonts = nullptr;
        // What the content's symbols and file icons are drawn with; none: drawn as nothing.
        const platform::Symbols *symbols = nullptr;
        std::function<std::shared_ptr<const platform::Image>(const std::string &path)> fileIcon{};
        DockPopoverPanel::Services panel{};

        // The installed platform's screens, main loop, fonts, symbols, file icons and windows.
        static Services system();
    };

    // Hosts the content; std::logic_error without a main loop or fonts.
    static std::shared_ptr<DockInformationPopover> make(ui::Node content,
                                                        Services services = Services::system());
    // Hosts a content made with a change signal that refits this popover.
    static std::shared_ptr<DockInformationPopover>
    make(const std::function<ui::Node(std::function<void()> onContentChange)> &content,
         Services services = Services::system());

    // The weather tile's popover over the shared weather store ("Dock information").
    static std::shared_ptr<DockInformationPopover> weather(const DockItem &item,
                                                           Services services = Services::system());

    // The shelf tile's popover over the shared shelf store ("Shelf").
    static std::shared_ptr<DockInformationPopover> shelf(const DockItem &item,
                                                         Services services = Services::system());

    struct Token {};
    DockInformationPopover(Token, ui::Node content, Services services);
    ~DockInformationPopover() override;
    DockInformationPopover(const DockInformationPopover &) = delete;
    DockInformationPopover &operator=(const DockInformationPopover &) = delete;

    // Called after the coordinator closed the popover, whatever the reason.
    std::function<void()> onDismiss;

    ui::HostingView &host() { return *host_; }
    const std::optional<PopoverAnchor> &anchor() const { return anchor_; }
    // "Dock information", or "Shelf" for a shelf's popover (looked up).
    const std::string &accessibilityLabel() const;
    void setAccessibilityLabel(std::string label);

    // Sizes the panel to the content again at the recorded anchor, on the next turn; nothing
    // before the first presentation.
    void refit();

    DockPopoverPanel &panel() override { return panel_; }
    bool blocksHoverPreviews() const override { return true; }
    void willPresent(const PopoverAnchor &anchor) override;
    void didDismiss(PopoverDismissReason reason) override;
    bool staysOpenAcrossRebuilds() const override { return false; }

  private:
    void fitToContent();
    Rect visibleFrame(const Rect &tile) const;
    void setPanelFrame(Rect frame);

    Services services_;
    DockPopoverPanel panel_;
    std::shared_ptr<platform::EffectView> background_;
    std::shared_ptr<ui::HostingView> host_;
    std::optional<PopoverAnchor> anchor_;
};

} // namespace moorlane
