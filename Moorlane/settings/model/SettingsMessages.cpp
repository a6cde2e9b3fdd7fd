#include "Moorlane/settings/model/SettingsMessages.h"

#include "Moorlane/settings/model/SettingsBackend.h"
#include "Moorlane/support/StringTables.h"

namespace moorlane {

void SettingsMessages::setToast(std::optional<SettingsToast> toast) {
    const bool speaks = toast && !(toast_ && toast_->id == toast->id);
    toast_ = std::move(toast);
    if (speaks) {
        backend_.announce(toast_->spoken());
    }
}

void SettingsMessages::raise(std::string_view text, SettingsToast::Action action) {
    setToast(SettingsToast{Uuid::random(), StringTables::lookup(text), action});
}

void SettingsMessages::dismissToast(const std::optional<Uuid> &id) {
    if (!id || (toast_ && toast_->id == *id)) {
        toast_.reset();
    }
}

void SettingsMessages::announce(std::string_view text, std::uint64_t since,
                                std::uint64_t changeCount) {
    if (changeCount > since) {
        raise(text, SettingsToast::Action::undo);
    }
}

void SettingsMessages::announce(const std::string &text) { backend_.announce(text); }

} // namespace moorlane
