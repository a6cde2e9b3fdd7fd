/*
 * Finds, scrolls to and highlights the setting named by a jump request. Anchors report their
 * identifiers upward as a preference; the host stores them in a shared map and hands it, with the
 * highlight state, to a JumpRun started by a task keyed on the request's identifier. The run looks
 * up its anchors in that map, scrolls, and writes the highlight state, which the host passes down
 * through the environment for the matching anchor to draw. Anchor and request must build
 * identifiers with the same scope, or the lookup misses.
 */
#include "QuilletUI/SettingsJump.h"

#include "QuilletUI/SettingsStyles.h"
#include "platform/InstalledPlatform.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

// Each wait starts when the one before it ends. A target found at the first look lights at 0.12 +
// 0.03 = 0.15 s and goes dark at 2.15 s; found at the second, it lights at 0.12 + 0.35 + 0.03 =
// 0.5 s and goes dark at 2.5 s.
constexpr double firstLook = 0.12;
constexpr double secondLook = 0.35;
constexpr double showAfter = 0.03;
constexpr double shownFor = 2.0;

using HighlightState = ui::State<std::optional<SettingsHighlight>>;

// One run of the jump host for one request: a chain of waits on the task's scope, each of
// which ends the run when the task was cancelled meanwhile.
class JumpRun final : public std::enable_shared_from_this<JumpRun> {
  public:
    JumpRun(ui::TaskScope &scope, HighlightState highlight,
            std::shared_ptr<const ProbeFrames> drawn, SettingsJumpRequest request,
            ui::ScrollProxy proxy)
        : scope_(scope), highlight_(std::move(highlight)), drawn_(std::move(drawn)),
          request_(std::move(request)), proxy_(std::move(proxy)) {}

    // Needs a shared_ptr owner: shared_from_this throws without one, so this can't move into the
    // constructor. Each pending wait holds self, which keeps the run alive after the caller's
    // pointer is gone.
    void start() {
        const auto self = shared_from_this();
        scope_.after(firstLook, [self] { self->look(true); });
    }

  private:
    // Runs at most twice for a request: the first pass can schedule the second, and the second
    // schedules no further look.
    void look(bool firstPass) {
        const std::vector<std::string> &anchors = request_.anchors;
        std::optional<std::string> target;
        if (firstPass) {
            // The first look settles for nothing but the target itself.
            if (!anchors.empty() && drawn_->count(anchors.front())) {
                target = anchors.front();
            }
        } else {
            // Searches in the request's order of preference. With anchors {A, B, C} of which B and
            // C are drawn, the first look finds nothing and this one picks B.
            const auto found =
                std::find_if(anchors.begin(), anchors.end(),
                             [this](const std::string &id) { return drawn_->count(id) != 0; });
            if (found != anchors.end()) {
                target = *found;
            }
        }
        const auto self = shared_from_this();
        if (target) {
            scroll(*target);
            // The identifier is stored with visible false, so no anchor draws as active until show
            // runs, after the scroll has been asked for.
            setHighlight(SettingsHighlight{*target, false});
            // target is a local that ends with this call, so the wait carries its own copy of the
            // identifier.
            scope_.after(showAfter, [self, id = *target] { self->show(id); });
        } else if (firstPass) {
            scope_.after(secondLook, [self] { self->look(false); });
        } else if (!anchors.empty()) {
            // With an empty anchor list the run ends here without a scroll.
            scroll(anchors.back());
        }
    }

    void show(const std::string &id) {
        setHighlight(SettingsHighlight{id, true});
        const platform::Platform *live = platform::installedPlatform();
        // Without an installed platform or its accessibility service the highlight still shows;
        // just the announcement is dropped.
        if (live && live->accessibility) {
            live->accessibility->announce(request_.title, platform::AnnouncementPriority::high);
        }
        const auto self = shared_from_this();
        // The identifier stays and visible alone turns false; the stored highlight is dropped when
        // the next run starts and clears the state.
        scope_.after(shownFor, [self, id] { self->setHighlight(SettingsHighlight{id, false}); });
    }

    void scroll(const std::string &id) {
        // Under reduced motion animation returns no value, while scrollTo still takes a string,
        // hence the fallback.
        proxy_.scrollTo(id, ui::UnitPoint::center(),
                        SettingsMotion::animation("easeInOut 0.3").value_or(""));
    }

    void setHighlight(std::optional<SettingsHighlight> highlight) {
        // An equal value is not written again, which spares a needless state change.
        if (highlight_.get() != highlight) {
            highlight_.set(std::move(highlight));
        }
    }

    // Held by reference: the scope has to outlive every wait that uses this run.
    ui::TaskScope &scope_;
    HighlightState highlight_;
    // The host's own map, not a snapshot, so reports that arrive between the two looks are there
    // for the second.
    std::shared_ptr<const ProbeFrames> drawn_;
    SettingsJumpRequest request_;
    ui::ScrollProxy proxy_;
};

} // namespace

std::string SettingsJumpRequest::anchorID(std::string_view id,
                                          const std::optional<std::string> &scope) {
    if (!scope) {
        return std::string(id);
    }
    return *scope + "/" + std::string(id);
}

const ui::EnvironmentKey<std::optional<std::string>> &settingsAnchorScopeKey() {
    static const ui::EnvironmentKey<std::optional<std::string>> key{"settingsAnchorScope",
                                                                    std::nullopt};
    return key;
}

const ui::EnvironmentKey<std::optional<SettingsJumpRequest>> &settingsJumpKey() {
    static const ui::EnvironmentKey<std::optional<SettingsJumpRequest>> key{"settingsJump",
                                                                            std::nullopt};
    return key;
}

const ui::EnvironmentKey<std::optional<SettingsHighlight>> &settingsHighlightKey() {
    static const ui::EnvironmentKey<std::optional<SettingsHighlight>> key{"settingsHighlight",
                                                                          std::nullopt};
    return key;
}

const ui::PreferenceKey<ProbeFrames> &settingsAnchorsKey() {
    static const ui::PreferenceKey<ProbeFrames> key{
        "SettingsAnchorsKey", {}, [](ProbeFrames current, ProbeFrames next) {
            // The entry already in current wins unless its rectangle is zero: {a: zero} merged
            // with {a: R} gives R, while {a: R} merged with {a: S} keeps R.
            for (auto &entry : next) {
                const auto found = current.find(entry.first);
                if (found == current.end()) {
                    current.insert(std::move(entry));
                } else if (found->second == Rect{}) {
                    found->second = entry.second;
                }
            }
            return current;
        }};
    return key;
}

ui::Props settingsHighlightBackground(bool active, bool increasedContrast,
                                      platform::Appearance scheme) {
    const bool increased = OutlineStyle::isIncreased(increasedContrast);
    const platform::Color accent = accentColor(scheme);
    const platform::Color primary = primaryColor(scheme);
    const std::optional<std::string> animation = SettingsMotion::animation("easeInOut 0.35");
    // The animation's name is fixed in this function, so whether there is one is all that a kept
    // look has to record about it.
    const bool moving = animation.has_value();
    // Every anchored row asks at every rebuild, nearly always with the same few answers: the
    // looks last made are kept, by everything that goes into them.
    struct Made {
        bool active;
        bool increased;
        platform::Color accent;
        platform::Color primary;
        bool moving;
        ui::Props look;
    };
    // One list per thread, so no lock is needed. The colours are part of the comparison, so a
    // changed accent or label colour misses and gets a look of its own.
    thread_local std::vector<Made> made;
    for (const Made &m : made) {
        if (m.active == active && m.increased == increased && m.accent == accent &&
            m.primary == primary && m.moving == moving) {
            return m.look;
        }
    }
    // An inactive look is the same shape at opacity 0, not an absent background, so switching
    // between the two changes opacities and nothing else.
    const double fill = active ? 0.22 : 0.0;
    const double stroke = active ? (increased ? 0.9 : 0.45) : 0.0;
    const double width = increased ? 2.0 : 1.0;
    // The opacities multiply the colour's own alpha: an accent of alpha 0.5 fills at 0.5 * 0.22 =
    // 0.11 while active.
    ui::Props look = kitPaint({{"role", std::string("highlight")},
                               {"continuous", true},
                               {"fill", std::string("accent")},
                               {"fillOpacity", fill},
                               {"stroke", std::string("primary")},
                               {"strokeOpacity", stroke},
                               {"strokeInside", true},
                               {"lineWidth", width},
                               {"accessibilityHidden", true}},
                              {.shape = ui::ShapeKind::roundedRectangle,
                               .cornerRadius = 6,
                               .fill = accent.withAlpha(accent.alpha * fill),
                               .stroke = primary.withAlpha(primary.alpha * stroke),
                               .strokeWidth = width,
                               .outset = 4});
    if (animation) {
        look["animation"] = *animation;
    }
    // A handful of answers at most; past that the oldest makes room.
    if (made.size() >= 8) {
        // Oldest by insertion, as a hit doesn't move its entry. Erasing before the push keeps the
        // list at eight or fewer.
        made.erase(made.begin());
    }
    made.push_back(Made{active, increased, accent, primary, moving, look});
    return look;
}

// Pass false for highlights when the caller draws the background itself, as a section's header
// does; the identifier is reported either way.
ui::Node settingsAnchorMarker(ui::Node content, std::string title, bool highlights) {
    return ui::component("settingsAnchor", [content = std::move(content), title = std::move(title),
                                            highlights](ui::Context &ctx) {
        const ui::Environment &environment = ctx.environment();
        const std::string id =
            SettingsJumpRequest::anchorID(title, environment.get(settingsAnchorScopeKey()));
        ui::Node row = content;
        if (highlights) {
            const std::optional<SettingsHighlight> &shown = environment.get(settingsHighlightKey());
            const bool active = shown && shown->id == id && shown->visible;
            row = ui::Node(std::move(row).background(settingsHighlightBackground(
                active, environment.increasedContrast, environment.colorScheme)));
        }
        // Only the identifier's presence counts for a jump: without probing no geometry is
        // measured and the anchor reports the zero rectangle.
        Rect drawnAt{};
        if (LayoutProbe::isEnabled()) {
            // The rectangle is kept in state because it arrives after the build that made the
            // anchor: the first build reports zero, a later one the stored value. Comparing before
            // the write keeps an unchanged rectangle from causing one rebuild after another.
            ui::State<std::optional<Rect>> frame =
                ctx.state<std::optional<Rect>>("frame", std::nullopt);
            drawnAt = frame.get().value_or(Rect{});
            row = ui::Node(std::move(row).onGeometry([frame](Rect now) mutable {
                if (frame.get() != std::optional<Rect>(now)) {
                    frame.set(now);
                }
            }));
        }
        // One identifier goes to id, anchor and the preference, so a name the host finds among the
        // reports is also the name it can hand to scrollTo.
        return std::move(row).id(id).anchor(id).preference(settingsAnchorsKey(),
                                                           ProbeFrames{{id, drawnAt}});
    });
}

ui::Node settingsAnchor(ui::Node content, std::string id) {
    return settingsAnchorMarker(std::move(content), std::move(id), true);
}

ui::Node settingsJumpHost(ui::Node content) {
    return ui::component("settingsJumpHost", [content = std::move(content)](ui::Context &ctx) {
        HighlightState highlight = ctx.state<std::optional<SettingsHighlight>>("highlight", {});
        // What the anchors reported last; read by a run when it looks, so it needs no rebuild.
        const std::shared_ptr<ProbeFrames> drawn =
            ctx.state<std::shared_ptr<ProbeFrames>>("drawn", std::make_shared<ProbeFrames>()).get();
        const std::optional<SettingsJumpRequest> request = ctx.environment().get(settingsJumpKey());
        return ui::scrollReader([content, highlight, drawn, request](ui::ScrollProxy proxy) {
            return ui::Node(content)
                .environment(settingsHighlightKey(), highlight.get())
                .onPreferenceChange(settingsAnchorsKey(),
                                    [drawn](const ProbeFrames &now) {
                                        *drawn = now;
                                        LayoutProbe::recordAnchors(now);
                                    })
                .task(request ? request->id.text() : std::string(),
                      [highlight, drawn, request, proxy](ui::TaskScope &scope) mutable {
                          // Every run starts by clearing the highlight.
                          if (highlight.get()) {
                              highlight.set(std::nullopt);
                          }
                          if (request) {
                              // The run gets its own copy of the request, so a later change in the
                              // environment doesn't reach a run that has begun.
                              std::make_shared<JumpRun>(scope, highlight, drawn, *request, proxy)
                                  ->start();
                          }
                      });
        });
    });
}

} // namespace moorlane
