/*
 * Shows and edits the steps of one tile that runs several actions. editorBody looks the tile up by
 * its ids on each pass and builds a name field, a row per step and the menu that adds steps. The
 * handlers hold a copy of SequenceEditing, whose edit method changes a copy of the tile's current
 * steps and writes it back through StackListActions::update. The audio devices are read when the
 * view appears and kept in two view states, which supply step titles and menu entries.
 */
#include "Moorlane/actionpad/ActionSequenceEditor.h"

#include "Moorlane/actionpad/ModelObservation.h"
#include "Moorlane/actions/DockActionServices.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/tilelist/LabeledRow.h"
#include "Moorlane/settings/tilelist/StackEntryDetails.h"
#include "Moorlane/settings/tilelist/StackListActions.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <utility>

namespace moorlane {

namespace {

// The pauses on offer, in seconds and in menu order. A stored pause that is not among them is
// added by pauseChoices.
constexpr std::array<double, 8> fixedPauses = {0.1, 0.25, 0.5, 1, 2, 3, 5, 10};

// Both lists start empty and are filled by readAudioDevices. An empty list can therefore mean not
// read yet as well as no devices.
struct SequenceStates {
    ui::State<std::vector<DockAudioDevice>> outputs;
    ui::State<std::vector<DockAudioDevice>> inputs;
};

// What a handler needs to act on the tile later. It is captured by value and names the tile by
// ids, not by reference, so it stays usable after the pass that built it. The device lists are
// those of that pass.
struct SequenceEditing {
    std::shared_ptr<SettingsModel> model;
    Uuid dockID;
    Uuid itemID;
    std::vector<DockAudioDevice> outputs;
    std::vector<DockAudioDevice> inputs;

    // Most kinds are named by their looked-up title alone. An audio step also names its device,
    // found by uid in either list, and falls back to the text for a disconnected device when the
    // uid is unset or in neither list.
    std::string title(const DockAction &action) const {
        const std::string kind = StringTables::lookup(titleKey(action.kind));
        if (action.kind != DockActionKind::audioOutput &&
            action.kind != DockActionKind::audioInput) {
            return kind;
        }
        std::optional<std::string> device;
        if (action.deviceUID) {
            for (const auto *list : {&outputs, &inputs}) {
                for (const DockAudioDevice &candidate : *list) {
                    // The first match wins; the test on device keeps later entries with the same
                    // uid from replacing it.
                    if (!device && candidate.uid == *action.deviceUID) {
                        device = candidate.name;
                    }
                }
            }
        }
        return formatText("%@, %@", {kind, device.value_or(StringTables::lookup(
                                               "The selected audio device is disconnected"))});
    }

    // One step edit of the tile as an undo step of its own; whether the model applied it.
    bool edit(const std::function<void(std::vector<DockActionStep> &)> &change) const {
        return StackListActions::update(
            itemID, dockID, *model, std::nullopt, std::nullopt, [&change](DockItem &item) {
                // An item that no longer has an action is left as it is.
                if (!item.action) {
                    return;
                }
                // The change is applied to the steps the tile has now, not to those the row was
                // built from. An index captured earlier may thus be out of range, so the callers
                // check it inside their change.
                std::vector<DockActionStep> steps = item.action->sequenceSteps();
                change(steps);
                // The limit is kept here for every edit that passes through. The surplus is cut
                // from the end, so a step appended to a full list is the one that goes.
                if (steps.size() > static_cast<std::size_t>(DockAction::maximumSteps)) {
                    steps.erase(steps.begin() + DockAction::maximumSteps, steps.end());
                }
                item.action->steps = std::move(steps);
            });
    }

    void add(const DockAction &action) const {
        if (edit([&action](std::vector<DockActionStep> &steps) { steps.emplace_back(action); })) {
            model->announce(formatText("Added: %@", {title(action)}));
        }
    }

    // Swaps a step with the one by places away. count is the number of steps when the row was
    // built and serves for the range check and the announcement.
    void move(std::size_t index, int by, std::size_t count) const {
        // Signed arithmetic, so that moving index 0 up gives -1 and is rejected; in std::size_t it
        // would wrap to a huge number.
        const std::int64_t target = static_cast<std::int64_t>(index) + by;
        if (target < 0 || target >= static_cast<std::int64_t>(count)) {
            return;
        }
        const auto to = static_cast<std::size_t>(target);
        const bool applied = edit([index, to](std::vector<DockActionStep> &steps) {
            if (index < steps.size() && to < steps.size()) {
                std::swap(steps[index], steps[to]);
            }
        });
        if (applied) {
            // Positions are spoken from one: moving index 2 up in a list of five gives to = 1 and
            // announces "2 of 5".
            model->announce(formatText("%d of %d", {to + 1, count}));
        }
    }
};

std::optional<DockItem> sequenceItem(const SettingsModel &model, const Uuid &dockID,
                                     const Uuid &itemID) {
    // Empty for an unknown dock, a mirror of the system dock and an own set not made yet.
    const DockSettings settings = model.settings();
    // The item is returned as a copy, because settings is a local and a reference into it would
    // not survive the return.
    for (const DockItem &item : settings.layout(dockID).items) {
        if (item.id == itemID) {
            return item;
        }
    }
    return std::nullopt;
}

// Asks the given callback for the devices, or the shared audio service when none is set. An
// exception is turned into an empty list with failed set, so nothing derived from std::exception
// leaves this function and breaks the appearance handler.
std::vector<DockAudioDevice> readDevices(const StreamDeckTiles::DeviceList &devices, bool input,
                                         bool &failed) {
    try {
        failed = false;
        return devices ? devices(input) : DockActionServices::shared().audio().devices(input);
    } catch (const std::exception &) {
        failed = true;
        return {};
    }
}

// Each list as read, or once more a moment later when the first read failed or found none.
void readAudioDevices(SequenceStates states, const StreamDeckTiles::DeviceList &devices) {
    // Outputs first, then inputs. Each direction is handled on its own, so one that was read well
    // is stored at once even if the other needs a second try.
    for (const bool input : {false, true}) {
        bool failed = false;
        std::vector<DockAudioDevice> first = readDevices(devices, input, failed);
        ui::State<std::vector<DockAudioDevice>> target = input ? states.inputs : states.outputs;
        if (!failed && !first.empty()) {
            target.set(std::move(first));
            continue;
        }
        platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
        // Holds copies of the state handle and the callback, since it may run after this function
        // has returned. The second result is stored whatever it is, so there is no third attempt.
        std::function<void()> again = [target, devices, input]() mutable {
            bool failedAgain = false;
            target.set(readDevices(devices, input, failedAgain));
        };
        // Without a main loop there is nothing to wait on, so the second read follows immediately.
        if (loop == nullptr) {
            again();
        } else {
            loop->postAfter(StreamDeckTiles::retryDelay, again);
        }
    }
}

// Writes a pause without needless digits: 0.5 is printed as "0.50" and cut to "0.5", while 10 goes
// from "10.00" over "10." to "10". The zeros stop at the decimal point, so the zero of the 10 is
// kept.
std::string pauseTitle(std::optional<double> pause) {
    if (!pause) {
        return StringTables::lookup("No pause");
    }
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", *pause);
    std::string number = digits;
    while (!number.empty() && number.back() == '0') {
        number.pop_back();
    }
    if (!number.empty() && number.back() == '.') {
        number.pop_back();
    }
    return formatText("%@ s pause", {number});
}

// Builds the row of one step: number, title, pause and the three buttons. The handlers address the
// step by its index and go through editing, so an applied change reaches the row by way of the
// model.
ui::Node row(const SequenceEditing &editing, std::size_t index, const DockActionStep &step,
             std::size_t count) {
    const std::string title = editing.title(step.action);
    std::vector<ui::Node> parts;
    // The step number as the platform writes an integer, with a full stop: not a looked-up text.
    parts.push_back(ui::text(std::to_string(index + 1) + ".").foreground(ui::Shade::secondary));
    parts.push_back(ui::label(title, std::string(symbolName(step.action.kind))).lineLimit(1));
    parts.push_back(ui::spacer(4));
    // A pause belongs between two steps, so the last row has no picker. A pause stored in that
    // step is not cleared; it can be picked again once another step follows.
    if (index + 1 < count) {
        // The step's own pause is passed in so that the list always holds it. Without that, an
        // unusual value would leave the picker with no selected entry.
        const std::vector<ActionSequenceEditor::PauseChoice> choices =
            ActionSequenceEditor::pauseChoices(step.pause);
        std::vector<ui::PickerOption> options;
        std::string selected;
        for (std::size_t i = 0; i < choices.size(); ++i) {
            // The picker works with text tags, here the position in choices. A pause of 0.5 is the
            // fourth entry and has the tag "3".
            options.push_back({std::to_string(i), choices[i].title});
            if (choices[i].pause == step.pause) {
                selected = std::to_string(i);
            }
        }
        parts.push_back(
            ui::picker(std::string(),
                       ui::Binding<std::string>{
                           [selected] { return selected; },
                           [editing, index, choices](std::string tag) {
                               std::size_t chosen = 0;
                               // A tag that is not a number or lies beyond the list changes
                               // nothing. The handler holds its own copy of choices, so the tag is
                               // read against the list it was made from.
                               if (std::sscanf(tag.c_str(), "%zu", &chosen) != 1 ||
                                   chosen >= choices.size()) {
                                   return;
                               }
                               const std::optional<double> pause = choices[chosen].pause;
                               editing.edit([index, pause](std::vector<DockActionStep> &steps) {
                                   if (index < steps.size()) {
                                       steps[index].pause = pause;
                                   }
                               });
                           }},
                       std::move(options))
                // Titled for accessibility only, as the settings pickers are: the row is narrow.
                .accessibilityLabel(formatText("Pause after step %d", {index + 1}))
                .fixedSize());
    }
    // These buttons show a symbol only, so the one looked-up name serves as both tooltip and
    // spoken label.
    const auto iconButton = [](const char *symbol, const char *name, std::function<void()> act) {
        const std::string text = StringTables::lookup(name);
        return ui::button(ui::image(symbol), std::move(act))
            .buttonStyle(ui::ButtonStyle::borderless)
            .help(text)
            .accessibilityLabel(text);
    };
    parts.push_back(iconButton("chevron.up", "Move Up", [editing, index, count] {
                        editing.move(index, -1, count);
                    }).disabled(index == 0));
    parts.push_back(iconButton("chevron.down", "Move Down", [editing, index, count] {
                        editing.move(index, +1, count);
                    }).disabled(index + 1 == count));
    // The title is captured beforehand, because the step is gone from the list by the time its
    // removal is announced.
    parts.push_back(iconButton("minus.circle", "Remove", [editing, index, title] {
        const bool applied = editing.edit([index](std::vector<DockActionStep> &steps) {
            if (index < steps.size()) {
                steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(index));
            }
        });
        if (applied) {
            editing.model->announce(formatText("Removed: %@", {title}));
        }
    }));
    // The id is the position, not the step: after a swap each row keeps its id and shows the other
    // step.
    return ui::hstack({.align = ui::Alignment::center, .spacing = 6}, std::move(parts))
        .accessibilityCombine()
        .accessibilityLabel(formatText("Step %d of %d: %@", {index + 1, count, title}))
        .id(std::to_string(index));
}

std::vector<ui::MenuItem> addMenu(const SequenceEditing &editing) {
    std::vector<ui::MenuItem> items;
    // Starts from the actions the model offers. Audio kinds are skipped because they need a device
    // and are listed per device below; skipping sequence keeps this menu from putting one sequence
    // inside another.
    for (const DockActionKind kind : editing.model->availableStreamDeckActions()) {
        if (kind == DockActionKind::sequence || kind == DockActionKind::ejectVolumes ||
            kind == DockActionKind::launcher || kind == DockActionKind::audioOutput ||
            kind == DockActionKind::audioInput) {
            continue;
        }
        items.push_back({.title = StringTables::lookup(titleKey(kind)),
                         .action = [editing, kind] { editing.add(DockAction(kind)); }});
    }
    // Adds a separator, a disabled heading and one entry per device. It captures items by
    // reference, which holds because it is called only within this function.
    const auto devices = [&](const char *heading, const std::vector<DockAudioDevice> &list,
                             DockActionKind kind) {
        items.push_back({.title = std::string(), .separator = true});
        items.push_back({.title = StringTables::lookup(heading), .enabled = false});
        // A disabled line takes the place of the entries, so the heading does not stand alone.
        if (list.empty()) {
            items.push_back(
                {.title = StringTables::lookup("No matching audio devices are connected"),
                 .enabled = false});
        }
        for (const DockAudioDevice &device : list) {
            // The step stores the uid and not the name; title looks the name up again from the
            // current lists.
            const std::string uid = device.uid;
            items.push_back({.title = device.name, .action = [editing, kind, uid] {
                                 editing.add(DockAction(kind, uid));
                             }});
        }
    };
    devices("Audio Output", editing.outputs, DockActionKind::audioOutput);
    devices("Audio Input", editing.inputs, DockActionKind::audioInput);
    return items;
}

ui::Node editorBody(ui::Context &context, const std::shared_ptr<SettingsModel> &model,
                    const Uuid &dockID, const Uuid &itemID,
                    const StreamDeckTiles::DeviceList &devices) {
    observeModel(context, *model);
    SequenceStates states{context.state<std::vector<DockAudioDevice>>("outputs", {}),
                          context.state<std::vector<DockAudioDevice>>("inputs", {})};
    const std::optional<DockItem> item = sequenceItem(*model, dockID, itemID);
    // When the tile is not found, for example after it was removed, the view becomes empty.
    if (!item) {
        return ui::empty();
    }
    const SequenceEditing editing{model, dockID, itemID, states.outputs.get(), states.inputs.get()};
    const std::vector<DockActionStep> steps =
        item->action ? item->action->sequenceSteps() : std::vector<DockActionStep>{};
    // Decides two things below: the menu for adding is disabled, and the footer names the limit in
    // place of the explanation.
    const bool full = steps.size() >= static_cast<std::size_t>(DockAction::maximumSteps);

    std::vector<ui::Node> column;
    column.push_back(settingsFont(ui::text(StringTables::lookup("Multiple Actions")), 13,
                                  platform::FontWeight::semibold)
                         .accessibilityHeading());
    const std::string name = item->name.value_or("");
    column.push_back(LabeledRow::view(
        StringTables::lookup("Name (optional)"),
        ui::textField(StringTables::lookup("Multiple Actions"),
                      ui::Binding<std::string>{
                          [name] { return name; },
                          [model, dockID, itemID](std::string typed) {
                              // Typing passes a key made from the tile's id, the same for each
                              // change of this name, whereas step edits pass none.
                              StackListActions::update(
                                  itemID, dockID, *model, "sequence-name-" + itemID.text(),
                                  std::nullopt, [&typed](DockItem &tile) {
                                      // Clearing the field removes the name altogether, so no
                                      // empty string is stored as one.
                                      tile.name = typed.empty() ? std::nullopt
                                                                : std::optional<std::string>(typed);
                                  });
                          }})
            .accessibilityLabel(StringTables::lookup("Name (optional)"))
            .frame({.width = 200})));
    if (steps.empty()) {
        column.push_back(
            ui::text(StringTables::lookup("No steps yet")).foreground(ui::Shade::secondary));
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        column.push_back(row(editing, i, steps[i], steps.size()));
    }
    column.push_back(
        ui::menu(StringTables::lookup("Add Step"), addMenu(editing)).fixedSize().disabled(full));
    column.push_back(
        settingsFont(
            ui::text(
                full ? formatText("A tile runs at most %d steps.", {DockAction::maximumSteps})
                     : StringTables::lookup("Runs the steps one after another, with the chosen "
                                            "pause in between. If a step does not work, the "
                                            "remaining steps are skipped. A click while it runs "
                                            "starts nothing new.")),
            11.5)
            .foreground(ui::Shade::secondary));
    // The devices are read on appearance and not in the body. The read sets view states, and in
    // the body it would be repeated with each rebuild.
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 10}, std::move(column))
        .padding(16)
        .frame({.width = ActionSequenceEditor::width, .align = ui::Alignment::leading})
        .onAppear([states, devices] { readAudioDevices(states, devices); });
}

} // namespace

// The tile's id becomes the component's id, so the device states belong to one tile's editor and
// are not carried over to another's.
ui::Node ActionSequenceEditor::view(std::shared_ptr<SettingsModel> model, Uuid dockID, Uuid itemID,
                                    StreamDeckTiles::DeviceList devices) {
    const std::string id = itemID.text();
    return ui::component("actionSequenceEditor",
                         [model = std::move(model), dockID, itemID,
                          devices = std::move(devices)](ui::Context &context) {
                             return editorBody(context, model, dockID, itemID, devices);
                         })
        .id(id);
}

std::string ActionSequenceEditor::stepCount(std::int64_t count) {
    return StackEntryDetails::stepCount(count);
}

// Returns "No pause", the fixed pauses and, if needed, the pause given. Row uses positions in this
// list as tags, so the order has to be the same for the options and the lookup.
std::vector<ActionSequenceEditor::PauseChoice>
ActionSequenceEditor::pauseChoices(std::optional<double> including) {
    std::vector<PauseChoice> choices;
    choices.push_back({std::nullopt, pauseTitle(std::nullopt)});
    // No pause is already covered by the first entry. Starting with true in that case also keeps
    // the loop from dereferencing an empty optional, since || stops at the true side.
    bool listed = !including.has_value();
    for (const double pause : fixedPauses) {
        choices.push_back({pause, pauseTitle(pause)});
        listed = listed || *including == pause;
    }
    // A pause of 0.75 matches none of the eight values and is appended after 10, at index 9. It is
    // not sorted in, so the fixed entries keep their positions.
    if (!listed) {
        choices.push_back({including, pauseTitle(including)});
    }
    return choices;
}

} // namespace moorlane
