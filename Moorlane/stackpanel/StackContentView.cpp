/*
 * Draws and arranges the panel around a stack's entries: a background with an arrow, a header, a
 * note, and a centred block for states that have no entries to show. show() stores the
 * presentation, sets the look and visibility of the parts from it, runs layout(), then hands the
 * cells to the entries view and sizes that view again. Layout, helpers and click handlers read the
 * stored presentation, so it has to be replaced before they run. A fan drops the frame and header
 * and gives the entries the full bounds. Coordinates grow upwards, so the header lies at the
 * body's largest y.
 */
#include "Moorlane/stackpanel/StackContentView.h"

#include "Moorlane/stackpanel/StackEntriesView.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/SystemColors.h"
#include "platform/windows/Controls.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

using platform::Color;
using ContentKind = StackContentState::Kind;

constexpr double contentHeaderHeight = StackPresentation::headerHeight;
constexpr double contentCornerRadius = 12;
constexpr platform::Font contentStateFont = platform::Font::system(12);

// Each radius is held to half its side, so opposite corners cannot overlap: a body 16 wide and 100
// high gets radii of 8 across and 12 up.
platform::BezierPath bodyShape(Rect body) {
    return platform::BezierPath::roundedRect(body, std::min(body.width() / 2, contentCornerRadius),
                                             std::min(body.height() / 2, contentCornerRadius));
}

} // namespace

void StackContentView::Border::draw(platform::Canvas &canvas) {
    canvas.stroke(path, {.width = width}, color);
}

// The band is a plain rectangle; clipping it to the body rounds its upper corners with the
// panel's. The save and restore pair keeps that clip from reaching later drawing.
void StackContentView::TintBand::draw(platform::Canvas &canvas) {
    canvas.save();
    canvas.clip(body);
    canvas.fill(platform::BezierPath::rect(header), color);
    canvas.restore();
}

StackContentView::StackContentView(const platform::Fonts &fonts, const platform::Symbols *symbols)
    : fonts_(fonts), entries_(std::make_shared<StackEntriesView>()),
      background_(std::make_shared<platform::EffectView>()),
      headerTint_(std::make_shared<TintBand>()), scroll_(std::make_shared<platform::ScrollView>()),
      titleLabel_(std::make_shared<platform::Label>(fonts)),
      backButton_(std::make_shared<platform::PushButton>(fonts)),
      headerButton_(std::make_shared<platform::PushButton>(fonts)),
      stateButton_(std::make_shared<platform::PushButton>(fonts)),
      noteLabel_(std::make_shared<platform::Label>(fonts)),
      spinner_(std::make_shared<platform::Spinner>()),
      stateLabel_(std::make_shared<platform::Label>(fonts)), border_(std::make_shared<Border>()) {
    // Back to front.
    addSubview(background_);
    headerTint_->hidden = true;
    addSubview(headerTint_);
    scroll_->setDocumentView(entries_);
    // A scroll shows other entries: their pictures are asked for then.
    const std::weak_ptr<StackEntriesView> weakEntries = entries_;
    // The handler is stored inside the scroll view, so it holds the entries view weakly and does
    // not keep it alive by itself.
    scroll_->contentView().onBoundsChange = [weakEntries] {
        if (const auto entries = weakEntries.lock()) {
            entries->requestVisibleImages();
        }
    };
    addSubview(scroll_);

    titleLabel_->font = platform::Font::system(13, platform::FontWeight::semibold);
    titleLabel_->truncatesEnd = true;
    addSubview(titleLabel_);

    const std::string back = StringTables::lookup("Back");
    // Without symbols the button has no picture, but the tool tip and accessibility label below
    // still name it.
    if (symbols) {
        backButton_->image = symbols->image("chevron.left", 13);
    }
    backButton_->bezel = platform::PushButton::Bezel::borderless;
    backButton_->toolTip = back;
    backButton_->accessibilityLabel = back;
    backButton_->action = [this] { this->back(); };
    addSubview(backButton_);

    for (const auto &button : {headerButton_, stateButton_}) {
        button->bezel = platform::PushButton::Bezel::rounded;
        button->controlSize = platform::ControlSize::small;
        addSubview(button);
    }
    headerButton_->action = [this] { headerAction(); };
    stateButton_->action = [this] { stateAction(); };

    noteLabel_->font = platform::Font::system(11);
    noteLabel_->wraps = true;
    noteLabel_->truncatesEnd = false;
    addSubview(noteLabel_);

    spinner_->controlSize = platform::ControlSize::small;
    addSubview(spinner_);

    stateLabel_->font = contentStateFont;
    stateLabel_->alignment = platform::TextAlignment::center;
    stateLabel_->wraps = true;
    stateLabel_->truncatesEnd = false;
    addSubview(stateLabel_);

    // Above every other part.
    addSubview(border_);
}

// The scroll view is shared and another holder may keep it longer than this view; clearing the
// handler ends the picture requests set up here.
StackContentView::~StackContentView() { scroll_->contentView().onBoundsChange = nullptr; }

// A stack set to fan counts as one only while it shows entries. Loading, empty or missing, it gets
// the ordinary framed panel, which has room for the text and button.
bool StackContentView::fan() const {
    return presentation_.state.kind == ContentKind::entries &&
           presentation_.mode.kind == StackLayoutMode::Kind::fan;
}

// Only a group at its top level offers editing; once the user has gone into a folder inside it,
// the button leads to Finder. Both the title and the click ask here, so they agree.
StackPresentation::Action StackContentView::headerActionOf() const {
    return presentation_.isGroup && !presentation_.canGoBack
               ? StackPresentation::Action::edit
               : StackPresentation::Action::openInFinder;
}

// Nothing means no button. A missing folder reached from another level leads back; one that is
// itself the stack's root can only be removed from the dock.
std::optional<StackPresentation::Action> StackContentView::stateButtonAction() const {
    using Action = StackPresentation::Action;
    switch (presentation_.state.kind) {
    case ContentKind::entries:
        return std::nullopt;
    case ContentKind::emptyGroup:
        return Action::edit;
    case ContentKind::missing:
        return presentation_.canGoBack ? Action::back : Action::removeFromDock;
    default:
        return Action::openInFinder;
    }
}

void StackContentView::show(StackPresentation presentation) {
    presentation_ = std::move(presentation);
    const StackPresentation &p = presentation_;
    const bool isFan = fan();

    // Appearance is set before the entries view and layout() read effectiveAppearance() below, or
    // their colours would follow the previous presentation. Glass and clear set none of their own.
    switch (p.appearance) {
    case DockAppearance::dark:
        background_->material = platform::EffectView::Material::hudWindow;
        setAppearance(platform::Appearance::dark);
        break;
    case DockAppearance::light:
        background_->material = platform::EffectView::Material::popover;
        setAppearance(platform::Appearance::light);
        break;
    case DockAppearance::glass:
    case DockAppearance::clear:
        background_->material = platform::EffectView::Material::menu;
        setAppearance(std::nullopt);
        break;
    }
    background_->hidden = isFan;

    titleLabel_->text = p.title;
    titleLabel_->hidden = isFan;
    backButton_->hidden = isFan || !p.canGoBack;
    headerButton_->title = StackPresentation::titleOf(headerActionOf());
    headerButton_->hidden = isFan;

    noteLabel_->hidden = !p.truncatedAt || isFan;
    noteLabel_->text =
        p.truncatedAt
            ? formatText("Showing the first %d items. Open the folder in Finder to see all.",
                         {*p.truncatedAt})
            : std::string();

    const std::optional<std::string> text = p.stateText();
    stateLabel_->text = text.value_or("");
    stateLabel_->hidden = !text;
    // The numbered steps read from the leading edge.
    stateLabel_->alignment = p.state.kind == ContentKind::denied && !p.sandboxed
                                 ? platform::TextAlignment::left
                                 : platform::TextAlignment::center;

    // A stopped spinner keeps the frame of its last loading state, over the entries: shown
    // there it would take the clicks the entries beneath it highlight for.
    const bool loading = p.state.kind == ContentKind::loading;
    spinner_->hidden = !loading;
    if (loading) {
        spinner_->startAnimation();
    } else {
        spinner_->stopAnimation();
    }
    const auto sends = stateButtonAction();
    stateButton_->hidden = !sends;
    stateButton_->title = sends ? StackPresentation::titleOf(*sends) : std::string();

    scroll_->hidden = p.state.kind != ContentKind::entries;
    scroll_->setHasVerticalScroller(!isFan);

    StackEntriesView &view = *entries_;
    view.edge = p.edge;
    view.backingScale = p.backingScale;
    view.showsPreviews = p.showsPreviews;
    view.appearance = effectiveAppearance();

    // The layout is forced even at an unchanged size, because titles, hidden parts and colours may
    // differ. It also gives the entries view its frame before the cells arrive.
    setNeedsLayout();
    layoutIfNeeded();
    // Other states pass an empty list, so cells of an earlier presentation do not remain in the
    // hidden scroll view.
    view.setCells(p.state.kind == ContentKind::entries ? p.cells : std::vector<StackCell>{},
                  p.mode);
    // The layout above measured the old cells; this second pass takes the content height of the
    // new ones.
    layoutEntries();
}

// The bounds less the strip for the arrow, on the side facing the dock. If arrowDepth were 10,
// bounds of 200 by 100 at the bottom edge would give a body from y = 10, 90 high; at the top edge
// it would start at 0.
Rect StackContentView::body(Rect b, DockEdge edge) {
    switch (edge) {
    case DockEdge::bottom:
        return {{b.minX(), b.minY() + arrowDepth}, {b.width(), b.height() - arrowDepth}};
    case DockEdge::top:
        return {{b.minX(), b.minY()}, {b.width(), b.height() - arrowDepth}};
    case DockEdge::left:
        return {{b.minX() + arrowDepth, b.minY()}, {b.width() - arrowDepth, b.height()}};
    case DockEdge::right:
        return {{b.minX(), b.minY()}, {b.width() - arrowDepth, b.height()}};
    }
    return b;
}

// Adds the arrow to the body as a triangle of its own, its base on the body's side and its tip on
// the outer bounds. `notch` is the tip's position along the dock edge: an x for bottom and top, a
// y for left and right. Tips are placed at 0 or at the full width or height, so `b` has to start
// at the origin.
platform::BezierPath StackContentView::outline(Rect b, DockEdge edge, double notch) {
    const Rect r = body(b, edge);
    platform::BezierPath path = bodyShape(r);
    const double half = arrowWidth / 2;
    switch (edge) {
    case DockEdge::bottom:
        path.moveTo({notch - half, r.minY()}).lineTo({notch, 0}).lineTo({notch + half, r.minY()});
        break;
    case DockEdge::top:
        path.moveTo({notch - half, r.maxY()})
            .lineTo({notch, b.height()})
            .lineTo({notch + half, r.maxY()});
        break;
    case DockEdge::left:
        path.moveTo({r.minX(), notch - half}).lineTo({0, notch}).lineTo({r.minX(), notch + half});
        break;
    case DockEdge::right:
        path.moveTo({r.maxX(), notch - half})
            .lineTo({b.width(), notch})
            .lineTo({r.maxX(), notch + half});
        break;
    }
    path.close();
    return path;
}

void StackContentView::layout() {
    const Rect b = bounds();
    // Written as a negated comparison so that a size that is not a number also stops here, before
    // a mask of that size is drawn.
    if (!(b.width() > 0) || !(b.height() > 0)) {
        return;
    }
    const StackPresentation &p = presentation_;
    const bool isFan = fan();
    const Rect r = body(b, p.edge);
    const platform::BezierPath path = outline(b, p.edge, p.notch);

    background_->setFrame(b);
    // The mask cuts the background to body and arrow. It is drawn for one size and one notch, so
    // it is made anew on each layout; the path is captured by value.
    background_->maskImage =
        platform::Image::drawn(b.size, [path](platform::Canvas &canvas, platform::Appearance) {
            canvas.fill(path, Color::black(), platform::FillRule::winding);
        });

    const Color label = platform::systemColor(platform::SystemColor::label, effectiveAppearance());
    noteLabel_->color = label.withAlpha(0.55);
    stateLabel_->color = label.withAlpha(0.55);
    border_->setFrame(b);
    border_->path = path;
    // With increased contrast the outline is twice as wide and uses the label colour, which
    // follows the appearance, in place of a faint white.
    if (QuilletAccessibility::increaseContrast()) {
        border_->width = 1;
        border_->color = label.withAlpha(0.7);
    } else {
        border_->width = 0.5;
        border_->color = Color::white().withAlpha(0.18);
    }
    border_->hidden = isFan;

    // The fan uses the arrow's strip too. The header parts and note keep their old frames, which
    // does not show because show() has hidden them.
    if (isFan) {
        headerTint_->hidden = true;
        scroll_->setFrame(b);
        scroll_->layout();
        layoutEntries();
        return;
    }

    const Rect header{{r.minX(), r.maxY() - contentHeaderHeight}, {r.width(), contentHeaderHeight}};
    layoutHeaderTint(header);

    // With the back button the title starts 22 points further in, at 34 from the body's edge, 4
    // past the button's end.
    double x = header.minX() + 12;
    if (!backButton_->hidden) {
        backButton_->setFrame({{x - 4, header.midY() - 11}, {22, 22}});
        x += 22;
    }
    // The fitting size depends on the title, which show() sets before layout. In a body 300 wide,
    // an 80-point button spans 210 to 290 and the title gets 210 - 12 - 8 = 190 points. The title
    // keeps at least 20, even if it then runs under the button.
    const Size fit = headerButton_->fittingSize();
    headerButton_->setFrame(
        {{header.maxX() - 10 - fit.width, header.midY() - fit.height / 2}, fit});
    titleLabel_->setFrame(
        {{x, header.midY() - 9}, {std::max(headerButton_->frame().minX() - x - 8, 20.0), 18}});

    double top = header.minY();
    if (!noteLabel_->hidden) {
        top -= StackPresentation::noteHeight;
        noteLabel_->setFrame({{r.minX() + 12, top + 1}, {r.width() - 24, 28}});
    }

    // The entries get what is left beneath the header and note; the height stops at 0 when the
    // body is shorter than those.
    const Rect c{{r.minX(), r.minY()}, {r.width(), std::max(top - r.minY(), 0.0)}};
    scroll_->setFrame(c);
    scroll_->layout();
    layoutEntries();

    const double labelWidth = c.width() - 32;
    const double measured =
        stateLabel_->text.empty()
            ? 0
            : std::ceil(fonts_.measure(stateLabel_->text, contentStateFont, labelWidth).height);
    // The outer maximum comes last, so a content area under 44 points high gives a label of height
    // 0 and not a negative one.
    const double labelHeight = std::max(0.0, std::min(std::min(measured, 400.0), c.height() - 44));
    const Size buttonSize = stateButton_->fittingSize();
    const double buttonShare = stateButton_->hidden ? 0 : buttonSize.height + 8;
    const bool loading = p.state.kind == ContentKind::loading;
    const double spinnerShare = loading ? 22 : 0;
    // Spinner, text and button are centred as one block, placed from the top down. With the middle
    // at 150, a 30-point label and a 20-point button, the block is 58 high: the label spans 149 to
    // 179 and the button 121 to 141.
    top = c.midY() + (buttonShare + labelHeight + spinnerShare) / 2;
    if (loading) {
        spinner_->setFrame({{c.midX() - 8, top - 18}, {16, 16}});
        top -= 22;
    }
    stateLabel_->setFrame({{c.minX() + 16, top - labelHeight}, {labelWidth, labelHeight}});
    if (!stateButton_->hidden) {
        top -= labelHeight + 8;
        stateButton_->setFrame(
            {{c.midX() - buttonSize.width / 2, top - buttonSize.height}, buttonSize});
    }
}

void StackContentView::layoutEntries() {
    StackEntriesView &view = *entries_;
    if (fan()) {
        view.setFrame({{0, 0}, scroll_->bounds().size});
    } else {
        // At least as tall as the visible area: 180 points of content in a 300-point area give
        // 300, while 900 stay 900 and scroll.
        const Size shown = scroll_->contentSize();
        view.setFrame({{0, 0}, {shown.width, std::max(shown.height, view.contentHeight())}});
    }
    scroll_->documentSizeChanged();
    // A new size can bring entries into view without a scroll, so the pictures are asked for here
    // as well.
    view.requestVisibleImages();
}

void StackContentView::layoutHeaderTint(Rect header) {
    const StackPresentation &p = presentation_;
    if (!p.tint || fan()) {
        headerTint_->hidden = true;
        return;
    }
    // The band's view covers the full bounds, so the header and body rectangles can be used in it
    // without conversion.
    headerTint_->setFrame(bounds());
    headerTint_->header = header;
    headerTint_->body = bodyShape(body(bounds(), p.edge));
    headerTint_->color =
        platform::systemColor(systemColor(*p.tint), effectiveAppearance()).withAlpha(0.22);
    headerTint_->hidden = false;
}

void StackContentView::back() {
    if (onBack) {
        onBack();
    }
}

void StackContentView::headerAction() {
    if (onAction) {
        onAction(headerActionOf());
    }
}

void StackContentView::stateAction() {
    // The action is worked out at the click from the presentation then stored; a state without a
    // button sends nothing.
    if (const auto sends = stateButtonAction(); sends && onAction) {
        onAction(*sends);
    }
}

} // namespace moorlane
