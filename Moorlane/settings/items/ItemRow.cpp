/*
 * Draws one row of a dock's item list and connects its buttons, context menu and accessibility
 * actions to the callbacks its host supplied. body() copies the row into a component, which keeps
 * only hover, popover and focus state and derives the rest from the entry at each draw. The row
 * speaks as a single accessibility element and ignores its children, so the commands behind its
 * buttons and menu are offered again as accessibility actions. The two functions at the end add
 * those for options and icons.
 */
#include "Moorlane/settings/items/ItemRow.h"

#include "Moorlane/settings/pages/PreviewRevealsControls.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"

#include <utility>

namespace moorlane {

namespace {

constexpr const char *notFoundTip =
    "Not found – the app was moved or deleted. You can remove this item or add the app again.";
constexpr const char *unreadableTip = "The custom icon can’t be read. The standard icon is shown.";

// Replaces the alpha and does not scale it. A caller that wants to keep a colour's own
// transparency multiplies it in first, as icon() does: a secondary colour with alpha 0.5, taken at
// 0.6, is passed here as 0.3.
platform::Color itemRowAlpha(platform::Color color, double alpha) {
    color.alpha = alpha;
    return color;
}

// Title and tip are untranslated keys that are looked up here, so callers must not translate them
// first. The fixed size keeps the warning whole in a narrow row; the item's title and detail,
// which can be truncated, give way instead.
ui::Node rowWarningLabel(const std::string &title, const std::string &symbol, const char *tip,
                         platform::Appearance scheme) {
    return settingsFont(ui::label(StringTables::lookup(title), symbol), ui::TextStyle::subheadline)
        .foreground(ItemRow::warningColor(scheme))
        .fixedSize()
        .help(StringTables::lookup(tip));
}

// The states can hold at once, and the first match wins: dragged, then cursor, then hovering. A
// row under the pointer that also has the cursor therefore shows the cursor's fill and stroke.
ui::Paint itemRowPaint(bool dragged, bool cursor, bool hovering, platform::Appearance scheme) {
    ui::Paint paint{.shape = ui::ShapeKind::roundedRectangle, .cornerRadius = 6};
    const bool dark = scheme == platform::Appearance::dark;
    if (dragged) {
        // Opaque in both appearances, because a dragged row passes over its neighbours and their
        // text would show through a translucent fill.
        paint.fill = dark ? platform::Color{0.28, 0.28, 0.28, 1} : platform::Color{1, 1, 1, 1};
        paint.shadow = ui::Shadow{.color = {0, 0, 0, 0.25}, .radius = 5, .x = 0, .y = 2};
    } else if (cursor) {
        paint.fill = itemRowAlpha(accentColor(scheme), 0.18);
        paint.stroke = itemRowAlpha(accentColor(scheme), 0.8);
        paint.strokeWidth = 1.5;
    } else if (hovering) {
        paint.fill = itemRowAlpha(primaryColor(scheme), 0.05);
    } else {
        paint.fill = platform::Color{0, 0, 0, 0};
    }
    return paint;
}

// The frame and the rectangular content shape make the whole 24 point square respond to clicks,
// not just the drawn parts of the symbol.
ui::Node rowSymbolButton(const std::string &symbol, std::function<void()> action) {
    return ui::button(ui::image(symbol).frame(24, 24).contentShape("rectangle"), std::move(action))
        .buttonStyle(ui::ButtonStyle::borderless);
}

} // namespace

std::string ItemRow::title(const DockEntry &entry) {
    return entry.kind == DockItemKind::separator ? StringTables::lookup("Separator") : entry.title;
}

std::string ItemRow::accessibilityName(const DockEntry &entry,
                                       const std::optional<ItemIconActions> &iconActions) {
    const std::string shown = title(entry);
    // Missing outranks detail, so an entry with both is called "Title, not found" and its detail
    // is not spoken. The icon warning below is added to whichever name was chosen, so a missing
    // entry with an unreadable icon tells of both.
    std::string name = entry.isMissing ? formatText("%@, not found", {shown})
                       : entry.detail  ? formatText("%@, %@", {shown, *entry.detail})
                                       : shown;
    if (iconActions && iconActions->isUnreadable) {
        name = formatText("%@, %@", {name, StringTables::lookup(unreadableTip)});
    }
    return name;
}

platform::Color ItemRow::warningColor(platform::Appearance scheme) {
    return StatusColor::warning(scheme);
}

// The kind is tested before the picture, so a separator or a spacer is drawn as a shape even if
// its entry carries an icon. Other kinds show their picture, or a dashed placeholder when they
// have none.
ui::Node ItemRow::icon(const DockEntry &entry, const ui::Environment &environment) {
    const platform::Color secondary = SettingsSecondaryStyle::resolve(environment);
    if (entry.kind == DockItemKind::separator) {
        return ui::shape({.shape = ui::ShapeKind::capsule,
                          .fill = itemRowAlpha(secondary, secondary.alpha * 0.6)})
            .frame(1.5, 16);
    }
    if (entry.kind == DockItemKind::spacer) {
        const bool small = entry.spacerSize == SpacerSize::small;
        // A dashed outline hints at the gap's size: 10 points wide for a small spacer and 18 for
        // the others, all 16 high. Only the flexible one gets arrows on top, which tell it from
        // another spacer of the same width.
        ui::Node outline = ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                      .cornerRadius = 3,
                                      .stroke = itemRowAlpha(secondary, secondary.alpha * 0.8),
                                      .strokeWidth = 1,
                                      .dash = {3, 2}})
                               .frame(small ? 10 : 18, 16);
        if (entry.spacerSize == SpacerSize::flexible) {
            return std::move(outline).overlay(
                withFont(ui::image("arrow.left.and.right"),
                         platform::Font{.size = 7, .weight = platform::FontWeight::semibold})
                    .foreground(ui::Shade::secondary));
        }
        return outline;
    }
    // The picture the dock draws for the tile.
    if (entry.icon) {
        return ui::image(entry.icon).frame(20, 20).accessibilityHidden().probe("row.icon");
    }
    return ui::image("app.dashed").frame(20, 20);
}

ui::Node ItemRow::body() const {
    // The component's closure can run after this call has returned, when a temporary row is
    // already gone. It therefore holds a copy and never refers to this.
    const ItemRow row = *this;
    return ui::component("ItemRow", [row](ui::Context &ctx) {
        ui::State<bool> hovering = ctx.state<bool>("hovering", false);
        ui::State<bool> showsOptions = ctx.state<bool>("showsOptions", false);
        ui::FocusState<bool> removeFocused = ctx.focusState<bool>("removeFocused");
        const platform::Appearance scheme = ctx.environment().colorScheme;
        const bool revealed = ctx.environment().get(previewRevealsControlsKey());
        const std::string shown = title(row.entry);
        // Spacers and separators hold no application or document of their own, so their titles are
        // drawn in the secondary shade.
        const bool quiet =
            row.entry.kind == DockItemKind::spacer || row.entry.kind == DockItemKind::separator;

        std::vector<ui::Node> content;
        content.push_back(
            settingsFont(ui::image("line.3.horizontal"), 10, platform::FontWeight::medium)
                .foreground(ui::Shade::secondary)
                .opacity(0.5)
                .frame({.width = 14})
                .accessibilityHidden());
        // Icons differ in width, from a 1.5 point separator line to a 20 point picture. The common
        // frame gives them one column, so the titles of all rows start at the same place.
        content.push_back(icon(row.entry, ctx.environment()).frame(20, 20));
        // The higher layout priority gives the title its space before the detail. When it still
        // does not fit, the middle is cut so that the beginning and the end stay readable, and the
        // tooltip holds the full text.
        content.push_back(settingsFont(ui::text(shown), 13)
                              .foreground(quiet ? ui::Shade::secondary : ui::Shade::primary)
                              .lineLimit(1)
                              .truncation(ui::Truncation::middle)
                              .help(shown)
                              .layoutPriority(1));
        if (row.entry.detail) {
            content.push_back(settingsFont(ui::text(*row.entry.detail), 11.5)
                                  .foreground(SettingsSecondaryStyle::resolve(ctx.environment()))
                                  .lineLimit(1)
                                  .truncation(ui::Truncation::tail)
                                  .help(*row.entry.detail));
        }
        if (row.entry.isMissing) {
            content.push_back(
                rowWarningLabel("Not found", "questionmark.circle.fill", notFoundTip, scheme));
        }
        // Independent of the missing test above, so a row can carry both warnings.
        if (row.iconActions && row.iconActions->isUnreadable) {
            content.push_back(rowWarningLabel("Icon can’t be read", "exclamationmark.triangle.fill",
                                              unreadableTip, scheme));
        }
        content.push_back(ui::spacer(4));
        const std::function<void()> showPopover = [showsOptions] {
            // A captured handle is const inside this lambda, so a copy is made to call set. The
            // copy stands for the same state, and setting it opens the popover bound to it below.
            ui::State<bool> shown = showsOptions;
            shown.set(true);
        };
        if (row.options) {
            const ItemOptions options = *row.options;
            const std::string label = formatText("Options for “%@”", {shown});
            ui::Node button = rowSymbolButton("slider.horizontal.3",
                                              [options, showPopover] {
                                                  // The kind alone decides what a click does. An
                                                  // action without a function is ignored and does not
                                                  // fall back to a popover.
                                                  if (options.kind == ItemOptions::Kind::action) {
                                                      if (options.action) {
                                                          options.action();
                                                      }
                                                  } else {
                                                      showPopover();
                                                  }
                                              })
                                  .help(label)
                                  .accessibilityLabel(label);
            // The popover's content is built each time the row is drawn, not when it opens, so the
            // host's builder should be cheap and free of side effects. An empty node takes its
            // place for an action or when no builder was given.
            ui::Node popover = options.kind == ItemOptions::Kind::popover && options.popover
                                   ? options.popover()
                                   : ui::empty();
            content.push_back(std::move(button).popover(showsOptions.binding(), ui::Edge::trailing,
                                                        std::move(popover)));
        }
        // The button is made transparent instead of being left out. The row's layout then stays
        // the same as the pointer comes and goes, and the button remains there to receive keyboard
        // focus, which in turn makes it visible. The environment flag shows it without hover or
        // focus.
        const bool removeVisible =
            hovering.get() || removeFocused.get().value_or(false) || revealed;
        content.push_back(rowSymbolButton("minus.circle.fill", row.remove)
                              .help(StringTables::lookup("Remove from Dock"))
                              .accessibilityLabel(formatText("Remove “%@”", {shown}))
                              .focused(removeFocused, true)
                              .opacity(removeVisible ? 1 : 0)
                              .anchor("row.remove"));

        const ItemRow menuRow = row;
        ui::Node node =
            ui::hstack({.align = ui::Alignment::center, .spacing = 8}, std::move(content))
                .padding({.leading = 10, .trailing = 6})
                .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
                .background(ui::shape(itemRowPaint(row.isDragged, row.isCursor && !row.isDragged,
                                                   hovering.get(), scheme))
                                .padding({.leading = 4, .trailing = 4}))
                .contentShape("rectangle")
                .onHover([hovering](bool inside) {
                    ui::State<bool> state = hovering;
                    state.set(inside);
                })
                .contextMenu([menuRow] {
                    // Starts from the host's extras, so they stay at the top, and the row's own
                    // items follow. The icon items and their divider appear only if the row has
                    // icon commands.
                    std::vector<ui::MenuItem> items = menuRow.contextExtras;
                    if (menuRow.iconActions) {
                        items.push_back({.title = StringTables::lookup("Choose Icon…"),
                                         .action = menuRow.iconActions->choose});
                        // Without a reset function this item stays in the menu but is disabled.
                        // The matching accessibility action is left out altogether in that case.
                        items.push_back({.title = StringTables::lookup("Use Standard Icon"),
                                         .action = menuRow.iconActions->reset,
                                         .enabled = static_cast<bool>(menuRow.iconActions->reset)});
                        items.push_back(ui::menuDivider());
                    }
                    items.push_back({.title = StringTables::lookup("Move Up"),
                                     .action = menuRow.moveUp,
                                     .enabled = menuRow.canMoveUp});
                    items.push_back({.title = StringTables::lookup("Move Down"),
                                     .action = menuRow.moveDown,
                                     .enabled = menuRow.canMoveDown});
                    items.push_back(ui::menuDivider());
                    items.push_back({.title = StringTables::lookup("Remove from Dock"),
                                     .action = menuRow.remove,
                                     .destructive = true});
                    return items;
                })
                .accessibilityElement(ui::AccessibilityChildren::ignore)
                .accessibilityLabel(accessibilityName(row.entry, row.iconActions))
                .accessibilityValue(formatText("%d of %d", {static_cast<long long>(row.position),
                                                            static_cast<long long>(row.count)}));
        // The cursor is otherwise only painted. The selected trait passes it on to assistive
        // technology.
        if (row.isCursor) {
            node =
                ui::Node(std::move(node).accessibilityAddTraits(ui::AccessibilityTrait::selected));
        }
        // These actions are attached to each row, even where a move is impossible, so the handlers
        // check for themselves. On the first row of a list "Move Up" calls nothing and returns
        // false; true is returned only after the callback was called.
        node = ui::Node(std::move(node)
                            .accessibilityAction(StringTables::lookup("Move Up"),
                                                 [row] {
                                                     if (!row.canMoveUp || !row.moveUp) {
                                                         return false;
                                                     }
                                                     row.moveUp();
                                                     return true;
                                                 })
                            .accessibilityAction(StringTables::lookup("Move Down"),
                                                 [row] {
                                                     if (!row.canMoveDown || !row.moveDown) {
                                                         return false;
                                                     }
                                                     row.moveDown();
                                                     return true;
                                                 })
                            .accessibilityAction(StringTables::lookup("Remove from Dock"), [row] {
                                if (!row.remove) {
                                    return false;
                                }
                                row.remove();
                                return true;
                            }));
        // Receives the same showPopover as the options button, so both ways open the one popover
        // anchored at that button.
        node = optionsAccessibilityAction(std::move(node), row.options, showPopover);
        return iconAccessibilityActions(std::move(node), row.iconActions);
    });
}

// Follows the same choice by kind as the options button, for users who cannot reach that button
// because the row's children are hidden from accessibility. The content is taken over and handed
// back, so callers must go on with the returned node.
ui::Node optionsAccessibilityAction(ui::Node content, const std::optional<ItemOptions> &options,
                                    std::function<void()> showPopover) {
    if (!options) {
        return content;
    }
    // The options are copied into the action, since the reference passed in need not live as long
    // as the node.
    return std::move(content).accessibilityAction(
        StringTables::lookup("Options"), [options = *options, showPopover] {
            if (options.kind == ItemOptions::Kind::action) {
                if (options.action) {
                    options.action();
                }
            } else if (showPopover) {
                showPopover();
            }
            return true;
        });
}

ui::Node iconAccessibilityActions(ui::Node content, const std::optional<ItemIconActions> &actions) {
    if (!actions) {
        return content;
    }
    // Only the function itself is captured, so the action does not depend on the lifetime of the
    // caller's actions.
    ui::Node node = std::move(content).accessibilityAction(StringTables::lookup("Choose Icon…"),
                                                           [choose = actions->choose] {
                                                               if (choose) {
                                                                   choose();
                                                               }
                                                               return true;
                                                           });
    // The action is added only when there is something to reset, so its handler can call the
    // function without testing it.
    if (actions->reset) {
        node = ui::Node(std::move(node).accessibilityAction(
            StringTables::lookup("Use Standard Icon"), [reset = actions->reset] {
                reset();
                return true;
            }));
    }
    return node;
}

} // namespace moorlane
