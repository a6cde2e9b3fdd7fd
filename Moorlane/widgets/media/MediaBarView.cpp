/*
 * Shows a playback state as three buttons and a line of text, and turns a press into a command.
 * The entries of MediaCommand drive everything: their order gives the buttons' places, their tags
 * and the order of the accessible children. make() constructs the bar and then builds its
 * subviews; update() copies a state into them and into the stored button labels, which the
 * accessible element reads when it is asked for its children. Mouse clicks and accessibility
 * presses both end in pressed(), which calls onCommand.
 */
#include "Moorlane/widgets/media/MediaBarView.h"

#include "Moorlane/support/StringTables.h"
#include "foundation/RawEnum.h"
#include "platform/Platform.h"
#include "platform/access/AccessibleElement.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace moorlane {

namespace {

// Three buttons a step of 30 apart start at 0, 30 and 60, so the last one ends at 88 and the label
// at 96 leaves a gap of 8. A change to the side, the step or the number of commands has to move
// labelX too.
constexpr double buttonSide = 28;
constexpr double buttonStep = 30;
constexpr double labelX = 96;
constexpr double labelHeight = 16;

struct ButtonLook {
    const char *symbol;
    double pointSize;
    std::string label;
};

// Only the middle button depends on the state, so playPause leaves the switch and is handled below
// it. Paused and stopped look the same: both show the play symbol.
ButtonLook lookOf(MediaCommand command, MediaPlaybackState state) {
    switch (command) {
    case MediaCommand::previous:
        return {"backward.fill", 12, StringTables::lookup("Previous Track")};
    case MediaCommand::playPause:
        break;
    case MediaCommand::next:
        return {"forward.fill", 12, StringTables::lookup("Next Track")};
    }
    const char *symbol = state == MediaPlaybackState::playing   ? "pause.fill"
                         : state == MediaPlaybackState::unknown ? "playpause.fill"
                                                                : "play.fill";
    return {symbol, 15, MediaBarView::playPauseLabel(state)};
}

// The only fonts a stage-3 control measures with; a platform without them gets counted ones.
const platform::Fonts &barFonts() {
    if (const platform::Fonts *fonts = platform::Platform::current().fonts.get()) {
        return *fonts;
    }
    // Estimates sizes from the number of bytes and ignores the width limit: five letters at 11
    // points measure 5 × 0.6 × 11 = 33 wide and 1.2 × 11 = 13.2 high.
    struct Counted final : platform::Fonts {
        Size measure(std::string_view text, const platform::Font &font,
                     std::optional<double>) const override {
            return {0.6 * font.size * static_cast<double>(text.size()), 1.2 * font.size};
        }
        double lineHeight(const platform::Font &font) const override { return 1.2 * font.size; }
    };
    // Static, because the function returns a reference and the buttons and the label are built
    // over it.
    static const Counted counted;
    return counted;
}

// A view's frame on screen; the zero rectangle while it is in no window.
Rect screenFrameOf(const platform::View &view) {
    const platform::Window *window = view.window();
    if (window == nullptr) {
        return {};
    }
    // A null target converts to the window's coordinates. Only the origin then needs the step to
    // the screen; the size stays the same.
    const Rect inWindow = view.convertToView(view.bounds(), nullptr);
    return {window->convertToScreen(inWindow.origin), inWindow.size};
}

// An accessible child without state of its own: the owner sets its text, view and press. The view
// is a plain pointer that Element renews at each request for the children, and the parent must
// outlive the leaf.
class LeafElement final : public platform::AccessibleElement {
  public:
    LeafElement(platform::AccessibleRole role, platform::AccessibleElement &parent)
        : role_(role), parent_(parent) {}

    platform::AccessibleRole role() const override { return role_; }
    std::optional<std::string> label() const override { return text; }
    bool enabled() const override { return true; }
    Rect screenFrame() const override { return view ? screenFrameOf(*view) : Rect{}; }
    platform::AccessibleElement *parent() const override { return &parent_; }
    // False tells the caller that nothing was done. The text line has no press function, so it
    // declines every action.
    bool perform(platform::AccessibleAction action) override {
        if (action != platform::AccessibleAction::press || !press) {
            return false;
        }
        press();
        return true;
    }

    std::string text;
    const platform::View *view = nullptr;
    std::function<void()> press;

  private:
    platform::AccessibleRole role_;
    platform::AccessibleElement &parent_;
};

} // namespace

// The bar as an accessible group. The bar owns it, which is why a plain reference back is enough.
// The leaves are made once and reused, so pointers handed out earlier stay valid while the element
// lives; only their text and view are refreshed.
class MediaBarView::Element final : public platform::AccessibleElement {
  public:
    explicit Element(MediaBarView &bar)
        : bar_(bar), line_(platform::AccessibleRole::staticText, *this) {
        for (const auto &entry : rawEnumEntries<MediaCommand>()) {
            auto button = std::make_unique<LeafElement>(platform::AccessibleRole::button, *this);
            const int tag = static_cast<int>(entry.value);
            // Takes the same way as a mouse click, so both obey the checks in pressed().
            button->press = [this, tag] { bar_.pressed(tag); };
            buttons_.push_back(std::move(button));
        }
    }

    platform::AccessibleRole role() const override { return platform::AccessibleRole::group; }
    std::optional<std::string> label() const override { return bar_.accessibilityLabel_; }
    Rect screenFrame() const override { return screenFrameOf(bar_); }
    platform::AccessibleElement *parent() const override { return nullptr; }
    std::vector<platform::AccessibleElement *> children() const override {
        std::vector<platform::AccessibleElement *> shown;
        for (const auto &entry : rawEnumEntries<MediaCommand>()) {
            // Uses the command's value as an index, while the constructor filled the vector in
            // entry order. This holds only while the values count up from 0 in that order.
            auto &button = *buttons_[static_cast<std::size_t>(entry.value)];
            const auto found = bar_.buttons_.find(entry.value);
            // A leaf without a view reports the zero rectangle as its frame.
            button.view = found == bar_.buttons_.end() ? nullptr : found->second.get();
            button.text = bar_.buttonLabel(entry.value);
            shown.push_back(&button);
        }
        // A hidden line is left out altogether, so the bar has three children while nothing is
        // named and four otherwise.
        if (bar_.label_ && !bar_.label_->hidden) {
            line_.view = bar_.label_.get();
            line_.text = bar_.label_->text;
            shown.push_back(&line_);
        }
        return shown;
    }

  private:
    MediaBarView &bar_;
    std::vector<std::unique_ptr<LeafElement>> buttons_;
    // Mutable because children() is const but refreshes the line's text and view.
    mutable LeafElement line_;
};

std::shared_ptr<MediaBarView> MediaBarView::make(Rect frame) {
    // Two steps, because build() calls shared_from_this(), which works only once a shared pointer
    // owns the bar. The private Made type keeps other code from calling the public constructor
    // directly.
    auto bar = std::make_shared<MediaBarView>(Made{}, frame);
    bar->build();
    return bar;
}

MediaBarView::MediaBarView(Made, Rect frame) { setFrame(frame); }

// Defined here, where Element is a complete type; the unique pointer to it could not be destroyed
// from the header.
MediaBarView::~MediaBarView() = default;

void MediaBarView::build() {
    const platform::Fonts &fonts = barFonts();
    for (const auto &entry : rawEnumEntries<MediaCommand>()) {
        auto button = std::make_shared<platform::PushButton>(fonts);
        button->bezel = platform::PushButton::Bezel::borderless;
        const int tag = static_cast<int>(entry.value);
        // The bar owns the button and the button owns this action, so a strong pointer would keep
        // both alive for good.
        button->action = [weak = std::weak_ptr<MediaBarView>(
                              std::static_pointer_cast<MediaBarView>(shared_from_this())),
                          tag] {
            if (const auto bar = weak.lock()) {
                bar->pressed(tag);
            }
        };
        // Added before the move below, which leaves the local pointer empty.
        addSubview(button);
        buttons_[entry.value] = std::move(button);
    }
    label_ = std::make_shared<platform::Label>(fonts);
    label_->font = platform::Font::system(11, platform::FontWeight::medium);
    label_->truncatesMiddle = true;
    addSubview(label_);
    element_ = std::make_unique<Element>(*this);
    // Last, as it fills the buttons and the label made above. The argument is the bar's own
    // member, which update() then assigns to itself.
    update(nowPlaying_);
}

// Changes only the name and the spoken group label, nothing visible. The group label is empty
// until this is called.
void MediaBarView::configure(const std::string &appName) {
    appName_ = appName;
    accessibilityLabel_ = formatText("Playback in %@", {appName});
}

void MediaBarView::update(const MediaNowPlaying &nowPlaying) {
    nowPlaying_ = nowPlaying;
    const platform::Symbols *symbols = platform::Platform::current().symbols.get();
    for (const auto &entry : rawEnumEntries<MediaCommand>()) {
        const auto found = buttons_.find(entry.value);
        if (found == buttons_.end()) {
            continue;
        }
        ButtonLook look = lookOf(entry.value, nowPlaying.state());
        found->second->image =
            symbols ? symbols->image(look.symbol, look.pointSize, platform::FontWeight::semibold)
                    : nullptr;
        // The tooltip takes a copy first, because the next line moves the label into the map.
        found->second->toolTip = look.label;
        buttonLabels_[entry.value] = std::move(look.label);
    }
    const std::optional<std::string> line = nowPlaying.line();
    label_->text = line.value_or("");
    // The label is cut in the middle when it is too long, so the tooltip carries the full line.
    label_->toolTip = line.value_or("");
    label_->hidden = !line;
}

void MediaBarView::layout() {
    const double h = bounds().height();
    const double w = bounds().width();
    // Rounded so the buttons sit on whole points: a height of 36 gives (36 − 28) / 2 = 4, and 35
    // gives 3.5, which also becomes 4.
    const double buttonY = std::round((h - buttonSide) / 2);
    double x = 0;
    for (const auto &entry : rawEnumEntries<MediaCommand>()) {
        if (const auto found = buttons_.find(entry.value); found != buttons_.end()) {
            found->second->setFrame({{x, buttonY}, {buttonSide, buttonSide}});
        }
        // Advances even when a command has no button, so the others keep their places.
        x += buttonStep;
    }
    // The label takes what is left of the width: 200 leaves 104, and a bar narrower than 96 gives
    // a width of 0 instead of a negative one.
    label_->setFrame(
        {{labelX, std::round((h - labelHeight) / 2)}, {std::max(0.0, w - labelX), labelHeight}});
}

platform::AccessibleElement *MediaBarView::accessibilityElement() { return element_.get(); }

std::string MediaBarView::playPauseLabel(MediaPlaybackState state) {
    switch (state) {
    case MediaPlaybackState::playing:
        return StringTables::lookup("Pause");
    case MediaPlaybackState::paused:
    case MediaPlaybackState::stopped:
        return StringTables::lookup("Play");
    case MediaPlaybackState::unknown:
        break;
    }
    return StringTables::lookup("Play or Pause");
}

void MediaBarView::pressed(int tag) {
    const auto commands = rawEnumEntries<MediaCommand>();
    // The tag is a position in the entries. One outside them, or a press while no handler is set,
    // is ignored.
    if (tag < 0 || static_cast<std::size_t>(tag) >= commands.size() || !onCommand) {
        return;
    }
    onCommand(commands[static_cast<std::size_t>(tag)].value);
}

std::string MediaBarView::buttonLabel(MediaCommand command) const {
    // A command without a stored label gives an empty text, not an error.
    const auto found = buttonLabels_.find(command);
    return found == buttonLabels_.end() ? std::string() : found->second;
}

} // namespace moorlane
