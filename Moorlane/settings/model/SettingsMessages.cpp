/*
 * Each new toast, whether set directly, raised by a step or carrying a refusal, ends in show(),
 * which calls willChange, replaces the toast and then speaks it if it should be spoken.
 */
#include "Moorlane/settings/model/SettingsMessages.h"

#include "Moorlane/settings/model/SettingsBackend.h"
#include "Moorlane/support/StringTables.h"

namespace moorlane {

void SettingsMessages::setToast(std::optional<SettingsToast> toast) {
    show(std::move(toast), true);
}

void SettingsMessages::show(std::optional<SettingsToast> toast, bool spoken) {
    // Decided before the move below, which empties the text out of `toast` and overwrites the id
    // compared here.
    const bool speaks = spoken && toast && !(toast_ && toast_->id == toast->id);
    if (willChange && toast_ != toast) {
        willChange();
    }
    toast_ = std::move(toast);
    if (speaks) {
        backend_.announce(toast_->spoken());
    }
}

void SettingsMessages::raise(std::string_view text, SettingsToast::Action action) {
    setToast(SettingsToast{Uuid::random(), StringTables::lookup(text), action});
}

void SettingsMessages::dismissToast(const std::optional<Uuid> &id) {
    if (toast_ && (!id || toast_->id == *id)) {
        if (willChange) {
            willChange();
        }
        toast_.reset();
    }
}

void SettingsMessages::announce(std::string_view text, std::uint64_t since,
                                std::uint64_t changeCount) {
    // With `since` 4 and a count still 4 no step was recorded, so no toast offers an Undo that
    // would take back an older step.
    if (changeCount > since) {
        raise(text, SettingsToast::Action::undo);
    }
}

void SettingsMessages::announce(const std::string &text) { backend_.announce(text); }

void SettingsMessages::showRefusal(const std::optional<std::string> &notice) {
    if (notice) {
        show(SettingsToast{Uuid::random(), *notice, SettingsToast::Action::none}, false);
    }
}

} // namespace moorlane
