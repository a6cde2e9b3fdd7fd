/*
 * Puts any content into a panel beside a Dock tile and keeps it fitted. The constructor nests the
 * content in a hosting view, that in a material background, and that in the panel's window; make()
 * then connects size changes to refit(). willPresent() stores the anchor and places the panel,
 * while refit() measures again on a later turn of the main loop and repeats the placement with the
 * stored anchor. Until the popover has been presented once, refit() changes nothing.
 */
#include "Moorlane/widgets/popovers/DockInformationPopover.h"

#include "Moorlane/support/FamilyOpens.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/widgets/DockShelfStore.h"
#include "Moorlane/widgets/DockWeatherStore.h"
#include "Moorlane/widgets/popovers/DockShelfPopover.h"
#include "Moorlane/widgets/popovers/DockWeatherPopover.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/Fonts.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <stdexcept>

namespace moorlane {

namespace {

// Carries the content's change signal to the popover, which it holds weakly once wired.
struct RefitBox {
    // Empty until the popover exists; a signal before that is dropped.
    std::function<void()> run;
};

} // namespace

// Collects plain pointers into the current platform, also inside the functions it returns, so
// those parts must outlive every popover made with them. A missing main loop or missing fonts are
// passed on as null, and the constructor then throws.
DockInformationPopover::Services DockInformationPopover::Services::system() {
    platform::Platform &record = platform::Platform::current();
    Services services;
    platform::Screens *screens = record.screens.get();
    services.screens = [screens] {
        return screens ? screens->screens() : std::vector<platform::ScreenRecord>{};
    };
    services.mainScreenID = [screens] { return screens ? screens->mainScreenID() : std::nullopt; };
    services.loop = record.mainLoop.get();
    services.fonts = record.fonts.get();
    services.symbols = record.symbols.get();
    // Without a workspace the icon function stays empty instead of becoming one that returns
    // nothing.
    if (platform::Workspace *workspace = record.workspace.get()) {
        services.fileIcon = [workspace](const std::string &path) {
            return workspace->icon(Path(path));
        };
    }
    services.panel = DockPopoverPanel::Services::system();
    return services;
}

std::shared_ptr<DockInformationPopover> DockInformationPopover::make(ui::Node content,
                                                                     Services services) {
    auto popover =
        std::make_shared<DockInformationPopover>(Token{}, std::move(content), std::move(services));
    // A forecast that arrives or a month with one week more changes the size unannounced.
    const std::weak_ptr<DockInformationPopover> weak = popover;
    // Connected here and not in the constructor, because a weak pointer needs the finished shared
    // object. It is weak since the popover owns the host, which owns this function.
    popover->host_->host().setOnSizeChange([weak] {
        if (const auto self = weak.lock()) {
            self->refit();
        }
    });
    return popover;
}

std::shared_ptr<DockInformationPopover> DockInformationPopover::make(
    const std::function<ui::Node(std::function<void()> onContentChange)> &content,
    Services services) {
    // The content needs its callback before the popover can be made from that content. The shared
    // box breaks this circle: the content gets a function that looks into the box, and the box is
    // filled afterwards.
    auto box = std::make_shared<RefitBox>();
    auto popover = make(content([box] {
                            if (box->run) {
                                // Runs a copy, so the function stays alive even if the box is
                                // changed during the call.
                                const auto run = box->run;
                                run();
                            }
                        }),
                        std::move(services));
    const std::weak_ptr<DockInformationPopover> weak = popover;
    // From here on a signal from the content leads to refit().
    box->run = [weak] {
        if (const auto self = weak.lock()) {
            self->refit();
        }
    };
    return popover;
}

std::shared_ptr<DockInformationPopover> DockInformationPopover::weather(const DockItem &item,
                                                                        Services services) {
    // The item can be captured by reference because make() calls this function before it returns.
    return make(
        [&item](std::function<void()> onContentChange) {
            return DockWeatherPopover{.item = item,
                                      .store = DockWeatherStore::shared(),
                                      .onContentChange = std::move(onContentChange)}
                .body();
        },
        std::move(services));
}

std::shared_ptr<DockInformationPopover> DockInformationPopover::shelf(const DockItem &item,
                                                                      Services services) {
    auto popover = make(
        [&item](std::function<void()> onContentChange) {
            return DockShelfPopover{.shelfID = item.id,
                                    .store = DockShelfStore::shared().shared_from_this(),
                                    .onContentChange = std::move(onContentChange)}
                .body();
        },
        std::move(services));
    // Replaces the general label that the constructor has set.
    popover->setAccessibilityLabel(StringTables::lookup("Shelf"));
    return popover;
}

DockInformationPopover::DockInformationPopover(Token, ui::Node content, Services services)
    : services_(std::move(services)), panel_(services_.panel) {
    // Checked before anything is built, as both pointers are dereferenced for the hosting view
    // below.
    if (!services_.loop || !services_.fonts) {
        throw std::logic_error("an information popover needs a main loop and fonts");
    }
    // The content on the popover material's rounded plate, as tall as it wants, as wide as the
    // panel.
    ui::Node plated = std::move(content)
                          .background({{"material", std::string("popover")},
                                       {"shape", std::string("roundedRect")},
                                       {"cornerRadius", cornerRadius},
                                       {"continuous", true}})
                          .fixedSize(false, true);
    host_ =
        std::make_shared<ui::HostingView>(std::move(plated), "Dock information", *services_.loop,
                                          *services_.fonts, services_.symbols, services_.fileIcon);
    // The material below shows where the content draws nothing: the plate's corners stay clear.
    host_->drawsBackground = false;
    background_ = std::make_shared<platform::EffectView>();
    background_->material = platform::EffectView::Material::popover;
    background_->cornerRadius = cornerRadius;
    background_->addSubview(host_);
    // A starting frame, so the views have a size when fitToContent() measures them. The origin
    // stays at zero until willPresent() places the panel.
    setPanelFrame({{0, 0}, initialHostSize});
    panel_.window().setContentView(background_);
    fitToContent();
    setAccessibilityLabel(StringTables::lookup("Dock information"));
    // An address that does not parse is ignored.
    host_->host().setOpenURL([](const std::string &address) {
        if (const std::optional<Url> url = Url::parse(address)) {
            FamilyOpens::openURL(*url);
        }
    });
}

// The host is held by a shared pointer and can outlive the popover, so its callback is taken away
// here.
DockInformationPopover::~DockInformationPopover() { host_->host().setOnSizeChange(nullptr); }

const std::string &DockInformationPopover::accessibilityLabel() const {
    return host_->accessibilityLabel;
}

void DockInformationPopover::setAccessibilityLabel(std::string label) {
    host_->accessibilityLabel = std::move(label);
}

// Sets all three frames together. The window's frame is in screen coordinates, while the
// background and the host start at zero inside it, so only the size is passed on to them.
void DockInformationPopover::setPanelFrame(Rect frame) {
    panel_.window().setFrame(frame, false);
    background_->setFrame({{0, 0}, frame.size});
    host_->setFrame({{0, 0}, frame.size});
}

// Keeps the origin and changes the size only, with a lower limit in both directions. The result
// may be larger than the screen; willPresent() limits it.
void DockInformationPopover::fitToContent() {
    const Size fitting = host_->fittingSize();
    const Rect current = panel_.window().frame();
    setPanelFrame(
        {current.origin,
         {std::max(fitting.width, minimumWidth), std::max(fitting.height, minimumHeight)}});
}

void DockInformationPopover::refit() {
    // Never measured inside the caller's call; the step keeps the popover until it runs.
    auto self = shared_from_this();
    // The step holds a strong pointer, so the popover cannot go away between the call and the
    // measuring. Each call posts a step of its own.
    services_.loop->post([self] {
        // There is no place to return to before the first presentation.
        if (!self->anchor_) {
            return;
        }
        // Has to come before the placement: willPresent() only ever shrinks the current size, so a
        // panel once cut to the screen could not grow again without this.
        self->fitToContent();
        // A copy, because willPresent() assigns its argument to anchor_, which would otherwise be
        // the same object.
        const PopoverAnchor anchor = *self->anchor_;
        self->willPresent(anchor);
    });
}

// Looks for the area to stay within in three steps: the screen under the tile, then the main
// screen or else the first one, then a made-up area around the tile when there are no screens.
Rect DockInformationPopover::visibleFrame(const Rect &tile) const {
    const std::vector<platform::ScreenRecord> screens =
        services_.screens ? services_.screens() : std::vector<platform::ScreenRecord>{};
    for (const platform::ScreenRecord &screen : screens) {
        // Tests the full frame, as a Dock tile can lie outside the visible part of its screen. If
        // the tile touches two screens, the first in the list wins.
        if (screen.frame.intersects(tile)) {
            return screen.visibleFrame;
        }
    }
    if (!screens.empty()) {
        const std::optional<std::uint32_t> mainID =
            services_.mainScreenID ? services_.mainScreenID() : std::nullopt;
        for (const platform::ScreenRecord &screen : screens) {
            if (mainID && screen.displayID == *mainID) {
                return screen.visibleFrame;
            }
        }
        // Used when the main screen's ID is missing or matches no screen in the list.
        return screens.front().visibleFrame;
    }
    return {{tile.midX() - screenlessFrame.width / 2, tile.midY() - screenlessFrame.height / 2},
            screenlessFrame};
}

void DockInformationPopover::willPresent(const PopoverAnchor &anchor) {
    // Kept for refit(), which has no anchor of its own to work with.
    anchor_ = anchor;
    const Rect &tile = anchor.screenRect;
    const Rect visible = visibleFrame(tile);
    const Size current = panel_.window().frame().size;
    // Limited before the origin is computed, since the centring and the clamping below both use
    // the final size.
    const Size size{std::min(current.width, visible.width()),
                    std::min(current.height, visible.height())};
    Point origin;
    switch (anchor.edge) {
    // The y axis points up, so a Dock at the bottom gets its panel above the tile's upper edge.
    // The other edges likewise put it on the side facing away from the Dock, centred on the tile
    // along the other axis.
    case DockEdge::bottom:
        origin = {tile.midX() - size.width / 2, tile.maxY() + gap};
        break;
    case DockEdge::top:
        origin = {tile.midX() - size.width / 2, tile.minY() - size.height - gap};
        break;
    case DockEdge::left:
        origin = {tile.maxX() + gap, tile.midY() - size.height / 2};
        break;
    case DockEdge::right:
        origin = {tile.minX() - size.width - gap, tile.midY() - size.height / 2};
        break;
    }
    // Pushes the panel back inside the visible area. A tile centred at x = 130 with a panel 320
    // wide gives 130 − 160 = −30, which becomes 0 on a screen starting at 0. As the size already
    // fits, the upper limit never lies below the lower one.
    origin.x = std::min(std::max(origin.x, visible.minX()), visible.maxX() - size.width);
    origin.y = std::min(std::max(origin.y, visible.minY()), visible.maxY() - size.height);
    setPanelFrame({origin, size});
}

void DockInformationPopover::didDismiss(PopoverDismissReason) {
    if (onDismiss) {
        // Copied before the call, because the handler may clear or replace onDismiss while it is
        // running.
        const auto dismissed = onDismiss;
        dismissed();
    }
}

} // namespace moorlane
