/*
 * Lays out the settings sidebar as a column: the brand, a search field, a list, and the undo bar.
 * The text in the search field decides which list appears, the pages or the search hits. Search
 * text, picked hit and focus are component state, while the current page belongs to the model and
 * is changed through it. One focus value is shared by the field and both lists through derived
 * bindings, so two of them cannot claim focus together. The model is held weakly, and without it
 * the sidebar still draws, with empty lists.
 */
#include "Moorlane/settings/window/SettingsSidebar.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/SymbolBadge.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/settings/search/SettingsSearchViews.h"
#include "Moorlane/settings/shell/SidebarRowTitle.h"
#include "Moorlane/settings/window/SidebarSearch.h"
#include "Moorlane/settings/window/UndoBar.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/system/AppBundle.h"
#include "updates/UpdateChecker.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace {

// Who holds keyboard focus inside the sidebar: one of them at most.
enum class SidebarFocus { none, field, hits, pages };

// Presents one value of the shared focus as a yes or no. Switching off clears it only while this
// tag still holds it: if the hits list takes focus first and the field reports its loss
// afterwards, the late false leaves the hits focused.
ui::Binding<bool> focusBinding(ui::State<SidebarFocus> focus, SidebarFocus tag) {
    return {[focus, tag] { return focus.get() == tag; },
            [focus, tag](bool on) mutable {
                if (on) {
                    focus.set(tag);
                } else if (focus.get() == tag) {
                    focus.set(SidebarFocus::none);
                }
            }};
}

// The application's icon as the workspace shows the running bundle; the product's drawn plate
// where there is none.
ui::Node appIcon() {
    // Either service may be missing on a platform; the picture is then null and the drawn badge is
    // used. Both forms are 28 by 28, so the header keeps its layout.
    const platform::Platform &platform = platform::Platform::current();
    std::shared_ptr<const platform::Image> picture =
        platform.workspace && platform.bundle
            ? platform.workspace->icon(platform.bundle->bundlePath())
            : nullptr;
    if (picture) {
        return ui::image(std::move(picture)).frame(28, 28).accessibilityHidden();
    }
    return ui::Node(SymbolBadge{"dock.rectangle", {0.22, 0.45, 0.95, 1}, 28, true})
        .frame(28, 28)
        .accessibilityHidden();
}

// Pins both the settings scale and the text scale to 1, so the brand keeps its size while the rest
// of the window grows with the text option.
ui::Node brandHeader() {
    ui::Node icon = appIcon();
    ui::Node name = settingsFont(ui::text("Moorlane"), 18, platform::FontWeight::semibold)
                        .fixedSize(false, true)
                        .accessibilityHeading();
    return probeFrame(ui::hstack({.align = ui::Alignment::center, .spacing = 10}, std::move(icon),
                                 std::move(name), ui::spacer(0))
                          .padding({.top = 16, .leading = 12, .bottom = 10, .trailing = 12})
                          .environment(settingsTextScaleKey(), 1.0)
                          .textScale(1)
                          .anchor("settings.sidebar.brand"),
                      "settings.sidebar.brand");
}

ui::Node pageRow(SettingsPage page, bool selected, bool listFocused, double textScale) {
    const std::string raw(rawValue(page));
    // Also an anchor, so the viewer and its browser tests can find and click the row.
    ui::Node title =
        probeFrame(ui::Node(SidebarRowTitle{moorlane::title(page), selected, listFocused})
                       .anchor("settings.sidebar.title." + raw),
                   "settings.sidebar.title." + raw);
    // Badge and title are combined into one accessibility element labelled with the page's title,
    // so the row is read as a single item.
    return ui::hstack({.align = ui::Alignment::center, .spacing = 8},
                      SymbolBadge{std::string(symbol(page)), tint(page),
                                  SettingsSidebar::badgeSize(textScale), true},
                      std::move(title), ui::spacer(0))
        .fixedSize(false, true)
        .accessibilityCombine()
        .accessibilityLabel(moorlane::title(page));
}

} // namespace

// Builds the list purely from its input, without touching a model. A page's raw value serves as
// its row id, and the selection binding translates between that id and the page.
ui::Node SettingsSidebar::pageList(const PageList &input) {
    const std::vector<SettingsPage> &pages = input.pages;
    // The binding's functions may be empty, in which case the list is drawn as unfocused and gets
    // no focus handlers.
    const bool listFocused = input.focused.get && input.focused.get();
    const auto row = [&](SettingsPage page) {
        return ui::ListRow{std::string(rawValue(page)),
                           pageRow(page, input.current == page, listFocused, input.textScale)};
    };
    // Every offered page but automation, then automation alone in a section of its own.
    ui::ListSection first, second;
    // Order within each section follows the input: docks, automation, general gives docks and
    // general first, then automation alone. With automation not offered the second section is
    // still added, empty.
    for (const SettingsPage page : pages) {
        (page == SettingsPage::automation ? second : first).rows.push_back(row(page));
    }
    const std::optional<SettingsPage> current = input.current;
    // Reading returns the page captured when the list was built, or an empty string for none.
    // Writing stores nothing here; it only calls choose, and the highlight moves once the list is
    // rebuilt with a new current page.
    ui::Binding<std::string> selection{
        [current] { return current ? std::string(rawValue(*current)) : std::string(); },
        [pages, choose = input.choose](std::string raw) {
            const std::optional<SettingsPage> page = settingsPage(raw);
            // An id that names no page, or a page that is not among those offered, is ignored, so
            // choose receives only pages shown in this list.
            if (page && choose && std::find(pages.begin(), pages.end(), *page) != pages.end()) {
                choose(*page);
            }
        }};
    // Moved in: a braced list would copy every row.
    std::vector<ui::ListSection> sections;
    sections.reserve(2);
    sections.push_back(std::move(first));
    sections.push_back(std::move(second));
    ui::Node list = ui::sectionedList(std::move(selection), std::move(sections))
                        .listStyle(ui::ListStyle::sidebar);
    // Both functions are needed: the handlers below would otherwise call an empty std::function,
    // which throws.
    if (input.focused.get && input.focused.set) {
        ui::Handlers &handlers = list.mutableHandlers();
        handlers.takeFocus = [focused = input.focused] { focused.set(true); };
        handlers.isFocused = [focused = input.focused] { return focused.get(); };
        handlers.resignFocus = [focused = input.focused] { focused.set(false); };
    }
    return list;
}

// True once the text holds any character other than a space or tab. An empty string or "  " keeps
// the page list, and " a" shows hits.
bool SettingsSidebar::showsHits(std::string_view search) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return std::any_of(search.begin(), search.end(), [&](char c) { return !blank(c); });
}

ui::Node SettingsSidebar::body() const {
    // The closure keeps a weak pointer, so the sidebar does not extend the model's life; each
    // callback locks it again when it runs.
    return ui::component("SettingsSidebar", [weak = model](ui::Context &ctx) {
        ui::State<std::string> search = ctx.state<std::string>("search", "");
        // The picked hit's id; empty while none is picked (an id is never empty).
        ui::State<std::string> pickedHit = ctx.state<std::string>("pickedHit", "");
        ui::State<SidebarFocus> focus = ctx.state<SidebarFocus>("focus", SidebarFocus::none);
        ui::State<int> fieldFocusRequest = ctx.state<int>("fieldFocusRequest", 0);
        // Locked for this evaluation only and possibly null, hence the fallbacks below: no pages,
        // no selection and a text scale of 1.
        const std::shared_ptr<SettingsModel> live = weak.lock();
        followSettingsModel(ctx, live);

        // The field writes only what the user changed, so every write clears the pick.
        const ui::Binding<std::string> query{[search] { return search.get(); },
                                             [search, pickedHit](std::string text) mutable {
                                                 // The pick belongs to the hits of the old text, so a
                                                 // changed query must not leave a stale id selected.
                                                 search.set(std::move(text));
                                                 pickedHit.set(std::string());
                                             }};
        const ui::Binding<bool> fieldFocused = focusBinding(focus, SidebarFocus::field);
        const ui::Binding<bool> hitsFocused = focusBinding(focus, SidebarFocus::hits);
        const ui::Binding<bool> pagesFocused = focusBinding(focus, SidebarFocus::pages);

        // Hits are asked for afresh wherever they are needed: nothing is kept between keys.
        const auto hitsNow = [weak, search]() -> std::vector<SettingsSearchEntry> {
            const auto m = weak.lock();
            return m ? settingsSearchResults(*m, search.get(), UpdateChecker::shared())
                     : std::vector<SettingsSearchEntry>{};
        };
        const auto jumpTo = [weak](const SettingsSearchEntry &entry) {
            if (const auto m = weak.lock()) {
                settingsJump(*m, entry);
            }
        };
        // Picks the first hit and jumps to it. The false for no hits lets moveDown leave the focus
        // in the field instead of sending it to an empty list.
        const auto submit = [hitsNow, jumpTo, pickedHit]() -> bool {
            const std::vector<SettingsSearchEntry> hits = hitsNow();
            if (hits.empty()) {
                return false;
            }
            // The lambda is not mutable, so its captured handle is const; the copy can be written
            // and refers to the same state.
            ui::State<std::string> picked = pickedHit;
            picked.set(hits.front().id());
            jumpTo(hits.front());
            return true;
        };
        const auto moveDown = [submit, hitsFocused] {
            if (submit()) {
                hitsFocused.set(true);
            }
        };
        // Returns from the hits to the field, clearing the query when asked. Focus is given up
        // first and then requested for the field.
        const auto leave = [query, hitsFocused, fieldFocusRequest](bool clear) mutable {
            if (clear) {
                query.set(std::string());
            }
            hitsFocused.set(false);
            // A counter rather than a flag: every request changes the value, so a second one is
            // noticed without anything having to reset the first.
            fieldFocusRequest.set(fieldFocusRequest.get() + 1);
        };

        // Command-K raises the model's counter; either counter moving asks the field for focus.
        const int modelRequests = live ? live->state().searchFocusRequest() : 0;
        ui::Node field =
            ui::Node(SettingsSearchField{query, [submit] { submit(); }, moveDown,
                                         fieldFocusRequest.get() + modelRequests, fieldFocused})
                .padding({.leading = 10, .bottom = 8, .trailing = 10})
                .environment(settingsTextScaleKey(), 1.0)
                // Pinned against the window's scale too, as the window's own chrome.
                .textScale(1);

        ui::Node listArea = ui::empty();
        // Tested on each evaluation, so erasing the last visible character brings the page list
        // back at once.
        if (showsHits(search.get())) {
            listArea = SettingsSearchResultsList{
                .hits = hitsNow(),
                .query = search.get(),
                .picked = {[pickedHit]() -> std::optional<std::string> {
                               // The state marks no pick with an empty string, while the list
                               // expects an empty optional; this pair of functions converts
                               // between the two in both directions.
                               if (pickedHit.get().empty()) {
                                   return std::nullopt;
                               }
                               return pickedHit.get();
                           },
                           [pickedHit](std::optional<std::string> tag) mutable {
                               pickedHit.set(tag.value_or(std::string()));
                           }},
                .focused = hitsFocused,
                .leave = leave,
                .jump = jumpTo,
                .look = settingsSearchPageLook,
                .textScale = live ? live->textScale() : 1,
            };
        } else {
            // Shown while the search is blank. The page list has its own focus tag, so focus held
            // by the hits does not carry over to it when the lists are swapped.
            listArea = pageList({
                .pages = live ? live->state().pages() : std::vector<SettingsPage>{},
                .current = live ? std::optional<SettingsPage>(live->state().page()) : std::nullopt,
                .textScale = live ? live->textScale() : 1,
                .focused = pagesFocused,
                .choose =
                    [weak](SettingsPage page) {
                        // The model's own reaction stores the page and withdraws a jump.
                        if (const auto m = weak.lock()) {
                            m->state().setPage(page);
                        }
                    },
            });
        }
        listArea = probeFrame(
            // Offered the height last: it takes what the header, the field and the bar leave.
            std::move(listArea)
                .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
                .layoutPriority(-1)
                .anchor("settings.sidebar.list"),
            "settings.sidebar.list");

        // Built outside the choice above, so the bar stays at the foot under either list.
        ui::Node undo =
            probeFrame(ui::Node(UndoBar{weak}).padding(10).anchor("settings.sidebar.undo"),
                       "settings.sidebar.undo");
        return ui::vstack({.align = ui::Alignment::center, .spacing = 0}, brandHeader(),
                          std::move(field), std::move(listArea), std::move(undo))
            .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity});
    });
}

} // namespace moorlane
