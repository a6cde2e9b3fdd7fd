// Whether the application runs with the regular or the accessory activation policy while the
// settings window is open and while the space that macOS holds for the macOS Dock is released.
// Releasing that space needs the policy to flip for a moment: from accessory to regular, or,
// when the settings window holds the application regular, from regular to accessory.
//
//     AppActivationPlan activation;
//     activation.settingsOpen = true;         // isRegularApp(): true
//     activation.beginHeldSpaceRelease();     // true; isRegularApp(): false for the release
//     activation.beginHeldSpaceRelease();     // false: one release at a time
//     activation.endHeldSpaceRelease();       // isRegularApp() follows settingsOpen again
//
// The caller sets the regular policy when isRegularApp() is true and the accessory one otherwise.
#pragma once

namespace moorlane {

class AppActivationPlan {
  public:
    // The settings window is open.
    bool settingsOpen = false;

    // A release under way that switched the application from accessory to regular.
    bool releasingHeldSpace() const { return releasingHeldSpace_; }
    // A release under way that switched it from regular to accessory.
    bool releasingFromRegular() const { return releasingFromRegular_; }

    bool isRegularApp() const {
        return (settingsOpen && !releasingFromRegular_) || releasingHeldSpace_;
    }

    // Refused (false, nothing changes) while a release is under way.
    bool beginHeldSpaceRelease();
    void endHeldSpaceRelease();

    bool operator==(const AppActivationPlan &) const = default;

  private:
    bool releasingHeldSpace_ = false;
    bool releasingFromRegular_ = false;
};

} // namespace moorlane
