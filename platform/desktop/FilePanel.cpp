/*
 * Models an open or save panel without drawing it: it lists one folder, tracks the selection or
 * the typed name, and ends with the chosen paths or nothing. show is the one place that fills
 * entries_, and entering a folder, going up and reloading all pass through it. Selections are
 * indexes into entries_, so they last only until the next show. confirm acts only when canConfirm
 * agrees, and in a save panel it takes a second confirm to accept a name that exists. Once finish
 * has run, calls that would change the panel are refused.
 */
#include "platform/desktop/FilePanel.h"

#include "foundation/AsciiCase.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "platform/files/Files.h"

#include <algorithm>

namespace moorlane::platform {

namespace {

std::string loweredAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLowered);
    return out;
}

// The extension after the last dot, lowered; empty without one (a leading dot starts no
// extension).
std::string extensionOf(std::string_view name) {
    // "Photo.PNG" gives "png", "a.tar.gz" gives "gz", and ".profile" gives nothing because its
    // only dot is at 0.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string()
                                                     : loweredAscii(name.substr(dot + 1));
}

bool typeAllowed(const std::vector<std::string> &types, std::string_view name) {
    // Expects types that are lowered already, as loweredTypes leaves them, since only the name's
    // extension is lowered here. An empty list allows every name, even one without an extension.
    return types.empty() || std::find(types.begin(), types.end(), extensionOf(name)) != types.end();
}

std::vector<std::string> loweredTypes(const std::vector<std::string> &types) {
    std::vector<std::string> out;
    for (const std::string &type : types) {
        out.push_back(loweredAscii(type));
    }
    return out;
}

Path firstFolder(Files &files, const std::optional<Path> &asked, const Path &home) {
    // The folder asked for is used only when it is absolute and is an existing directory;
    // otherwise the panel starts at home.
    if (asked && asked->is_absolute()) {
        const Result<FileFacts> facts = files.facts(*asked, true);
        if (facts && facts->exists && facts->isDirectory) {
            return asked->lexically_normal();
        }
    }
    return home.lexically_normal();
}

} // namespace

FilePanel FilePanel::opening(const OpenPanelOptions &options, Files &files, const Path &home) {
    FilePanel panel(Kind::open, files);
    panel.open_ = options;
    panel.types_ = loweredTypes(options.allowedTypes);
    panel.title_ = options.title.empty() ? "Open" : options.title;
    panel.message_ = options.message;
    panel.prompt_ = options.prompt.empty() ? "Open" : options.prompt;
    // Comes last because show reads open_ and types_ to decide which entries are packages and
    // which can be chosen.
    panel.show(firstFolder(files, options.directory, home));
    return panel;
}

FilePanel FilePanel::saving(const SavePanelOptions &options, Files &files, const Path &home) {
    FilePanel panel(Kind::save, files);
    panel.types_ = loweredTypes(options.allowedTypes);
    panel.title_ = options.title.empty() ? "Save" : options.title;
    panel.message_ = options.message;
    panel.prompt_ = options.prompt.empty() ? "Save" : options.prompt;
    panel.name_ = options.suggestedName;
    panel.show(firstFolder(files, options.directory, home));
    return panel;
}

std::string FilePanel::buttonTitle() const {
    // The button says "Replace" only while the name still equals the one the replace question was
    // asked for.
    return replacing_ && *replacing_ == name_ ? std::string("Replace") : prompt_;
}

void FilePanel::show(const Path &folder) {
    folder_ = folder;
    // Counts every listing, including a reload of the same folder and one that fails.
    ++listing_;
    // Cleared together with entries_, as old indexes would point at other entries or past the end.
    // Both stay empty when the folder cannot be read.
    selection_.clear();
    entries_.clear();
    const Result<std::vector<DirEntry>> listed = files_->list(folder_);
    unreadable_ = !listed;
    if (!listed) {
        return;
    }
    for (const DirEntry &found : *listed) {
        if (found.rawName.empty() || found.rawName.front() == '.') {
            continue;
        }
        FileFacts facts = found.facts;
        if (facts.isSymlink) {
            // A link is what it leads to; one that leads nowhere is left out.
            const Result<FileFacts> target = files_->facts(folder_ / found.rawName, true);
            if (!target || !target->exists) {
                continue;
            }
            facts = *target;
        }
        // shown is the cleaned text for display and sorting; rawName keeps the exact bytes, and
        // paths are built from it.
        Entry entry{.rawName = found.rawName,
                    .shown = TextHygiene::display(unicode::isValidUtf8(found.rawName)
                                                      ? found.rawName
                                                      : TextHygiene::visible(found.rawName))};
        if (facts.isDirectory) {
            // A directory named "Notes.app" is a package, so it is chosen like a file and not
            // entered. Only an open panel with treatsPackagesAsDirectories lists it as a folder; a
            // save panel never does.
            const bool package = extensionOf(found.rawName) == "app";
            entry.kind = package && !(kind_ == Kind::open && open_.treatsPackagesAsDirectories)
                             ? EntryKind::package
                             : EntryKind::folder;
        }
        if (kind_ == Kind::save) {
            entry.choosable = entry.kind == EntryKind::file;
        } else if (entry.kind == EntryKind::folder) {
            entry.choosable = open_.allowsFolders;
        } else {
            // Packages are judged here along with files: with the types {"app"}, "Notes.app" can
            // be chosen, and with {"png"} it cannot.
            entry.choosable = open_.allowsFiles && typeAllowed(types_, found.rawName);
        }
        entries_.push_back(std::move(entry));
    }
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry &a, const Entry &b) {
        // Case is ignored first, and the raw name settles ties: "README" and "Readme" compare
        // equal when lowered, so byte order puts "README" first.
        const std::string x = loweredAscii(a.shown);
        const std::string y = loweredAscii(b.shown);
        return x != y ? x < y : a.rawName < b.rawName;
    });
}

bool FilePanel::select(std::size_t entry, bool extend) {
    if (finished_ || entry >= entries_.size()) {
        return false;
    }
    // Extending counts only in an open panel that allows several; elsewhere each click replaces
    // the selection.
    const bool several = kind_ == Kind::open && open_.allowsMultiple && extend;
    if (!several) {
        selection_.clear();
    }
    const auto at = std::find(selection_.begin(), selection_.end(), entry);
    if (at != selection_.end()) {
        // An extending click on a chosen entry takes it out again.
        selection_.erase(at);
        return true;
    }
    selection_.push_back(entry);
    const Entry &chosen = entries_[entry];
    // Clicking a file in a save panel takes over its name. A name that is not valid UTF-8 is left
    // alone, because nameProblem would refuse it.
    if (kind_ == Kind::save && chosen.kind == EntryKind::file &&
        unicode::isValidUtf8(chosen.rawName)) {
        setName(chosen.rawName);
    }
    return true;
}

bool FilePanel::moveSelection(int by) {
    if (finished_ || entries_.empty() || by == 0) {
        return false;
    }
    const std::size_t last = entries_.size() - 1;
    // With nothing selected, a step down starts at the first entry and a step up at the last. Only
    // the sign of by matters, so each call moves by one.
    std::size_t next = by > 0 ? 0 : last;
    if (!selection_.empty()) {
        const std::size_t at = selection_.back();
        // Moves from the entry selected last and stops at the ends: with five entries, a step down
        // from index 4 gives min(4, 5) = 4. That returns false if it was the sole selection; if
        // several were selected, it narrows them to this one.
        next = by > 0 ? std::min(last, at + 1) : (at == 0 ? 0 : at - 1);
        if (selection_.size() == 1 && next == at) {
            return false;
        }
    }
    return select(next, false);
}

bool FilePanel::selectTyped(const std::string &prefix) {
    if (finished_ || prefix.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (startsWithIgnoringASCIICase(entries_[i].shown, prefix)) {
            return select(i, false);
        }
    }
    return false;
}

bool FilePanel::typeInList(const std::string &characters, double at) {
    // Letters typed in quick succession build one prefix, so "d" and then "o" look for "do". A
    // pause of typingPause or more starts afresh, and so does a time that runs backwards. The
    // negated form also starts afresh on a NaN, for which both comparisons are false.
    if (!typedAt_ || !(at - *typedAt_ >= 0 && at - *typedAt_ < typingPause)) {
        typed_.clear();
    }
    typedAt_ = at;
    typed_ += characters;
    return selectTyped(typed_);
}

bool FilePanel::open(std::size_t entry) {
    if (finished_ || entry >= entries_.size()) {
        return false;
    }
    // A copy, because show empties entries_.
    const Entry chosen = entries_[entry];
    if (chosen.kind == EntryKind::folder) {
        show(folder_ / chosen.rawName);
        return true;
    }
    select(entry, false);
    // In a save panel, opening a file only selects it and fills in its name; the person still has
    // to confirm. In an open panel it confirms at once, and the result is false when the entry
    // cannot be chosen.
    return kind_ == Kind::save || confirm();
}

bool FilePanel::goUp() {
    if (finished_ || folder_ == folder_.root_path()) {
        return false;
    }
    show(folder_.parent_path());
    return true;
}

void FilePanel::reload() {
    if (!finished_) {
        show(folder_);
    }
}

void FilePanel::setName(std::string name) {
    if (finished_) {
        return;
    }
    // A replace was asked for one name as typed: another name, even one changed back, asks again.
    if (name != name_) {
        replacing_.reset();
    }
    name_ = std::move(name);
}

std::optional<std::string> FilePanel::nameProblem() const {
    if (name_.empty()) {
        return "Enter a name.";
    }
    if (name_.find('/') != std::string::npos) {
        return "A name cannot contain \xE2\x80\x9C/\xE2\x80\x9D.";
    }
    if (name_ == "." || name_ == "..") {
        return "\xE2\x80\x9C" + name_ + "\xE2\x80\x9D cannot be used as a name.";
    }
    // The cast matters where char is signed: the bytes of "é" would be negative there and pass for
    // control characters.
    if (!unicode::isValidUtf8(name_) || std::any_of(name_.begin(), name_.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        })) {
        return "A name cannot contain control characters.";
    }
    // Measured in bytes, and on the final name, so an extension that saveTarget adds counts too.
    if (saveTarget().filename().native().size() > maxNameBytes) {
        return "The name is too long.";
    }
    return std::nullopt;
}

// The folder shown joined with the name, given the type's extension when it has none the
// options allow.
Path FilePanel::saveTarget() const {
    std::string file = name_;
    // With the types {"png", "jpg"}, "plan" becomes "plan.png" and "plan.txt" becomes
    // "plan.txt.png", while "plan.JPG" stays as typed. front() exists here because typeAllowed
    // accepts every name when the list is empty.
    if (!typeAllowed(types_, file)) {
        file += "." + types_.front();
    }
    return folder_ / file;
}

std::optional<std::string> FilePanel::problem() const {
    if (unreadable_) {
        return "The folder \xE2\x80\x9C" + TextHygiene::display(folder_.filename().native()) +
               "\xE2\x80\x9D cannot be read.";
    }
    if (kind_ == Kind::open) {
        return std::nullopt;
    }
    if (auto refused = nameProblem()) {
        return refused;
    }
    const Path target = saveTarget();
    const Result<FileFacts> facts = files_->facts(target, false);
    if (facts && facts->exists && facts->isDirectory) {
        return "\xE2\x80\x9C" + target.filename().native() +
               "\xE2\x80\x9D is a folder. Choose another name.";
    }
    if (replacing_ && *replacing_ == name_) {
        return "\xE2\x80\x9C" + target.filename().native() +
               "\xE2\x80\x9D already exists. Replacing it overwrites its contents.";
    }
    return std::nullopt;
}

bool FilePanel::canConfirm() const {
    if (finished_ || unreadable_) {
        return false;
    }
    if (kind_ == Kind::save) {
        const std::optional<std::string> refused = problem();
        // problem() also returns the replace warning, which must not disable the button that
        // answers it.
        return !refused || (replacing_ && *replacing_ == name_);
    }
    // A single folder can always be confirmed, even one that cannot be chosen, because confirm
    // then enters it.
    if (selection_.size() == 1 && entries_[selection_.front()].kind == EntryKind::folder) {
        return true;
    }
    return !selection_.empty() &&
           std::all_of(selection_.begin(), selection_.end(),
                       [this](std::size_t i) { return entries_[i].choosable; });
}

bool FilePanel::confirm() {
    if (!canConfirm()) {
        return false;
    }
    if (kind_ == Kind::save) {
        const Path target = saveTarget();
        const Result<FileFacts> facts = files_->facts(target, false);
        // The first confirm on an existing target only records the name and returns false, which
        // turns the button to "Replace". A second confirm with the same name goes through.
        if (facts && facts->exists && !(replacing_ && *replacing_ == name_)) {
            replacing_ = name_;
            return false;
        }
        finish(std::vector<Path>{target});
        return true;
    }
    if (selection_.size() == 1) {
        const Entry &only = entries_[selection_.front()];
        if (only.kind == EntryKind::folder && !only.choosable) {
            // only refers into entries_, which show empties, so it must not be used after this
            // call.
            show(folder_ / only.rawName);
            return false;
        }
    }
    std::vector<Path> chosen;
    // The paths come in the order the entries were selected, not in list order.
    for (const std::size_t i : selection_) {
        chosen.push_back(folder_ / entries_[i].rawName);
    }
    finish(std::move(chosen));
    return true;
}

void FilePanel::cancel() {
    if (!finished_) {
        finish(std::nullopt);
    }
}

// Nothing stands for a cancelled panel; a confirmed one gives at least one path.
void FilePanel::finish(std::optional<std::vector<Path>> answer) {
    finished_ = true;
    answer_ = std::move(answer);
}

} // namespace moorlane::platform
