// An open or save panel as a person works it: the folder shown and its entries read from the disk,
// folders entered and left, entries chosen, a save's name typed, and the answer the panel's
// button or Cancel gives. Whoever draws the panel (the live view's page) only reads it and hands
// it the person's acts; every act is checked here, so a page can name nothing outside the folder
// it was shown.
//
//     FilePanel panel = FilePanel::saving(options, files, home);
//     panel.setName("Backup.json");
//     if (panel.confirm()) use(panel.answer());     // the folder shown joined with the name
//
// The first folder is the one the options name when it is a folder, else the home. Entries whose
// names start with "." are not listed; an open panel lists what it may not choose dimmed
// (another type, a folder where only files are chosen). A save's name is one plain name: not
// empty, no "/", not "." or "..", no control character, at most 255 bytes; a name that is there
// already is replaced only after a second confirm. Main thread only.
#pragma once

#include "foundation/Path.h"
#include "platform/desktop/Dialogs.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

class Files;

class FilePanel {
  public:
    enum class Kind { open, save };
    enum class EntryKind { folder, file, package };

    struct Entry {
        // The name's bytes on disk.
        std::string rawName;
        // The name as a person reads it.
        std::string shown;
        EntryKind kind = EntryKind::file;
        // The panel's button may take it (an open panel), or its name (a save panel).
        bool choosable = false;
        bool operator==(const Entry &) const = default;
    };

    // The longest name a save panel takes, in bytes (the file systems' own limit).
    static constexpr std::size_t maxNameBytes = 255;

    static FilePanel opening(const OpenPanelOptions &options, Files &files, const Path &home);
    static FilePanel saving(const SavePanelOptions &options, Files &files, const Path &home);

    Kind kind() const { return kind_; }
    // The options' title, else "Open" or "Save".
    const std::string &title() const { return title_; }
    const std::string &message() const { return message_; }
    // The options' prompt, else "Open" or "Save"; "Replace" while a replace waits for its
    // second confirm.
    std::string buttonTitle() const;
    bool allowsMultiple() const { return open_.allowsMultiple; }

    const Path &folder() const { return folder_; }
    const std::vector<Entry> &entries() const { return entries_; }
    // Grows with every listing: an act made on an older one names other entries.
    std::uint64_t listing() const { return listing_; }
    // The folder shown could not be read (its entries are empty).
    bool unreadable() const { return unreadable_; }
    // Indexes into entries(), in the order chosen.
    const std::vector<std::size_t> &selection() const { return selection_; }
    const std::string &name() const { return name_; }

    // Selects the entry (beside the others when `extend` and the panel takes several); a save
    // panel takes a file's name as the name. False for an index outside the listing.
    bool select(std::size_t entry, bool extend);
    // Up (-1) or Down (+1) in the list: the entry next to the last one chosen becomes the one
    // chosen, held at the list's ends; with none chosen, Down takes the first and Up the last.
    // False when nothing moved.
    bool moveSelection(int by);
    // A name's first letters typed in the list: the first entry whose shown name starts with
    // them, case aside, is chosen. False when none does.
    bool selectTyped(const std::string &prefix);
    // Characters typed in the list at a time in seconds (the page's clock): those typed within
    // `typingPause` of the ones before go on their name, others begin a new one.
    bool typeInList(const std::string &characters, double at);
    static constexpr double typingPause = 1;
    // A double click: a folder (or a package the options enter) is shown; a file an open panel
    // may choose is chosen, as the button would; a save panel takes a file's name. False when
    // nothing happened.
    bool open(std::size_t entry);
    // Shows the enclosing folder; false at the root.
    bool goUp();
    // Reads the folder shown again.
    void reload();
    void setName(std::string name);

    // Why the button does nothing now, for the person to read; nothing when it answers, or
    // when the reason shows without words (nothing chosen yet).
    std::optional<std::string> problem() const;
    bool canConfirm() const;
    // The button: true when the panel ended with an answer. An open panel whose one chosen
    // entry is a folder it may not choose shows that folder instead.
    bool confirm();
    void cancel();

    bool finished() const { return finished_; }
    // Once finished: the chosen paths, or nothing when cancelled.
    const std::optional<std::vector<Path>> &answer() const { return answer_; }

  private:
    FilePanel(Kind kind, Files &files) : kind_(kind), files_(&files) {}
    void show(const Path &folder);
    std::optional<std::string> nameProblem() const;
    Path saveTarget() const;
    void finish(std::optional<std::vector<Path>> answer);

    Kind kind_;
    Files *files_;
    OpenPanelOptions open_{};
    std::vector<std::string> types_;
    std::string title_;
    std::string message_;
    std::string prompt_;
    Path folder_;
    std::vector<Entry> entries_;
    std::uint64_t listing_ = 0;
    bool unreadable_ = false;
    std::vector<std::size_t> selection_;
    std::string name_;
    // What the list was typed so far, and when its last characters came.
    std::string typed_;
    std::optional<double> typedAt_;
    // The name a replace was asked for; a second confirm with it replaces.
    std::optional<std::string> replacing_;
    bool finished_ = false;
    std::optional<std::vector<Path>> answer_;
};

} // namespace moorlane::platform
