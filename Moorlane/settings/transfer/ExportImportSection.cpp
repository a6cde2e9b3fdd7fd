/*
 * Shows the export, import and backup controls of the general settings page and runs the work
 * behind them. A press reaches ExportImportState through a weak model reference; the state calls
 * the ExportImportBackend, stores a status, a session or a backup list, and calls `changed`, which
 * has the component built again from the new state. Importing takes two steps: a file or a backup
 * first opens a session, shown as a sheet, and confirmImport then applies it. The state object is
 * kept by the component, and a model whose backend is no ExportImportBackend gets an empty
 * section.
 */
#include "Moorlane/settings/transfer/ExportImportSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/CopyControls.h"
#include "Moorlane/settings/controls/DisclosureRow.h"
#include "Moorlane/settings/model/ExportImportBackend.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/transfer/ImportSheet.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"
#include "core/transfer/SettingsExport.h"
#include "core/widgets/LocaleFormat.h"
#include "foundation/Time.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/graphics/SystemColors.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Subscription.h"

#include <utility>

namespace moorlane {

namespace {

constexpr const char *backupFailedText =
    "This backup could not be opened. Refresh the list and choose an available backup.";
constexpr const char *nothingToChangeText =
    "The file holds exactly what you have now, so nothing had to be changed.";

// Null when the model's backend does not offer transfer, so callers check before use. The pointer
// is borrowed from the model; fetch it anew for each operation and do not keep it.
ExportImportBackend *transferBackend(SettingsModel &model) {
    return dynamic_cast<ExportImportBackend *>(&model.backend());
}

// Every reason except `daily` reads "Before settings changed", so a reason added later needs its
// own case here.
std::string backupReasonText(ConfigurationBackups::Reason reason) {
    return StringTables::lookup(
        reason == ConfigurationBackups::Reason::daily ? "Daily backup" : "Before settings changed");
}

} // namespace

// What `payload` means depends on the kind: for `exported` it is the text put between the quotes,
// for `failed` it is the whole message, already looked up.
std::string ExportImportState::Status::text() const {
    switch (kind) {
    case Kind::exported:
        return formatText("Settings exported: “%@”.", {payload});
    case Kind::failed:
        return payload;
    case Kind::imported:
        return StringTables::lookup(
            "Settings imported. Your settings from before are kept as "
            "“settings.before-import.json” next to the settings file; “Undo” takes the import "
            "back.");
    case Kind::nothingToChange:
        return StringTables::lookup(nothingToChangeText);
    }
    return {};
}

// The "imported" message holds as long as the settings equal those the import left. After an undo
// or an edit it is hidden but not cleared, so a redo that restores the same settings brings it
// back. The other kinds stay until a new status replaces them.
std::optional<ExportImportState::Status>
ExportImportState::shownStatus(const SettingsModel &model) const {
    if (status_ && status_->kind == Status::Kind::imported &&
        !(imported_ && model.settings() == *imported_)) {
        return std::nullopt;
    }
    return status_;
}

// The callback comes after the store, so a redraw it causes reads the new value. It is called even
// when the status is the same as before.
void ExportImportState::setStatus(std::optional<Status> status) {
    status_ = std::move(status);
    if (changed) {
        changed();
    }
}

// A non-null session is what makes the sheet appear, and null closes it. Closures that hold their
// own shared_ptr keep the old session alive after it is replaced here.
void ExportImportState::setSession(std::shared_ptr<ImportSession> session) {
    session_ = std::move(session);
    if (changed) {
        changed();
    }
}

void ExportImportState::endSession() { setSession(nullptr); }

void ExportImportState::exportSettings(SettingsModel &model) {
    ExportImportBackend *backend = transferBackend(model);
    if (!backend) {
        return;
    }
    const auto exported = backend->exportSettings();
    // An empty result is neither success nor failure: the earlier status stays and nothing is
    // announced.
    if (!exported) {
        return;
    }
    if (const auto *failure = std::get_if<ImportExportFailure>(&*exported)) {
        setStatus(Status::failed(failure->text()));
    } else {
        setStatus(Status::exported(std::get<std::string>(*exported)));
    }
    // Both branches above have just set a status, so there is one to read.
    model.announce(status_->text());
}

void ExportImportState::chooseFile(SettingsModel &model) {
    ExportImportBackend *backend = transferBackend(model);
    if (!backend) {
        return;
    }
    const auto opened = backend->chooseImportFile();
    // As with the export, an empty result leaves status and session untouched.
    if (!opened) {
        return;
    }
    if (const auto *failure = std::get_if<ImportExportFailure>(&*opened)) {
        setStatus(Status::failed(failure->text()));
        model.announce(status_->text());
        return;
    }
    // The message of an earlier attempt goes before the sheet opens, so it does not stand behind
    // the new import.
    setStatus(std::nullopt);
    setSession(std::get<std::shared_ptr<ImportSession>>(*opened));
}

void ExportImportState::chooseBackup(const ConfigurationBackups::Snapshot &snapshot,
                                     SettingsModel &model) {
    // Closed before anything can fail, so a backup that does not open never leaves the sheet of an
    // earlier choice on screen.
    setSession(nullptr);
    ExportImportBackend *backend = transferBackend(model);
    if (!backend) {
        return;
    }
    ExportImportBackend::Opened opened = backend->configurationBackupSession(snapshot);
    if (std::holds_alternative<ImportExportFailure>(opened)) {
        // The slot's own failure would only confuse: the list is what is out of date.
        setStatus(Status::failed(StringTables::lookup(backupFailedText)));
        model.announce(status_->text());
        // Reads the folder again so that the list catches up with it. This does not touch the
        // status, so the message just set stays visible.
        refreshBackups(model);
        return;
    }
    setStatus(std::nullopt);
    setSession(std::get<std::shared_ptr<ImportSession>>(std::move(opened)));
}

// The caller has to pass a shared_ptr of its own, not a reference to the state's `session_`: the
// first step clears that member, and the session is still needed afterwards. The sheet's handler
// passes its captured copy.
void ExportImportState::confirmImport(const std::shared_ptr<ImportSession> &session,
                                      const ImportChoices &choices, SettingsModel &model) {
    // The sheet goes before anything is applied.
    setSession(nullptr);
    if (ExportImportBackend *backend = transferBackend(model); backend && session) {
        // The model's change count tells a real import from one without effect. If it is 7 here
        // and 8 afterwards, something was replaced; if it is still 7 and nothing failed, the file
        // matched the current settings.
        const std::uint64_t before = model.changeCount();
        std::optional<ImportExportFailure> failed;
        // The callback's result comes out through `failed`, which is read straight after this
        // call, so replaceSettings has to run the callback before it returns.
        model.replaceSettings(StringTables::lookup("Settings imported"), [&] {
            auto applied = backend->applyImport(*session, choices);
            if (auto *failure = std::get_if<ImportExportFailure>(&applied)) {
                failed = std::move(*failure);
            }
        });
        // Checked before the count, so a failure is reported as one even if the count has risen.
        if (failed) {
            setStatus(Status::failed(failed->text()));
            model.announce(status_->text());
        } else if (model.changeCount() > before) {
            // The model's toast tells it.
            imported_ = std::make_shared<const DockSettings>(model.settings());
            // Has to follow the assignment of `imported_`: setStatus triggers the redraw, and
            // shownStatus hides the message unless the settings equal that copy.
            setStatus(Status::imported());
        } else {
            setStatus(Status::nothingToChange());
            model.announce(status_->text());
        }
    }
    // Runs after every outcome, a failed import included, so the list shows what the folder holds
    // now.
    refreshBackups(model);
}

void ExportImportState::refreshBackups(SettingsModel &model) {
    ExportImportBackend *backend = transferBackend(model);
    if (!backend) {
        return;
    }
    const platform::Platform &live = platform::Platform::current();
    std::vector<ConfigurationBackups::Snapshot> found;
    bool failed = false;
    // Without file or process access the folder cannot be read. That counts as a failure and not
    // as an empty list, since the view words the two differently.
    if (!live.files || !live.processes) {
        failed = true;
    } else {
        try {
            const ConfigurationBackups backups(
                *live.files, *live.processes,
                Url::fileURL(backend->configurationBackupsFolder().native()),
                SettingsExport::decode);
            found = backups.snapshots();
        } catch (const std::exception &) {
            failed = true;
        }
    }
    // No callback when nothing changed; this matters because the component calls this method while
    // it is being built, and each callback asks for another build. Two failures in a row also end
    // here: the first emptied `backups_`, and `found` is still empty when the reading throws.
    if (failed == backupListFailed_ && found == backups_) {
        return;
    }
    // A failed reading drops the old rows too, so the warning does not stand beside backups that
    // may be gone.
    backups_ = failed ? std::vector<ConfigurationBackups::Snapshot>{} : std::move(found);
    backupListFailed_ = failed;
    if (changed) {
        changed();
    }
}

// Gives the creation time in the locale's own order, with seconds so that two backups from the
// same minute can be told apart. The calendar is Gregorian whatever the user's setting. The `j` in
// the skeleton stands for the locale's preferred hour form; if no pattern is found, a fixed
// 24-hour one is used. A date that cannot be formatted gives an empty title.
std::string backupRowTitle(double createdAt, const std::string &locale,
                           const std::string &timeZone) {
    const CalendarSetting calendar{.identifier = "gregorian", .timeZone = timeZone};
    const std::string pattern =
        LocaleFormat::bestPattern("dMMMyjmmss", locale).value_or("d MMM y, HH:mm:ss");
    return LocaleFormat::formatDate(referenceToUnix(createdAt), pattern, calendar, locale)
        .value_or(std::string());
}

namespace {

// `failed` alone gets the warning triangle; `nothingToChange` shares the green check mark with the
// successes. The icon is hidden from assistive technology because the text already says what
// happened.
ui::Node statusLine(const ExportImportState::Status &status, platform::Appearance scheme) {
    const bool failed = status.kind == ExportImportState::Status::Kind::failed;
    // Two fixed shades of orange, the lighter for the dark appearance and the darker for the light
    // one, so that the icon stands out from either background.
    const platform::Color tint =
        failed ? (scheme == platform::Appearance::dark ? platform::Color{1.0, 0.7, 0.36, 1}
                                                       : platform::Color{0.62, 0.28, 0.0, 1})
               : platform::systemColor(platform::SystemColor::green, scheme);
    return ui::hstack({.align = ui::Alignment::top, .spacing = 8},
                      ui::image(failed ? "exclamationmark.triangle.fill" : "checkmark.circle.fill")
                          .font(ui::TextStyle::body)
                          .frame(12, 12)
                          .foreground(tint)
                          .accessibilityHidden(),
                      settingsFont(ui::text(status.text()), ui::TextStyle::subheadline)
                          .fixedSize(false, true)
                          .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}))
        .accessibilityElement(ui::AccessibilityChildren::combine);
}

ui::Node exportImportView(SettingsModel &model, const std::shared_ptr<ExportImportState> &state,
                          const ui::Environment &environment) {
    // The handlers made below outlive this call, so they hold the model weakly: a view still on
    // screen does not keep it alive, and a press after it is gone does nothing.
    const std::weak_ptr<SettingsModel> weak = model.weak_from_this();
    // Wraps an operation as a button handler. The model is locked for the length of the call, so
    // it cannot vanish halfway, while the state is held strongly.
    const auto run = [weak, state](std::function<void(ExportImportState &, SettingsModel &)> op) {
        return [weak, state, op] {
            if (const auto live = weak.lock()) {
                op(*state, *live);
            }
        };
    };
    std::vector<ui::Node> rows;
    rows.push_back(SettingsRow{
        StringTables::lookup("Export settings"),
        StringTables::lookup("Saves all docks, lists, presets and options in one file – to keep, "
                             "or to load on another Mac. The file names your displays with their "
                             "system identifiers, your home folder, and the apps, folders and "
                             "files in your docks."),
        probeFrame(
            ui::button(StringTables::lookup("Export…"),
                       run([](ExportImportState &s, SettingsModel &m) { s.exportSettings(m); })),
            "exportimport.export")});

    ui::Node importRow = SettingsRow{
        StringTables::lookup("Import settings"),
        StringTables::lookup("Replaces the docks, lists, presets and options with those from a "
                             "file. You see what will happen before anything is replaced."),
        probeFrame(ui::button(StringTables::lookup("Import… (settings file)"),
                              run([](ExportImportState &s, SettingsModel &m) { s.chooseFile(m); })),
                   "exportimport.import")};
    rows.push_back(std::move(importRow));

    rows.push_back(SettingsRow{
        StringTables::lookup("Automatic backups"),
        StringTables::lookup("Up to five backups are kept on this Mac. Preview a backup before "
                             "replacing any settings."),
        probeFrame(
            ui::button(StringTables::lookup("Refresh backups"),
                       run([](ExportImportState &s, SettingsModel &m) { s.refreshBackups(m); })),
            "exportimport.backups.refresh")});
    // Three cases, in this order: a failed reading gives a warning, a filled list gives one row
    // per backup, and an empty list gives a plain note.
    if (state->backupListFailed()) {
        rows.push_back(InfoNote{StringTables::lookup("Automatic backups could not be read. "
                                                     "Refresh the list to try again."),
                                InfoNote::Kind::warning});
    } else if (!state->backups().empty()) {
        const std::string locale = WidgetTicker::sessionLocale();
        const platform::Clock *clock = platform::Platform::current().clock.get();
        // Locale and zone are read once for all rows; without a clock the times are shown in UTC.
        const std::string zone = clock ? clock->timeZone() : std::string("UTC");
        for (const ConfigurationBackups::Snapshot &snapshot : state->backups()) {
            const std::string title = backupRowTitle(snapshot.createdAt, locale, zone);
            const std::string reason = backupReasonText(snapshot.reason);
            rows.push_back(
                ui::Node(SettingsRow{
                             title, reason,
                             probeFrame(
                                 ui::button(StringTables::lookup("Preview backup…"),
                                            run([snapshot](ExportImportState &s, SettingsModel &m) {
                                                // `snapshot` is the handler's own copy. A failing
                                                // chooseBackup refreshes the list, which can replace
                                                // the very element this row was built from.
                                                s.chooseBackup(snapshot, m);
                                            }))
                                     .accessibilityLabel(
                                         formatText("Preview backup from %@, %@", {title, reason})),
                                 "exportimport.backups." + snapshot.id)})
                    .id(snapshot.id));
        }
    } else {
        rows.push_back(InfoNote{StringTables::lookup("No automatic backups yet. Backups are "
                                                     "created daily and before settings change."),
                                InfoNote::Kind::info});
    }
    if (const auto status = state->shownStatus(model)) {
        rows.push_back(statusLine(*status, environment.colorScheme));
    }

    // Just the last part of the path, as "settings.json" from "/folder/settings.json". Both
    // renaming steps use it, and their order matters: the current file has to give up the name
    // before the kept one can take it.
    const std::string fileName = lastPathComponent(model.state().capabilities().settingsFilePath);
    rows.push_back(DisclosureRow{
        StringTables::lookup("How to go back to the settings from before an import"),
        ui::vstack(
            {.align = ui::Alignment::leading, .spacing = 10},
            ui::Node(GuideSteps{
                {StringTables::lookup("Right after the import: click “Undo” in the message or in "
                                      "the sidebar, or press ⌘Z."),
                 StringTables::lookup("Later: quit Moorlane (“Quit” at the bottom of this page)."),
                 formatText("In the folder of the settings file, rename “%@” – for example to "
                            "“settings.imported.json”.",
                            {fileName}),
                 formatText("Rename “settings.before-import.json” to “%@”.", {fileName}),
                 StringTables::lookup(
                     "Open Moorlane again. Your docks are as they were before the import.")},
                true}),
            ui::button(StringTables::lookup("Reveal Settings File in Finder"),
                       [weak] {
                           if (const auto live = weak.lock()) {
                               live->backend().revealSettingsFile();
                           }
                       })
                .environment(ui::controlSizeKey(), ui::ControlSize::small)
                .padding(ui::Insets{0, 23, 0, 0}))});

    std::vector<ui::Node> layers;
    layers.push_back(probeFrame(
        SettingsSection{StringTables::lookup("Export and import"), std::nullopt, std::move(rows)},
        ExportImportSection::id));
    // The closures copy the shared_ptr, so they go on working with this session after the state
    // has let go of it. The sheet's id contains the session's id, which gives another session a
    // sheet of its own.
    if (const std::shared_ptr<ImportSession> &session = state->session()) {
        layers.push_back(
            ui::sheet(ImportSheet{session,
                                  [weak, session](const ImportChoices &choices)
                                      -> std::optional<ImportPreviewResult> {
                                      const auto live = weak.lock();
                                      ExportImportBackend *backend =
                                          live ? transferBackend(*live) : nullptr;
                                      // With the model gone there is no backend either, so this
                                      // one check covers both cases and the sheet gets no preview.
                                      if (!backend) {
                                          return std::nullopt;
                                      }
                                      return backend->importPreview(*session, choices);
                                  },
                                  [weak](const std::string &uuid) {
                                      const auto live = weak.lock();
                                      // Without the model the display's raw identifier stands in
                                      // for its name.
                                      return live ? live->displayName(uuid) : uuid;
                                  },
                                  [state] { state->endSession(); },
                                  [weak, state, session](const ImportChoices &choices) {
                                      if (const auto live = weak.lock()) {
                                          state->confirmImport(session, choices, *live);
                                      }
                                  },
                                  560,
                                  {}})
                .id("sheet " + session->id));
    }
    // The settings section is the bottom layer and is there in every case; the sheet joins it
    // while a session is open.
    return ui::zstack(std::move(layers));
}

} // namespace

void ExportImportSection::registerOnce() { registerOnce(SettingsExtensionRegistry::shared()); }

void ExportImportSection::registerOnce(SettingsExtensionRegistry &registry) {
    registry.add({id, SettingsPage::general, &ExportImportSection::makeSection});
}

// The empty node for a model without transfer support is decided here, once per call, not inside
// the component.
ui::Node ExportImportSection::makeSection(SettingsModel &model) {
    if (!transferBackend(model)) {
        return ui::empty();
    }
    // Works for a model owned by a shared_ptr. For any other, weak_from_this() is empty, lock()
    // gives null and the component draws nothing.
    const std::weak_ptr<SettingsModel> weak = model.weak_from_this();
    return ui::component("ExportImportSection", [weak](ui::Context &ctx) -> ui::Node {
        const std::shared_ptr<SettingsModel> live = weak.lock();
        if (!live) {
            return ui::empty();
        }
        // Made when the view first enters the tree and kept while it stays there.
        ui::State<std::shared_ptr<ExportImportState>> held =
            ctx.state<std::shared_ptr<ExportImportState>>("state", nullptr);
        if (!held.get()) {
            auto made = std::make_shared<ExportImportState>(std::nullopt, nullptr);
            // Ties the state to this component: each `changed` call asks for a new build. It is
            // set before the state is stored, so no later build finds a state without it.
            made->changed = ctx.invalidator();
            held.set(made);
        }
        const std::shared_ptr<ExportImportState> state = held.get();
        // The list follows every change of the settings, whoever made it; the first reading is
        // the one of the section's appearance.
        struct Seen {
            std::shared_ptr<const DockSettings> settings;
            bool read = false;
        };
        // Held through a pointer so that the fields can be changed during a build without going
        // through the component's state setter.
        const std::shared_ptr<Seen> seen =
            ctx.state<std::shared_ptr<Seen>>("seen", std::make_shared<Seen>()).get();
        // Compares the pointers, not the contents: another settings object counts as a change.
        // `read` is needed for the first build, when a null pointer from the backend would equal
        // the empty `settings`. Keeping the old object alive also means a new one cannot turn up
        // at the same address.
        if (const std::shared_ptr<const DockSettings> now = live->backend().settings();
            !seen->read || now != seen->settings) {
            // Noted before the refresh, so a build that the refresh causes finds these settings
            // already seen and does not read the folder again.
            seen->read = true;
            seen->settings = now;
            state->refreshBackups(*live);
        }
        ui::State<std::shared_ptr<std::vector<platform::Subscription>>> observing =
            ctx.state<std::shared_ptr<std::vector<platform::Subscription>>>("observing", nullptr);
        // Subscribes once, not at each build. The subscription sits in the component's state
        // because a local one would end with this call, and later model changes would no longer
        // cause a redraw.
        if (!observing.get()) {
            auto subscriptions = std::make_shared<std::vector<platform::Subscription>>();
            subscriptions->push_back(live->didChange.subscribe(ctx.invalidator()));
            observing.set(std::move(subscriptions));
        }
        return exportImportView(*live, state, ctx.environment());
    });
}

} // namespace moorlane
