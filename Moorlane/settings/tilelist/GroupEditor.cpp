/*
 * Draws the sheet that edits one group tile and carries its edits back to the settings. Each draw
 * looks the group up anew; between draws the sheet keeps only the typed name, the last notice
 * about refused items, a count of the model's publications and the member rows built for that
 * count. Fields of the tile are written through GroupEdits::change, while moving or removing
 * members and ungrouping go through GroupEdits::changeLayout, since they alter the layout around
 * it. A publication raises the count and redraws the sheet, which then builds the member rows
 * again. The name is the exception to showing stored values: once loaded, the field shows what was
 * typed.
 */
#include "Moorlane/settings/tilelist/GroupEditor.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/items/ReorderableItemList.h"
#include "Moorlane/settings/tilelist/LabeledRow.h"
#include "Moorlane/settings/tilelist/StackEntryDetails.h"
#include "Moorlane/settings/tilelist/StackListActions.h"
#include "Moorlane/settings/tilelist/TintPicker.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsStyles.h"
#include "core/model/TabError.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "platform/runtime/Published.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace moorlane {

namespace {

std::string groupText(std::string_view key) { return StringTables::lookup(key); }

// Counts the model's publications while the sheet is shown, and draws the sheet again on each.
struct Publications {
    // Only a difference matters: the member rows remember the count they were built at.
    std::uint64_t count = 0;
    // Kept beside the count, so that both live and go with the sheet's state.
    std::vector<platform::Subscription> subscriptions;
};

// The member rows of the last rendering: their file checks are made once per publication of the
// model, not again for every rebuild in between (typing a name rebuilds on every keystroke).
struct MemberRows {
    // Nothing before the first draw, so that the first comparison fails even against a count of 0
    // and the rows are built.
    std::optional<std::uint64_t> publication;
    // The second half of the cache key: the members from which the rows were made.
    std::vector<DockItem> members;
    std::vector<DockEntry> rows;
};

ui::Node secondaryNote(std::string text, const ui::Environment &environment) {
    return settingsFont(ui::text(std::move(text)), 11.5)
        .foreground(SettingsSecondaryStyle::resolve(environment))
        .fixedSize(false, true);
}

// The edits of the sheet, addressed when they run.
struct GroupEdits {
    // Weak, because copies of this value sit in the callbacks of the controls; an edit that runs
    // after the model is gone does nothing.
    std::weak_ptr<SettingsModel> model;
    Uuid dockID;
    Uuid groupID;
    // Kept unresolved, so that each edit finds out for itself where this content is now.
    std::optional<ContentContext> context;

    // One edit of the group tile, stored in its canonical form.
    void change(const std::optional<std::string> &coalescing,
                const std::function<void(DockItem &)> &edit) const {
        if (const auto live = model.lock()) {
            // Edits that share a coalescing key can merge into one undo step. Only the name passes
            // a key; the other fields pass nullopt and stay separate steps.
            StackListActions::update(groupID, dockID, *live, coalescing, context, edit);
        }
    }
    // One edit of the layout that holds the group, refused once the group left it.
    bool changeLayout(const std::function<void(DockLayout &)> &edit) const {
        // False means that the model is gone or that the update was not accepted. The member list
        // passes this on for a move; removing and ungrouping ignore it.
        const auto live = model.lock();
        if (!live) {
            return false;
        }
        // Resolved on every call and not once when the sheet opens, since the place the context
        // leads to can change in the meantime.
        const std::optional<ContentContext> resolved =
            StackListActions::resolve(*live, dockID, context);
        const Uuid group = groupID;
        // The edit is captured by reference, which relies on updateLayout running the function
        // before it returns.
        return live->state().updateLayout(resolved, dockID, std::nullopt,
                                          [&edit, group](DockLayout &layout) {
                                              // Checked on the very layout about to be edited, not
                                              // on one read earlier. The throw comes before the
                                              // edit runs, so nothing has been altered by then.
                                              if (!layout.index(group)) {
                                                  throw TabError::of(TabError::Kind::staleContent);
                                              }
                                              edit(layout);
                                          });
    }
};

ui::Node pictogramPicker(const std::optional<std::string> &selected, const GroupEdits &edits,
                         platform::Appearance scheme) {
    std::vector<ui::Node> cells;
    for (const GroupEditorView::Pictogram &pictogram : GroupEditorView::pictograms()) {
        // A stored symbol that is not in the table equals none of the entries, so no cell is
        // marked.
        const bool chosen = selected == pictogram.symbol;
        const std::string title = groupText(pictogram.title);
        ui::Paint plate{.shape = ui::ShapeKind::roundedRectangle,
                        .cornerRadius = 6,
                        .fill = chosen ? accentColor(scheme).withAlpha(0.25)
                                       : primaryColor(scheme).withAlpha(0.05),
                        .continuousCorners = true};
        if (chosen) {
            plate.stroke = accentColor(scheme).withAlpha(0.9);
            plate.strokeWidth = 1.5;
        }
        const std::string symbol(pictogram.symbol);
        ui::Node cell =
            ui::button(settingsFont(ui::image(symbol), 14).frame(28, 28).background(plate),
                       [edits, symbol] {
                           // The inner function refers to the copy of the symbol held by the
                           // button's own closure, which lives as long as the call.
                           edits.change(std::nullopt,
                                        [&symbol](DockItem &g) { g.symbol = symbol; });
                       })
                .buttonStyle(ui::ButtonStyle::plain)
                .accessibilityLabel(title)
                .help(title);
        // The plate shows the choice by color only; the trait tells it to assistive technology.
        if (chosen) {
            cell =
                ui::Node(std::move(cell).accessibilityAddTraits(ui::AccessibilityTrait::selected));
        }
        cells.push_back(std::move(cell).frame({.width = 30}));
    }
    // The 24 pictograms fill two rows of 12. A row needs 12 × 30 for the cells and 11 × 4 for the
    // gaps, 404 in all.
    return ui::grid({.columns = 12,
                     .minColumnWidth = 30,
                     .spacing = 4,
                     .rowSpacing = 4,
                     .align = ui::Alignment::center},
                    std::move(cells))
        .accessibilityElement(ui::AccessibilityChildren::contain)
        .accessibilityLabel(groupText("Pictogram"));
}

// The rows come from the sheet's cache and the group from the current draw. The notice is a handle
// to the sheet's state, so setting it inside the button's callback outlasts this call.
ui::Node memberSection(const DockItem &group, const std::vector<DockEntry> &rows,
                       const GroupEdits &edits, ui::State<std::optional<std::string>> notice,
                       const ui::Environment &environment) {
    std::vector<ui::Node> card;
    if (!rows.empty()) {
        // The callbacks below capture the ID and a copy of the edits, never the group itself,
        // which is only a reference to a value of this draw.
        const Uuid groupID = group.id;
        const std::weak_ptr<SettingsModel> weak = edits.model;
        ui::Node list =
            ReorderableItemList{.entries = rows,
                                .move =
                                    [edits, groupID](const Uuid &member, std::int64_t to) {
                                        // The result goes back to the list, which thereby learns
                                        // whether the move was accepted.
                                        return edits.changeLayout([&](DockLayout &layout) {
                                            layout.moveMember(member, groupID, to);
                                        });
                                    },
                                .remove =
                                    [edits, groupID](const DockEntry &entry) {
                                        edits.changeLayout([&](DockLayout &layout) {
                                            layout.removeMember(entry.id, groupID);
                                        });
                                    },
                                .announce =
                                    [weak](const std::string &said) {
                                        if (const auto live = weak.lock()) {
                                            live->announce(said);
                                        }
                                    }};
        // The padding of 4 above and 4 below is the 8 that memberListHeight adds to the rows.
        card.push_back(ui::scroll(std::move(list).padding(ui::Insets{.top = 4, .bottom = 4}))
                           .frame({.height = GroupEditorView::memberListHeight(rows.size())}));
    } else {
        card.push_back(secondaryNote(groupText("This group is empty. Add apps with the button "
                                               "below, or drag apps onto the group in a dock."),
                                     environment)
                           .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
                           .padding(12));
    }
    card.push_back(ui::divider());
    const GroupEdits adding = edits;
    card.push_back(
        ui::hstack(
            {.align = ui::Alignment::center},
            {probeFrame(ui::button(ui::label(groupText("Add Apps…"), "plus"),
                                   [adding, notice]() mutable {
                                       // The locked pointer keeps the model alive for the whole of
                                       // addMembers, which takes it by reference.
                                       const auto live = adding.model.lock();
                                       if (!live) {
                                           return;
                                       }
                                       const std::int64_t refused = StackListActions::addMembers(
                                           adding.groupID, adding.dockID, *live, adding.context);
                                       if (refused > 0) {
                                           // The limit fills the first placeholder and the refused
                                           // count the second: with 3 refused, the notice ends in
                                           // 3.
                                           notice.set(
                                               formatText("A group holds at most %d items. Not "
                                                          "added, because the group is full: %d.",
                                                          {DockLayout::maxGroupMembers, refused}));
                                       } else {
                                           // Removes the notice of an earlier attempt, which would
                                           // otherwise stay, because the state survives redraws.
                                           notice.set(std::nullopt);
                                       }
                                   })
                            .environment(ui::controlSizeKey(), ui::ControlSize::small),
                        "group.add"),
             ui::spacer(), secondaryNote(StackEntryDetails::groupDetail(group), environment)})
            .padding(ui::Insets{.top = 8, .leading = 10, .bottom = 8, .trailing = 10}));

    std::vector<ui::Node> section;
    section.push_back(
        settingsFont(ui::text(groupText("Apps in this group")), 13, platform::FontWeight::semibold)
            .accessibilityHeading());
    section.push_back(settingsCard(
        ui::vstack({.align = ui::Alignment::center, .spacing = 0}, std::move(card)), 10));
    // Once set, the notice remains through every redraw until the add button is used again.
    if (notice.get()) {
        section.push_back(InfoNote{*notice.get(), InfoNote::Kind::warning});
    }
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 6}, std::move(section));
}

// All rows read the same copy of the group, so they agree with one another within a draw. Their
// getters return values captured here, and their setters capture the edits by value because they
// run later.
ui::Node editorRows(const DockItem &group, const std::vector<DockEntry> &rows,
                    const GroupEdits &edits, ui::State<std::string> name,
                    ui::State<bool> loadedName, ui::State<std::optional<std::string>> notice,
                    ui::FocusState<int> nameFocus, const ui::Environment &environment) {
    const bool bundle = group.isBundle();
    std::vector<ui::Node> out;
    out.push_back(settingsFont(ui::text(groupText(bundle ? "Bundle" : "Group")), 15,
                               platform::FontWeight::semibold)
                      .accessibilityHeading());

    const std::string stored = group.name.value_or("");
    // Holds the group's ID, so that the keystrokes of one name can merge into one undo step but
    // never with those of another group's name.
    const std::string key = "group-name-" + group.id.text();
    // Before the name is loaded the field shows the stored one, so the first draw is not blank.
    // Afterwards it shows the raw text: on the way to "Work A", "Work " stays in the field while
    // "Work" is stored. Showing the stored name instead would swallow the space.
    ui::Binding<std::string> typed{
        [name, loadedName, stored] { return loadedName.get() ? name.get() : stored; },
        [name, loadedName, edits, key](std::string text) mutable {
            // Must come before the move on the next line, which leaves the text without a
            // dependable value.
            const std::optional<std::string> cleaned = GroupEditorView::storedName(text);
            name.set(std::move(text));
            // From here on the typed text counts, and the loading step in onAppear can no longer
            // overwrite it.
            loadedName.set(true);
            // Runs on every keystroke. A field that is empty or holds only spaces gives no name,
            // which clears the stored one.
            edits.change(key, [&cleaned](DockItem &g) { g.name = cleaned; });
        }};
    out.push_back(LabeledRow::view(
        groupText("Name"),
        // Its focus is the window's to know, so that the keys
        // typed reach it.
        ui::textField(groupText("Group"), typed).focused(nameFocus, 0).frame({.width = 260})));

    out.push_back(memberSection(group, rows, edits, notice, environment));

    out.push_back(ToggleRow{
        .title = groupText("Bundle: a click opens all apps"),
        .subtitle = groupText(bundle ? "A click on this icon starts or activates every app of "
                                       "the bundle. Right-click lists the apps one by one."
                                     : "Off: a click opens the panel with the apps."),
        .isOn = {[bundle] { return bundle; },
                 [edits](bool on) {
                     edits.change(std::nullopt, [on](DockItem &g) {
                         // Switching off clears the field instead of storing another mode; a group
                         // that opens its panel is one without the bundle mode.
                         g.groupClick = on ? std::optional(GroupClickMode::openAll) : std::nullopt;
                     });
                 }}});

    // The picker's two choices are not a field of their own: they stand for whether a symbol is
    // stored.
    const bool pictogram = group.symbol.has_value();
    out.push_back(LabeledRow::view(
        groupText("Icon"),
        ui::Node(SettingsPicker<bool>{
                     .title = groupText("Icon"),
                     .selection = {[pictogram] { return pictogram; },
                                   [edits](bool chosen) {
                                       edits.change(std::nullopt, [chosen](DockItem &g) {
                                           // Decided on the tile as it is when the edit runs.
                                           // Choosing the pictogram again keeps the present
                                           // symbol; going back to the first four apps forgets it,
                                           // so a later return starts from the folder.
                                           if (!chosen) {
                                               g.symbol.reset();
                                           } else if (!g.symbol) {
                                               // The first entry of the pictogram table, so a cell
                                               // is marked as soon as the grid appears.
                                               g.symbol = "folder.fill";
                                           }
                                       });
                                   }},
                     .choices = {SettingsChoice<bool>::option(false, groupText("First four apps")),
                                 SettingsChoice<bool>::option(true, groupText("Pictogram"))}})
            .fixedSize()));
    // The grid is drawn only while a symbol is stored, so it appears and goes with the picker's
    // choice above.
    if (group.symbol) {
        out.push_back(pictogramPicker(group.symbol, edits, environment.colorScheme));
    }

    out.push_back(
        TintPicker{.title = groupText("Color"),
                   .note = groupText("A light tint of the icon in the dock. It stays see-through."),
                   .selection = group.tint,
                   .choose = [edits](std::optional<StackTint> tint) {
                       // An empty choice is passed on as it is and removes the stored tint.
                       edits.change(std::nullopt, [tint](DockItem &g) { g.tint = tint; });
                   }});

    std::vector<SettingsChoice<StackStyle>> styles;
    for (const StackStyle style : {StackStyle::automatic, StackStyle::fan, StackStyle::grid,
                                   StackStyle::list, StackStyle::menu}) {
        styles.push_back(SettingsChoice<StackStyle>::option(style, title(style)));
    }
    // The effective style and not the raw field, so that a group without a stored style still has
    // a selected entry.
    const StackStyle style = group.effectiveStackStyle();
    out.push_back(LabeledRow::view(
        groupText("View content as"),
        ui::Node(SettingsPicker<StackStyle>{.title = groupText("View content as"),
                                            .selection = {[style] { return style; },
                                                          [edits](StackStyle chosen) {
                                                              edits.change(std::nullopt,
                                                                           [chosen](DockItem &g) {
                                                                               g.stackStyle =
                                                                                   chosen;
                                                                           });
                                                          }},
                                            .choices = std::move(styles)})
            .fixedSize()));
    // Shown whichever style is chosen, unlike the folder popover's caption, which follows the
    // selection.
    out.push_back(secondaryNote(groupText("Automatic shows a group as a grid."), environment));
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 14}, std::move(out));
}

} // namespace

std::string GroupCreationHint::text() {
    // The quoted label is looked up by itself and filled in, so the hint uses the label's own
    // translation.
    return formatText("Hold one app over another in the dock until “%@” appears, then release. "
                      "Drag more apps onto the group.",
                      {groupText("New Group")});
}

// Grows by 30 for each member and stops at 196: one member gives 38, six give 188, and seven would
// give 218 and are cut to 196, so from the seventh on the list scrolls.
double GroupEditorView::memberListHeight(std::size_t members) {
    return std::min(196.0, 30.0 * static_cast<double>(members) + 8);
}

const std::vector<GroupEditorView::Pictogram> &GroupEditorView::pictograms() {
    // The symbol is what gets stored in a tile, the title only a text key. If a symbol is renamed
    // here, tiles that store the old one match no entry. The table is built once, on first use, so
    // the returned reference stays valid.
    static const std::vector<Pictogram> table = {
        {"folder.fill", "Folder"},
        {"star.fill", "Star"},
        {"heart.fill", "Heart"},
        {"briefcase.fill", "Briefcase"},
        {"hammer.fill", "Hammer"},
        {"wrench.and.screwdriver.fill", "Tools"},
        {"paintbrush.fill", "Paintbrush"},
        {"pencil", "Pencil"},
        {"book.fill", "Book"},
        {"graduationcap.fill", "Graduation Cap"},
        {"gamecontroller.fill", "Game Controller"},
        {"music.note", "Musical Note"},
        {"film.fill", "Film"},
        {"camera.fill", "Camera"},
        {"photo.fill", "Photo"},
        {"globe", "Globe"},
        {"envelope.fill", "Envelope"},
        {"message.fill", "Speech Bubble"},
        {"chart.bar.fill", "Chart"},
        {"terminal.fill", "Terminal"},
        {"gearshape.fill", "Gear"},
        {"house.fill", "House"},
        {"cart.fill", "Shopping Cart"},
        {"airplane", "Airplane"},
    };
    return table;
}

std::string GroupEditorView::pictogramName(std::string_view symbol) {
    for (const Pictogram &pictogram : pictograms()) {
        if (pictogram.symbol == symbol) {
            return groupText(pictogram.title);
        }
    }
    // A symbol outside the table still gets a usable, general name.
    return groupText("Pictogram");
}

// Without a context it searches the list the dock shows now; with one, the content that context
// leads to today. Every failure on the way gives nullopt, which the sheet shows as a group that no
// longer exists.
std::optional<DockItem> GroupEditorView::group(const SettingsModel &model, const Uuid &dockID,
                                               const Uuid &groupID,
                                               const std::optional<ContentContext> &context) {
    const DockSettings &settings = model.state().settings();
    // A pointer because the two branches find the layout differently; whichever branch reaches the
    // search below has set it.
    const DockLayout *layout = nullptr;
    if (!context) {
        layout = &settings.layout(dockID);
    } else {
        const std::shared_ptr<DockManager> manager = model.manager();
        // Without a manager the context cannot be followed, which counts as not found.
        const std::optional<ContentContext> followed =
            manager ? manager->following(*context) : std::nullopt;
        if (!followed) {
            return std::nullopt;
        }
        // The lookup by content can throw. It is caught here because this runs while drawing,
        // where a missing layout should give a message and not an exception.
        try {
            layout = &settings.layout(*followed);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    const auto found =
        std::find_if(layout->items.begin(), layout->items.end(), [&](const DockItem &item) {
            // The kind is checked as well as the ID, so a tile of another kind is never handed to
            // the editor.
            return item.id == groupID && item.kind == DockItemKind::group;
        });
    if (found == layout->items.end()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<std::string> GroupEditorView::storedName(std::string_view typed) {
    // Cleaned first, so that a removed line break cannot leave a space at an end, and trimmed
    // last: what is stored is what the document accepts, without a misleading refusal.
    const std::string cleaned = TextHygiene::limited(std::string(typed));
    // A view into the cleaned string, hence the copy made on return.
    const std::string_view trimmed = unicode::trimSpacesAndTabs(cleaned);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return std::string(trimmed);
}

ui::Node GroupEditorView::body() const {
    const GroupEditorView view = *this;
    return ui::component("GroupEditor", [view](ui::Context &ctx) {
        // The code below dereferences the model without asking again.
        if (!view.model) {
            return ui::empty();
        }
        // Starts out null and is filled once, so later draws reuse the same subscriptions instead
        // of adding two more each time.
        ui::State<std::shared_ptr<Publications>> publications =
            ctx.state<std::shared_ptr<Publications>>("publications", nullptr);
        if (!publications.get()) {
            auto counted = std::make_shared<Publications>();
            // The counter owns the subscriptions and they hold this callback; a strong pointer in
            // it would form a cycle that keeps the counter alive.
            const std::weak_ptr<Publications> weak = counted;
            const auto heard = [weak, redraw = ctx.invalidator()] {
                if (const auto live = weak.lock()) {
                    // Raised before the redraw is asked for, so that the next draw sees the new
                    // count and rebuilds the rows.
                    ++live->count;
                }
                redraw();
            };
            counted->subscriptions.push_back(view.model->didChange.subscribe(heard));
            counted->subscriptions.push_back(view.model->state().objectWillChange.subscribe(heard));
            publications.set(std::move(counted));
        }
        // Kept behind a pointer, so that a draw can refill the cache in place without setting
        // state in the middle of drawing.
        ui::State<std::shared_ptr<MemberRows>> memberRows =
            ctx.state<std::shared_ptr<MemberRows>>("memberRows", std::make_shared<MemberRows>());
        ui::State<std::string> name = ctx.state<std::string>("name", "");
        ui::State<bool> loadedName = ctx.state<bool>("loadedName", false);
        ui::State<std::optional<std::string>> notice =
            ctx.state<std::optional<std::string>>("notice", std::nullopt);

        // Made from the same IDs and context as the lookup that follows, so that what is shown and
        // what is edited are found by the same path.
        const GroupEdits edits{view.model, view.dockID, view.groupID, view.context};
        const std::optional<DockItem> group =
            GroupEditorView::group(*view.model, view.dockID, view.groupID, view.context);

        std::vector<ui::Node> content;
        if (group) {
            MemberRows &cache = *memberRows.get();
            const std::uint64_t publication = publications.get()->count;
            // Either difference is enough. The count catches changes around unchanged members,
            // such as their files; the members catch a draw in which the group differs but the
            // count does not.
            if (cache.publication != publication || cache.members != group->groupMembers()) {
                cache.publication = publication;
                cache.members = group->groupMembers();
                cache.rows = StackEntryDetails::memberEntries(*group);
            }
            content.push_back(editorRows(*group, cache.rows, edits, name, loadedName, notice,
                                         ctx.focusState<int>("nameFocus"), ctx.environment()));
        } else {
            content.push_back(settingsFont(ui::text(groupText("This group no longer exists.")), 13)
                                  .foreground(SettingsSecondaryStyle::resolve(ctx.environment()))
                                  .fixedSize(false, true));
        }

        std::vector<ui::Node> footer;
        const std::function<void()> close = view.close;
        // Offered only while the group exists. Done below is added in either case, so the sheet of
        // a vanished group can still be closed.
        if (group) {
            footer.push_back(
                probeFrame(ui::button(groupText("Ungroup"),
                                      [edits, close] {
                                          const Uuid groupID = edits.groupID;
                                          // The result is dropped, because the sheet closes either
                                          // way.
                                          edits.changeLayout([groupID](DockLayout &layout) {
                                              layout.ungroup(groupID);
                                          });
                                          // Closed whether or not the edit was accepted: a
                                          // refusal is reported next to the dock.
                                          if (close) {
                                              close();
                                          }
                                      })
                               .help(groupText("The group disappears; its apps take its place "
                                               "in the list.")),
                           "group.ungroup"));
        }
        footer.push_back(ui::spacer());
        footer.push_back(probeFrame(ui::button(groupText("Done"),
                                               [close] {
                                                   // An unset close function has to be skipped: calling
                                                   // an empty std::function throws.
                                                   if (close) {
                                                       close();
                                                   }
                                               })
                                        .keyboardShortcut(ui::ShortcutRole::defaultAction),
                                    "group.done"));
        content.push_back(ui::hstack({.align = ui::Alignment::center}, std::move(footer)));

        // The name as of this draw, captured by value for onAppear; a group that has none, or is
        // gone, gives an empty text.
        const std::string loaded = group ? group->name.value_or("") : std::string();
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 14}, std::move(content))
            .padding(20)
            .frame({.width = GroupEditorView::width})
            .onAppear([name, loadedName, loaded]() mutable {
                // Loads the stored name once. Without the flag, a second appearance would replace
                // what has been typed since.
                if (!loadedName.get()) {
                    name.set(loaded);
                    loadedName.set(true);
                }
            });
    });
}

} // namespace moorlane
