/*
 * Carries a settings search from typing to arrival: a text field takes the query, a list shows the
 * ranked hits, and a picked hit becomes a change of page, dock and scroll target. The field and
 * the list don't call each other; they report submit, move-down, pick and leave through callbacks
 * and bindings that their owner supplies. Both key handlers return true for a key they have used
 * up and false for one that should travel on. The jump sets the page first, then the dock, then
 * the defaults group, and posts its request last, once what the request refers to has been chosen.
 */
#include "Moorlane/settings/search/SettingsSearchViews.h"

#include "Moorlane/settings/controls/SymbolBadge.h"
#include "Moorlane/settings/shell/SidebarRowTitle.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsStyles.h"
#include "core/model/DockConfig.h"
#include "platform/input/KeyCodes.h"

#include <algorithm>

namespace moorlane {

// Leaves the page, the dock and the current request alone if the entry's page isn't offered or the
// jump is a repeat. After that the page has changed for good, and the remaining steps end either
// in one requestJump or in withdrawJump. The offered check comes first, so an entry that can't be
// reached never gets to the repeat check.
void SettingsSearchJump::jump(const SettingsSearchEntry &entry) const {
    const std::vector<std::string> offered = pages();
    if (std::find(offered.begin(), offered.end(), entry.page) == offered.end()) {
        return;
    }
    if (isRepeatedJump(entry.id())) {
        return;
    }
    setPage(entry.page);
    // The dock kind counts only on the Docks page; an entry without one keeps whatever dock is
    // selected.
    if (entry.page == "docks" && entry.dock) {
        const SettingsSearchDock kind = *entry.dock;
        const std::optional<DockConfig> selected = selectedDock();
        // A selected dock that already fits stays selected. With docks A, B and C, where B and C
        // fit and C is selected, the jump stays on C; with A selected it moves to B, the first
        // that fits.
        if (!selected || !matches(kind, *selected)) {
            const std::vector<DockConfig> all = docks();
            const auto fitting =
                std::find_if(all.begin(), all.end(),
                             [kind](const DockConfig &dock) { return matches(kind, dock); });
            if (fitting != all.end()) {
                // Only the selection changes here; control then falls through to the ordinary
                // request at the end.
                select(*fitting);
            } else if (kind == SettingsSearchDock::tabs ||
                       kind == SettingsSearchDock::editableList) {
                // No dock shows a list of its own: lead to the row where a dock's content is
                // chosen, on the first dock that is not an Action Pad.
                const auto regular = std::find_if(all.begin(), all.end(), [](const DockConfig &d) {
                    // An unset actionPad counts as not being an Action Pad.
                    return !d.actionPad.value_or(false);
                });
                if (regular == all.end()) {
                    withdrawJump();
                    return;
                }
                select(*regular);
                const std::string content = StringTables::lookup("What does this dock show?");
                // This request replaces the entry's own: it aims at the content row, opens no
                // disclosure rows and carries that row's title instead of the hit's. The return
                // keeps the entry's own request from being posted over it.
                requestJump(
                    SettingsJumpRequest{Uuid::random(),
                                        {SettingsJumpRequest::anchorID(content, std::nullopt)},
                                        {},
                                        content});
                return;
            } else {
                // Other kinds have no substitute row, so the user stays on the page just opened
                // and no jump is requested.
                withdrawJump();
                return;
            }
        }
    }
    // The header is tested by its kind, so picking it opens the group whatever its inDefaults
    // says.
    if (entry.inDefaults || entry.kind == SettingsSearchEntry::Kind::defaultsHeader) {
        expandDefaults();
    }
    const std::vector<std::string> anchors = entry.anchors();
    if (anchors.empty()) {
        withdrawJump();
        return;
    }
    requestJump(SettingsJumpRequest{Uuid::random(), anchors, entry.opens, entry.title});
}

// Return and the down arrow are used up even when their callback is empty. Escape is used up only
// if there was text to clear, and body() relies on that false to know when to give up focus.
bool SettingsSearchField::key(std::uint16_t keyCode, const ui::Binding<std::string> &text,
                              const std::function<void()> &onSubmit,
                              const std::function<void()> &onMoveDown) {
    switch (keyCode) {
    case platform::KeyCode::returnKey:
        if (onSubmit) {
            onSubmit();
        }
        return true;
    case platform::KeyCode::downArrow:
        if (onMoveDown) {
            onMoveDown();
        }
        return true;
    case platform::KeyCode::escape:
        // An empty field leaves Escape to the window.
        if (text.get().empty()) {
            return false;
        }
        text.set("");
        return true;
    default:
        return false;
    }
}

ui::Node SettingsSearchField::body() const {
    return ui::component("SettingsSearchField", [text = text, submit = onSubmit,
                                                 moveDown = onMoveDown, request = focusRequest,
                                                 owned = focused](ui::Context &ctx) {
        // Made with the request in force, so showing the field never takes focus by itself.
        ui::State<int> seen = ctx.state<int>("focusRequest", request);
        ui::FocusState<int> own = ctx.focusState<int>("focus");
        // Half a binding counts as none, so the closures below can call either side without
        // checking it again.
        const bool external = bool(owned.get) && bool(owned.set);
        const std::function<void()> takeFocus = [own, owned, external]() mutable {
            if (external) {
                owned.set(true);
            } else {
                own.set(0);
            }
        };
        const std::string title = StringTables::lookup("Search settings");
        ui::Node field =
            ui::searchField(title + "  ⌘K", text).accessibilityLabel(title).selectsText(request);
        if (external) {
            ui::Handlers &handlers = field.mutableHandlers();
            handlers.takeFocus = [owned] { owned.set(true); };
            handlers.isFocused = [owned] { return owned.get(); };
            handlers.resignFocus = [owned] { owned.set(false); };
        } else {
            // Through a node of its own: assigning a node its own moved-from self empties it.
            ui::Node focusable = std::move(field).focused(own, 0);
            field = std::move(focusable);
        }
        // Escape empties a field that holds text and leaves it focused, for the next search;
        // Escape in the empty field hands the keyboard back to the page, so that the window's
        // keys (Command-Z among them) act on the page again.
        const std::function<void()> leave = [own, owned, external]() mutable {
            if (external) {
                owned.set(false);
            } else {
                own.set(std::nullopt);
            }
        };
        return std::move(field)
            .onKey([text, submit, moveDown, leave](std::uint16_t keyCode) {
                // key() has to run before leave(): it clears the text, so the field must be judged
                // by what it held when Escape arrived. With "dock" typed, the first Escape empties
                // the field and returns true; the second returns false, drops the focus and still
                // travels on to the window.
                const bool taken = SettingsSearchField::key(keyCode, text, submit, moveDown);
                if (keyCode == platform::KeyCode::escape && !taken) {
                    leave();
                }
                return taken;
            })
            .task("focus-" + std::to_string(request),
                  [seen, takeFocus, request](ui::TaskScope &) mutable {
                      if (seen.get() != request) {
                          seen.set(request);
                          takeFocus();
                      }
                  });
    });
}

// Gives one tag per hit, in the same order, so a tag's position is also its hit's index; key() and
// body() both depend on this. Ids A, B, A become A, B, A#2.
std::vector<std::string>
SettingsSearchResultsList::tags(const std::vector<SettingsSearchEntry> &hits) {
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        std::string tag = hits[i].id();
        // A translation can give two hits one id; the later one is told apart by its position.
        if (std::find(tags.begin(), tags.end(), tag) != tags.end()) {
            tag += '#';
            tag += std::to_string(i);
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

bool SettingsSearchResultsList::key(std::uint16_t keyCode) const {
    const std::vector<std::string> all = tags(hits);
    const std::optional<std::string> chosen = picked.get ? picked.get() : std::nullopt;
    // A pick that is missing, or left over from earlier hits and no longer among the tags, ends up
    // at all.end() and counts as no pick.
    const auto at = chosen ? std::find(all.begin(), all.end(), *chosen) : all.end();
    switch (keyCode) {
    case platform::KeyCode::returnKey:
        if (at == all.end()) {
            return false;
        }
        if (jump) {
            jump(hits[static_cast<std::size_t>(at - all.begin())]);
        }
        return true;
    case platform::KeyCode::escape:
        // The argument lets the owner tell the two exits apart: true for Escape, false for moving
        // up past the first row.
        if (leave) {
            leave(true);
        }
        return true;
    case platform::KeyCode::upArrow:
        // With no hits begin() equals end(), so the second test keeps an empty list from passing
        // as one whose first row is picked. On lower rows the key is returned unused, for the list
        // to move the selection itself.
        if (at == all.begin() && at != all.end()) {
            if (leave) {
                leave(false);
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

ui::Node SettingsSearchResultsList::body() const {
    if (hits.empty()) {
        return ui::text(formatText("No Results for “%@”", {query}))
            .foreground(ui::Shade::secondary)
            .multilineAlignment(ui::Alignment::center)
            .frame({.maxWidth = ui::infinity,
                    .maxHeight = ui::infinity,
                    .align = ui::Alignment::center});
    }
    const std::vector<std::string> all = tags(hits);
    const std::optional<std::string> chosen = picked.get();
    const bool listFocused = focused.get && focused.get();
    std::vector<ui::ListRow> rows;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const SettingsSearchEntry &hit = hits[i];
        // Without a look callback the page's raw value serves as its title.
        const SettingsSearchPageLook page =
            look ? look(hit.page) : SettingsSearchPageLook{hit.page, "", {}};
        // An empty pick equals no tag, so no row is drawn as selected.
        const bool selected = chosen == all[i];
        ui::Node label = ui::vstack(
            {.align = ui::Alignment::leading, .spacing = 1},
            ui::Node(SidebarRowTitle{hit.title, selected, listFocused}).fixedSize(false, true),
            ui::component("SettingsSearchHitPage",
                          [title = page.title, strong = selected && listFocused](ui::Context &ctx) {
                              const ui::Environment &environment = ctx.environment();
                              return settingsFont(ui::text(title), 11)
                                  .foreground(strong ? sidebarSelectionText(environment.colorScheme)
                                                     : SettingsSecondaryStyle::resolve(environment))
                                  .fixedSize(false, true);
                          }));
        ui::Node content =
            ui::hstack({.align = ui::Alignment::center, .spacing = 8},
                       SymbolBadge{page.symbol, page.tint, badgeSize(textScale), true},
                       std::move(label), ui::spacer())
                .accessibilityCombine()
                .accessibilityLabel(hit.title + ", " + page.title);
        rows.push_back({all[i], std::move(content)});
    }
    // The handlers run after body() has returned, so they hold a copy of the view. That also keeps
    // the hits and the tags in step: both come from the same build.
    const auto list = *this;
    ui::Binding<std::string> selection{
        [chosen] { return chosen.value_or(std::string()); },
        [list, all](std::string tag) {
            // The pick is stored before the jump, so the jump callback already finds the new row
            // picked.
            list.picked.set(tag);
            // Every pick jumps, a click on the picked row again too; the model's repeat check
            // lets only the first of two quick ones act.
            const auto at = std::find(all.begin(), all.end(), tag);
            if (at != all.end() && list.jump) {
                list.jump(list.hits[static_cast<std::size_t>(at - all.begin())]);
            }
        }};
    ui::Node node = ui::list(std::move(selection), std::move(rows))
                        .listStyle(ui::ListStyle::sidebar)
                        .onKey([list](std::uint16_t keyCode) { return list.key(keyCode); });
    ui::Handlers &handlers = node.mutableHandlers();
    handlers.takeFocus = [focused = focused] { focused.set(true); };
    handlers.isFocused = [focused = focused] { return focused.get && focused.get(); };
    handlers.resignFocus = [focused = focused] {
        if (focused.set) {
            focused.set(false);
        }
    };
    return node;
}

} // namespace moorlane
