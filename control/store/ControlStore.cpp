#include "control/store/ControlStore.h"

#include "core/model/TabError.h"
#include "core/settings/SettingsEncoding.h"

#include <string>

namespace moorlane {

ControlError ControlStore::controlError(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ControlError &failure) {
        return failure;
    } catch (const SettingsStoreError &failure) {
        if (failure.kind() == SettingsStoreError::Kind::tooLarge) {
            return ControlError(ControlErrorCode::limitReached,
                                "The settings would be " + std::to_string(failure.bytes()) +
                                    " bytes; the app reads at most " +
                                    std::to_string(SettingsEncoding::maxFileSize) + ".",
                                "Nothing was written. Remove items or docks you no longer need.");
        }
        return ControlError(ControlErrorCode::internalError,
                            "The result cannot be encoded (" + std::string(failure.what()) + ").",
                            "Nothing was changed.");
    } catch (const TabError &failure) {
        switch (failure.kind()) {
        case TabError::Kind::capacityExceeded:
            return ControlError(
                ControlErrorCode::limitReached,
                "The settings would hold " + std::to_string(failure.actual()) +
                    " where the app allows at most " + std::to_string(failure.limit()) + " (" +
                    failure.path() + "). All tabs of one list count together.",
                "Nothing was changed. Remove items, tabs or docks you no longer need.",
                JSONObject{{"allowed", JSONObject{{"max", failure.limit()}}},
                           {"path", failure.path()}});
        case TabError::Kind::revisionOverflow:
            return ControlError(ControlErrorCode::limitReached,
                                "The tab has reached the highest content revision and cannot be "
                                "changed any more.",
                                "Nothing was changed. Copy its items to another tab (copy_items) "
                                "and change them there.");
        case TabError::Kind::invalidStructure:
            return ControlError(ControlErrorCode::internalError,
                                "The result would not be a valid settings document (" +
                                    failure.path() + "); nothing was saved.",
                                "Nothing was changed. Report this.");
        default:
            return ControlError(ControlErrorCode::internalError,
                                "The result cannot be encoded (" + std::string(failure.what()) +
                                    ").",
                                "Nothing was changed.");
        }
    } catch (const std::exception &failure) {
        return ControlError(ControlErrorCode::internalError,
                            "The result cannot be encoded (" + std::string(failure.what()) + ").",
                            "Nothing was changed.");
    } catch (...) {
        return ControlError(ControlErrorCode::internalError,
                            "The result cannot be encoded (an unknown error).",
                            "Nothing was changed.");
    }
}

} // namespace moorlane
