// The import preview sheet's view: header, the form computed from the preview of the current
// choices, and the footer whose default key cancels.
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/controls/SymbolBadge.h"
#include "Moorlane/settings/transfer/ImportSheet.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/graphics/SystemColors.h"

#include <string>
#include <utility>

namespace moorlane {

namespace {

// Three places must agree on this prefix: tag() puts it before a UUID, displayRow builds the
// option tags with it, and resolution() cuts its length off again. If they differed, the picker's
// selection would match none of its options.
constexpr std::string_view displayTagPrefix = "display:";

std::string decimal(std::int64_t value) { return std::to_string(value); }

ui::Node secondaryText(std::string text, const ui::Environment &environment) {
    return settingsFont(ui::text(std::move(text)), 11.5)
        .foreground(SettingsSecondaryStyle::resolve(environment))
        .fixedSize(false, true);
}

// One row of the before-and-after table. The fixed widths of 110 and 150 keep the number columns
// of the header and the value rows in line, while the title takes what is left: with two gaps of
// 12, at most 680 - 284 = 396.
ui::Node countRow(std::string title, std::string now, std::string after, bool header) {
    const ui::TextStyle style = header ? ui::TextStyle::subheadline : ui::TextStyle::body;
    const auto cell = [style](std::string text) {
        return settingsFont(ui::text(std::move(text)), style).monospacedDigit();
    };
    // Built before the cells, because title, now and after are moved into them below. The header
    // gets no label, as it is hidden from accessibility.
    const std::string label =
        header ? std::string() : formatText("%@: now %@, after the import %@", {title, now, after});
    ui::Node row =
        ui::hstack({.align = ui::Alignment::top, .spacing = 12},
                   cell(std::move(title))
                       .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}),
                   cell(std::move(now)).frame({.width = 110, .align = ui::Alignment::trailing}),
                   cell(std::move(after)).frame({.width = 150, .align = ui::Alignment::trailing}))
            .foreground(header ? ui::Shade::secondary : ui::Shade::primary);
    if (header) {
        return std::move(row).accessibilityHidden();
    }
    // The row is read as one sentence, such as "Docks: now 3, after the import 5"; cell by cell,
    // the bare numbers would not say which column they belong to.
    return std::move(row)
        .accessibilityElement(ui::AccessibilityChildren::ignore)
        .accessibilityLabel(label);
}

// What the builders of the form's sections share: the session describes the file and this machine,
// and choices is the live state the controls write to. body() makes a new one at each build, so
// callbacks capture copies of the state instead of a reference to this object. The methods use
// session without a check because body() returns early when it is null.
struct SheetParts {
    std::shared_ptr<ImportSession> session;
    std::function<std::string(const std::string &)> targetName;
    ui::State<ImportChoices> choices;

    std::vector<ui::Node> notices(const ImportReport &report) const {
        std::vector<ui::Node> rows;
        // The report belongs to the current choices, so this warning can come and go as the user
        // changes a row. The note on a bare settings file depends on the session alone.
        if (report.visibleDocks == 0) {
            rows.push_back(InfoNote{
                StringTables::lookup(
                    "After this import no dock would be shown on the displays connected now."),
                InfoNote::Kind::warning});
        }
        if (session->exported.isBareSettingsFile) {
            rows.push_back(
                InfoNote{StringTables::lookup("This is a settings file, not an export. "
                                              "Displays can only be recognised by name."),
                         InfoNote::Kind::info});
        }
        return rows;
    }

    ui::Node changes(const ImportPreviewResult &result) const {
        std::vector<ui::Node> rows;
        rows.push_back(countRow({}, StringTables::lookup("Now"),
                                StringTables::lookup("After the import"), true));
        // The "Now" numbers come from the session and the others from the preview, so a choice
        // alters only the last column.
        const ImportSummary &before = session->before;
        rows.push_back(countRow(StringTables::lookup("Docks"), decimal(before.docks),
                                decimal(result.after.docks), false));
        rows.push_back(countRow(StringTables::lookup("Items in their lists"), decimal(before.items),
                                decimal(result.after.items), false));
        rows.push_back(countRow(StringTables::lookup("Stored presets"), decimal(before.presets),
                                decimal(result.after.presets), false));
        // The returned vector lives until the loop ends, so its strings can be moved out into the
        // notes.
        for (std::string &remark : ImportSheet::remarks(result.report, result.waitingOnScreen)) {
            rows.push_back(InfoNote{std::move(remark), InfoNote::Kind::info});
        }
        return SettingsSection{
            StringTables::lookup("What changes"),
            StringTables::lookup("Replaced are: your docks with their lists, the settings of the "
                                 "pages “Docks”, “Appearance”, “Behaviour” and “Windows”, and "
                                 "the three preset slots."),
            std::move(rows)};
    }

    ui::Node displayRow(const DisplayProposal &proposal) const {
        const std::string name = ImportSheet::sourceName(proposal);
        const DisplayResolution current = ImportSheet::resolution(proposal, choices.get());
        std::vector<SettingsChoice<std::string>> options;
        // The tag carries the UUID, since two displays can have the same name. Without a
        // targetName function the name stored with the target is shown.
        for (const ExportedDisplay &target : session->targets) {
            options.push_back(SettingsChoice<std::string>::option(
                std::string(displayTagPrefix) + target.uuid,
                formatText("On “%@”", {targetName ? targetName(target.uuid) : target.name})));
        }
        options.push_back(SettingsChoice<std::string>::divider());
        options.push_back(
            SettingsChoice<std::string>::option("keep", StringTables::lookup("Keep for later")));
        options.push_back(
            SettingsChoice<std::string>::option("drop", StringTables::lookup("Do not import")));
        ui::State<ImportChoices> state = choices;
        // The getter turns the row's resolution into a tag, the setter turns a tag back into a
        // resolution. If the proposal is display A, picking "keep" stores an entry under the
        // source's UUID, and picking "display:A" again removes it. Both hold copies, since they
        // are called after this function has returned.
        const ui::Binding<std::string> selection{
            [state, proposal] {
                return ImportSheet::tag(ImportSheet::resolution(proposal, state.get()));
            },
            [state, proposal](std::string tag) mutable {
                // The whole set of choices is copied and one entry changed, so the other rows and
                // the two toggles keep theirs.
                ImportChoices next = state.get();
                ImportSheet::choose(next, proposal, ImportSheet::resolution(tag));
                state.set(std::move(next));
            }};
        ui::Node text =
            ui::vstack({.align = ui::Alignment::leading, .spacing = 2},
                       settingsFont(ui::text(ImportSheet::rowTitle(proposal, session->exported)),
                                    ui::TextStyle::body)
                           .fixedSize(false, true),
                       settingsCaptionStyle(ui::text(ImportSheet::explanation(proposal, current)))
                           .fixedSize(false, true))
                .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
        ui::Node picker =
            ui::Node(SettingsPicker<std::string>{formatText("Where the docks of “%@” go", {name}),
                                                 selection, std::move(options)})
                .environment(ui::controlSizeKey(), ui::ControlSize::small)
                .frame({.width = 250, .align = ui::Alignment::trailing});
        // The row's id is the UUID of the file's display, not its name or position, so two
        // displays of one name stay apart.
        return ui::hstack({.align = ui::Alignment::center, .spacing = 14}, std::move(text),
                          std::move(picker))
            .id(proposal.source.uuid);
    }

    // Returns nothing when all three lists are empty, so that body() leaves the section out
    // instead of showing a bare title. The lists are made distinct first: an app missing from
    // three docks counts once and is named once.
    std::optional<ui::Node> items(const ImportReport &report) const {
        const std::vector<ReportedItem> missing = ImportSheet::distinct(report.missingApps);
        const std::vector<ReportedItem> inaccessible =
            ImportSheet::distinct(report.inaccessibleItems);
        const std::vector<ReportedItem> outside = ImportSheet::distinct(report.outsideItems);
        if (missing.empty() && inaccessible.empty() && outside.empty()) {
            return std::nullopt;
        }
        const auto count = [](const std::vector<ReportedItem> &list) {
            return static_cast<long long>(list.size());
        };
        ui::State<ImportChoices> state = choices;
        std::vector<ui::Node> rows;
        // The two toggles work in opposite senses: switched on, this one leaves items out, while
        // the one for outside items below takes them in. Each changes its own field in a copy of
        // the choices.
        if (!missing.empty()) {
            rows.push_back(ToggleRow{
                StringTables::lookup("Leave these apps out"),
                formatText("Apps that are not installed on this Mac (%d): %@.",
                           {count(missing), ImportSheet::names(missing)}) +
                    " " +
                    StringTables::lookup("Otherwise they stay in the dock with a question mark "
                                         "and work as soon as the app is installed."),
                std::nullopt,
                {[state] { return state.get().leaveOutMissingApps; },
                 [state](bool on) mutable {
                     ImportChoices next = state.get();
                     next.leaveOutMissingApps = on;
                     state.set(std::move(next));
                 }}});
        }
        // A note without a toggle, because there is nothing to choose: no field of the choices is
        // offered for these items.
        if (!inaccessible.empty()) {
            rows.push_back(InfoNote{
                formatText("Folders and files that cannot be imported (%d): %@. This edition "
                           "only gets access to folders you drag onto a dock yourself; add them "
                           "again afterwards.",
                           {count(inaccessible), ImportSheet::names(inaccessible)}),
                InfoNote::Kind::info});
        }
        if (!outside.empty()) {
            rows.push_back(ToggleRow{
                StringTables::lookup("Also take over these apps and files from other places"),
                formatText("Apps outside the Applications folders, and files (%d): %@.",
                           {count(outside), ImportSheet::names(outside)}) +
                    " " +
                    StringTables::lookup("They are not in your docks yet. A click on such an item "
                                         "starts or opens what lies there."),
                std::nullopt,
                {[state] { return state.get().takeOutsideItems; },
                 [state](bool on) mutable {
                     ImportChoices next = state.get();
                     next.takeOutsideItems = on;
                     state.set(std::move(next));
                 }}});
        }
        return SettingsSection{StringTables::lookup("Apps, folders and files"), std::nullopt,
                               std::move(rows)};
    }
};

} // namespace

// The words "keep" and "drop" cannot collide with a display's tag, which starts with the prefix.
std::string ImportSheet::tag(const DisplayResolution &resolution) {
    switch (resolution.kind) {
    case DisplayResolution::Kind::keep:
        return "keep";
    case DisplayResolution::Kind::drop:
        return "drop";
    case DisplayResolution::Kind::display:
        break;
    }
    return std::string(displayTagPrefix) + resolution.displayUUID;
}

DisplayResolution ImportSheet::resolution(std::string_view tag) {
    if (tag == "keep") {
        return DisplayResolution::keep();
    }
    if (tag == "drop") {
        return DisplayResolution::drop();
    }
    // Anything but the two words is taken as a display's tag, and the prefix is cut off by length
    // without being compared: "display:AB" gives "AB". The minimum keeps substr within a shorter
    // tag: "abc" is cut at 3 and gives an empty UUID, where a start of 8 would throw
    // std::out_of_range.
    return DisplayResolution::display(
        std::string(tag.substr(std::min(tag.size(), displayTagPrefix.size()))));
}

DisplayResolution ImportSheet::resolution(const DisplayProposal &proposal,
                                          const ImportChoices &choices) {
    // A missing entry is the ordinary case and means that the proposal stands, since choose()
    // stores only departures from it.
    const auto found = choices.resolutions.find(proposal.source.uuid);
    return found == choices.resolutions.end() ? proposal.resolution : found->second;
}

void ImportSheet::choose(ImportChoices &choices, const DisplayProposal &proposal,
                         const DisplayResolution &chosen) {
    // Erasing a key that is not there has no effect, so picking the proposal without an earlier
    // choice needs no extra test.
    if (chosen == proposal.resolution) {
        choices.resolutions.erase(proposal.source.uuid);
    } else {
        choices.resolutions[proposal.source.uuid] = chosen;
    }
}

ui::Node ImportSheet::body() const {
    // Copied because the callback can run after this object is gone: a sheet may be a temporary
    // that lives only until it is converted to a node. The copy also shares ownership of the
    // session.
    const ImportSheet sheet = *this;
    return ui::component("ImportSheet", [sheet](ui::Context &ctx) -> ui::Node {
        if (!sheet.session) {
            return ui::empty();
        }
        const ui::Environment &environment = ctx.environment();
        // sheet.choices is only the starting value. Later builds find the state under "choices",
        // so a rebuild does not lose what the user has picked.
        const SheetParts parts{sheet.session, sheet.targetName,
                               ctx.state<ImportChoices>("choices", sheet.choices)};
        // One snapshot serves the whole build: the preview is computed from it and the confirm
        // button hands on the same one, so the choices confirmed are those the shown numbers
        // belong to.
        const ImportChoices choices = parts.choices.get();
        // Computed afresh at every build: every choice runs the whole preview again.
        const std::optional<ImportPreviewResult> result =
            sheet.preview ? sheet.preview(choices) : std::nullopt;

        const ui::Node header =
            ui::hstack(
                {.align = ui::Alignment::center, .spacing = 12},
                SymbolBadge{
                    "square.and.arrow.down.fill",
                    platform::systemColor(platform::SystemColor::gray, environment.colorScheme), 30,
                    false},
                ui::vstack({.align = ui::Alignment::leading, .spacing = 2},
                           settingsFont(ui::text(StringTables::lookup("Import these settings?")),
                                        15, platform::FontWeight::semibold)
                               .accessibilityHeading(),
                           secondaryText(formatText("From the file “%@”. Nothing changes until "
                                                    "you click “Replace Settings”.",
                                                    {sheet.session->fileName}),
                                         environment))
                    .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}))
                .padding(ui::Insets{14, 20, 14, 20});

        std::vector<ui::Node> sections;
        // Without a preview the notices, changes, display rows and items all fall away. The form
        // then holds only the section on what stays, which is added outside this condition.
        if (result) {
            if (std::vector<ui::Node> notices = parts.notices(result->report); !notices.empty()) {
                sections.push_back(SettingsSection{std::nullopt, std::nullopt, std::move(notices)});
            }
            sections.push_back(parts.changes(*result));
            // The rows follow the session's proposals, not the report, so a choice changes a row's
            // caption and selection but not which rows there are.
            std::vector<ui::Node> rows;
            for (const DisplayProposal &proposal : sheet.session->proposals) {
                rows.push_back(parts.displayRow(proposal));
            }
            sections.push_back(SettingsSection{
                StringTables::lookup("Displays"),
                StringTables::lookup("Moorlane matches the displays of the file to yours: the "
                                     "same display first, then the built-in one, then by name and "
                                     "size. Change a row if its docks belong somewhere else."),
                std::move(rows)});
            if (std::optional<ui::Node> items = parts.items(result->report)) {
                sections.push_back(std::move(*items));
            }
        }
        sections.push_back(SettingsSection{
            std::nullopt,
            std::nullopt,
            {InfoNote{StringTables::lookup(
                          "What stays as it is on this Mac: everything about the macOS Dock "
                          "(hiding it, its edge, stepping aside for it), the access for "
                          "assistants, and opening at login."),
                      InfoNote::Kind::info}}});

        // The callbacks are copied out so that the buttons need not hold the whole sheet. Each is
        // tested when clicked, as an unset one is allowed and then does nothing.
        const auto onCancel = sheet.cancel;
        const auto cancel = [onCancel] {
            if (onCancel) {
                onCancel();
            }
        };
        const auto onConfirm = sheet.confirm;
        // Ties the button to the preview: settings cannot be replaced while the sheet has no
        // effect to show for the current choices.
        const bool canConfirm = result.has_value();
        ui::Node confirm =
            probeFrame(ui::Node(SettingsButton{StringTables::lookup("Replace Settings"),
                                               [onConfirm, choices] {
                                                   if (onConfirm) {
                                                       onConfirm(choices);
                                                   }
                                               },
                                               SettingsButton::Role::destructive})
                           .disabled(!canConfirm),
                       "import.confirm");
        // Two buttons share the cancel handler because each carries one shortcut role. The second
        // has no size, is fully transparent and is hidden from accessibility, so "Cancel" is seen
        // and announced once.
        const ui::Node footer =
            ui::hstack(
                {.align = ui::Alignment::center, .spacing = 12},
                secondaryText(StringTables::lookup(
                                  "Your current settings are kept as “settings.before-import.json” "
                                  "next to the settings file. Right after the import you can also "
                                  "take it back with “Undo”."),
                              environment)
                    .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}),
                std::move(confirm),
                // Return cancels: an import is never confirmed by a key alone.
                probeFrame(ui::button(StringTables::lookup("Cancel"), cancel)
                               .keyboardShortcut(ui::ShortcutRole::defaultAction),
                           "import.cancel"),
                // Escape, the sheet's exit command, cancels as well.
                ui::button(StringTables::lookup("Cancel"), cancel)
                    .keyboardShortcut(ui::ShortcutRole::cancelAction)
                    .frame(0, 0)
                    .opacity(0)
                    .accessibilityHidden())
                .padding(ui::Insets{12, 20, 12, 20});

        // The header and the footer take their whole height first; the form scrolls in what
        // the sheet's height leaves it.
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 0},
                          ui::Node(header).layoutPriority(1), ui::divider(),
                          ui::Node(SettingsForm{std::move(sections)}), ui::divider(),
                          ui::Node(footer).layoutPriority(1))
            .frame({.width = ImportSheet::width, .height = sheet.height})
            .background(
                ui::Paint{.fill = platform::systemColor(platform::SystemColor::controlBackground,
                                                        environment.colorScheme)});
    });
}

} // namespace moorlane
