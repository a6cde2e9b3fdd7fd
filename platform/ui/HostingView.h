// A view whose content is a view tree: it holds the tree's Host, answers its fitting size, lays
// the tree out in its bounds, draws it there (TreePainter), and routes clicks, drops and drags to
// the tree's nodes. The wheel scrolls the innermost scroll area under the pointer that can still
// move that way, kept by the area's identity while it stays in the tree.
//
//     auto view = std::make_shared<ui::HostingView>(std::move(root), "Shelf");
//     view->setFrame({{0, 0}, view->fittingSize()});
//     panel.window().setContentView(view);
//
// Unless told otherwise, the tree lies on an opaque plate of the window background over the
// whole frame, so the window server's alpha hit test sends the pointer to the view even where
// the tree draws nothing. A tree that cannot be laid out (bounds or frames that are not finite)
// is drawn as a plate with the view's title. Flipped: the tree's frames (top-left origin) are
// the view's coordinates. Main thread only.
#pragma once

#include "platform/input/Drags.h"
#include "platform/ui/Host.h"
#include "platform/ui/TreePainter.h"
#include "platform/windows/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::platform {
class Fonts;
class MainLoop;
class Symbols;
} // namespace moorlane::platform

namespace moorlane::ui {

class HostingView : public platform::View,
                    public platform::DragDestination,
                    public platform::DragSource {
  public:
    // With the installed platform's main loop, fonts, symbols and file icons.
    HostingView(Node root, std::string title);
    // Without symbols or file icons, those are drawn as nothing. The symbols must outlive the
    // view.
    HostingView(Node root, std::string title, platform::MainLoop &loop,
                const platform::Fonts &fonts, const platform::Symbols *symbols = nullptr,
                TreePainter::FileIcon fileIcon = {});
    ~HostingView() override;

    Host &host() { return *host_; }
    const std::string &title() const { return title_; }
    // What assistive clients hear the view as.
    std::string accessibilityLabel{};
    // The opaque plate under the tree; off for a view over a backdrop of its own (a popover's
    // material), where what the tree leaves undrawn shows that backdrop.
    bool drawsBackground = true;

    // The tree's ideal size.
    Size fittingSize();

    bool isFlipped() const override { return true; }
    // Hosted trees sit in non-activating panels: a click acts while the application is inactive.
    bool acceptsFirstMouse(const platform::Event &) const override { return true; }
    void layout() override;
    // Keys go to the tree (Host::key), then up the superview chain.
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const platform::Event &event) override;
    // While a key capture of the tree is first responder it hears every key first.
    bool performKeyEquivalent(const platform::Event &event) override;
    // Answers the window's attached-sheet question from the tree's sheets and alerts.
    void didMoveToWindow() override;
    // The tree's colour scheme follows the view's appearance.
    void didChangeEffectiveAppearance() override;
    void draw(platform::Canvas &canvas) override;
    void mouseDown(const platform::Event &event) override;
    void mouseDragged(const platform::Event &event) override;
    void mouseUp(const platform::Event &event) override;
    void scrollWheel(const platform::Event &event) override;
    // How far each scroll area is scrolled now, by its identity.
    const TreePainter::ScrollOffsets &scrollOffsets() const { return scrolled_; }
    // The context menu of the node under the pointer pops up through the platform's menus.
    void rightMouseDown(const platform::Event &event) override;
    platform::AccessibleElement *accessibilityElement() override;

    std::vector<std::string> registeredTypes() const override;
    unsigned entered(const platform::DraggingInfo &info) override;
    unsigned updated(const platform::DraggingInfo &info) override;
    void exited(const platform::DraggingInfo &info) override;
    void ended(const platform::DraggingInfo &info) override;
    bool perform(const platform::DraggingInfo &info) override;

    unsigned sourceMask(bool withinApplication) override;
    void ended(Point screen, unsigned operation) override;

  private:
    Point local(const platform::Event &event) const;
    // The tree's first responder changed: the window's follows it, to the capture's own view
    // (placed here while it is first responder) or to this one.
    void captureChanged(const Node *capture);
    // Pops up the menu at a point of the view (a pull-down only, for a primary click) through
    // the installed platform's menus; whether one opened.
    bool popUpMenu(Point point, bool secondary);
    unsigned over(const platform::DraggingInfo &info);
    // Lays the tree out in the bounds and holds the offsets within what each area's content
    // reaches now, forgetting the areas that left the tree.
    void layoutTree();
    void sendScrollOffsets();
    // Scrolls the areas around a node of the laid-out tree until it shows with its focus ring,
    // clear of the overlays laid over them, as the key view loop reaching it does.
    void scrollIntoView(const Node &node);
    // Carries out what the tree's scroll readers asked for since the last layout: the area
    // around each named node puts it at the request's point.
    void followScrollRequests();

    // Paints the tree, or its placeholder, into the canvas.
    void drawTree(platform::Canvas &canvas);

    std::string title_;
    std::unique_ptr<Host> host_;
    // The icons of files, as the painter asks for them through this view.
    TreePainter::FileIcon fileIcon_;
    // The icons asked for while a drawing is recorded (else null), with what each was.
    std::vector<std::pair<std::string, std::shared_ptr<const platform::Image>>> *iconsAsked_ =
        nullptr;
    TreePainter painter_;
    // The last drawing recorded, with what it was drawn from: a window recorded again to learn
    // what changed (every window, at every frame of the live desktop) gets the same calls again
    // without the tree painted anew while none of that changed.
    struct Recorded;
    std::unique_ptr<Recorded> recorded_;
    std::unique_ptr<platform::AccessibleElement> element_;
    std::optional<Point> pressedAt_;
    bool dragging_ = false;
    // A node's drag gesture took the press.
    bool gesturing_ = false;
    std::shared_ptr<platform::View> captureView_;
    TreePainter::ScrollOffsets scrolled_;
    // The size and the tree's rebuild the last layout was made for.
    std::optional<Size> laidOutSize_;
    std::uint64_t laidOutRebuild_ = 0;
    // How many of the tree's scroll requests were carried out.
    std::size_t scrollsFollowed_ = 0;
};

} // namespace moorlane::ui
