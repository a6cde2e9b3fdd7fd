/*
 * Builds the manager that ties the docks' features to the system: the constructor fills the seams
 * and hooks, forwards changes of the published values to one publisher, and creates the feature
 * list. Every later event (start, tick, environment, displays, settings, rebuild, shutdown) is
 * handed to that same list from front to back. Start, stop and two of the events depend on
 * runtimeFeaturesStarted_, while ticks, display changes and rebuild contributions pass without it.
 * Key focus runs beside this, from keyFocus_ through its onChange handler to the panels.
 */
#include "Moorlane/manager/DockManager.h"

#include "Moorlane/actions/DockActionServices.h"
#include "Moorlane/appicons/AppIconsFeature.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/editing/DockEditFeature.h"
#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/kit/FeatureCalls.h"
#include "Moorlane/manager/ManagerAppIconsHost.h"
#include "Moorlane/manager/ManagerCatalogHost.h"
#include "Moorlane/manager/ManagerDockEditHost.h"
#include "Moorlane/manager/ManagerKeyboardHost.h"
#include "Moorlane/manager/ManagerPinHost.h"
#include "Moorlane/manager/ManagerStacksHost.h"
#include "Moorlane/manager/ManagerWindowViewHost.h"
#include "Moorlane/manager/ManagerWindowsHost.h"
#include "Moorlane/manager/PresetsFeature.h"
#include "Moorlane/placement/WindowAvoider.h"
#include "Moorlane/placement/WindowPlacement.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "Moorlane/systemdock/SystemDock.h"
#include "Moorlane/systemdock/SystemDockControl.h"
#include "platform/Platform.h"
#include "platform/runtime/Clock.h"

#include <algorithm>
#include <stdexcept>

namespace moorlane {

namespace {

// Picks a feature by its type with a dynamic cast over the list, so the accessors below need no
// separate pointers that could disagree with features_. The result shares ownership with the list,
// and is null when no feature has that type.
template <class F>
std::shared_ptr<F> firstOf(const std::vector<std::shared_ptr<DockFeature>> &features) {
    for (const auto &feature : features) {
        if (auto found = std::dynamic_pointer_cast<F>(feature)) {
            return found;
        }
    }
    return nullptr;
}

// Forwards every announcement of one published value to the manager's change publisher.
template <class T>
platform::Subscription forwardWillChange(platform::Published<T> &value,
                                         platform::Subject &objectWillChange) {
    // The new value is dropped: listeners learn that something changes, not what. The publisher is
    // captured by reference, so it has to live as long as the subscription.
    return value.onWillChange([&objectWillChange](const T &) { objectWillChange.send(); });
}

} // namespace

std::shared_ptr<DockManager> DockManager::make(std::shared_ptr<WindowCatalogFeature> catalogFeature,
                                               std::optional<Path> settingsURL) {
    return std::make_shared<DockManager>(Token{}, std::move(catalogFeature),
                                         std::move(settingsURL));
}

// The instance is created on the first call, once even if threads race for it, and is held until
// static objects are destroyed at exit. The destructor may therefore run when the platform is
// already gone.
const std::shared_ptr<DockManager> &DockManager::shared() {
    static const std::shared_ptr<DockManager> instance = make();
    return instance;
}

// requestedSettingsURL_ is copied from settingsURL_, which works only while settingsURL_ is
// declared first in the class: members are initialised in declaration order, not in the order
// written here. The body then sets the seams and hooks, the forwarding, the features and the focus
// handler.
DockManager::DockManager(Token, std::shared_ptr<WindowCatalogFeature> catalogFeature,
                         std::optional<Path> settingsURL)
    : seams(ManagerSeams::system()), appActivationServices(AppActivationServices::system()),
      // Start replaces both once the location is bound.
      settingsURL_(settingsURL ? *settingsURL : ManagerSeams::defaultSettingsURL()),
      requestedSettingsURL_(settingsURL_) {
    // Like the lambdas that follow, this looks up its target when it is called, not while the
    // manager is being built.
    actionExecutor = [](const DockAction &action, std::optional<std::int32_t> targetPID) {
        DockActionServices::shared().execute(action, targetPID);
    };
    // The macOS Dock is reached through its one control point.
    seams.systemDockSightingProvider = [] { return SystemDock::sighting(); };
    seams.systemDockPreferredEdgeProvider = [] { return SystemDock::preferredEdge(); };
    // Three answers: empty when control of the Dock is switched off or not available, otherwise
    // true or false for whether it was left hidden. Callers must not read empty as false.
    seams.systemDockHiddenByUsProvider = []() -> std::optional<bool> {
        if (!SystemDockControl::isEnabled() ||
            !AppEnvironment::current().usable(Capability::systemDockControl).isAvailable()) {
            return std::nullopt;
        }
        return SystemDock::wasLeftHidden();
    };
    seams.setSystemDockHidden = [](bool hidden) { SystemDock::setHidden(hidden); };
    seams.restoreSystemDock = [] { SystemDock::restoreNow(); };
    seams.systemDockHasHiddenTimeModifier = [] { return SystemDock::hasHiddenTimeModifier(); };
    seams.finishSystemDockHide = [] { SystemDock::finishHide(); };
    seams.restartSystemDockAfterIgnoredHide = [] { SystemDock::restartAfterIgnoredHide(); };
    seams.releaseSystemDockHeldSpace = [] { SystemDock::releaseHeldSpace(); };
    seams.setHelperEdgeClamp = [](const std::vector<PinGuardZone> &zones) {
        HelperLink::shared().setEdgeClamp(zones);
    };
    seams.helperEdgeClampActive = [] { return HelperLink::shared().edgeClampActive(); };
    // Launches place their windows in process; the helper's variants stay the stand-in's.
    windowPlacer = WindowPlacement::place(std::move(windowPlacer));
    pollHooks.readBadges = [](std::function<void(std::optional<Badges>)> done) {
        SystemDock::readBadges(std::move(done));
    };
    pollHooks.pollFrontmostWindow = [] { WindowAvoider::pollFrontmostOnce(); };
    pollHooks.avoiderObserverMissing = [] { return WindowAvoider::observerMissing(); };
    // One line per published value: a value added to the class without a line here would change
    // without objectWillChange sending for it. The subscriptions are kept in announcements_.
    announcements_.push_back(forwardWillChange(diagnosticsErasing, objectWillChange));
    announcements_.push_back(forwardWillChange(diagnosticsDeletionResult, objectWillChange));
    announcements_.push_back(forwardWillChange(settings, objectWillChange));
    announcements_.push_back(forwardWillChange(displays, objectWillChange));
    announcements_.push_back(forwardWillChange(publishedEnvironment, objectWillChange));
    announcements_.push_back(forwardWillChange(coexistence, objectWillChange));
    announcements_.push_back(forwardWillChange(notice, objectWillChange));
    announcements_.push_back(forwardWillChange(noticeLog, objectWillChange));
    announcements_.push_back(forwardWillChange(docksHiddenByShortcut, objectWillChange));
    announcements_.push_back(forwardWillChange(systemDockEdges, objectWillChange));
    announcements_.push_back(forwardWillChange(fullScreenDisplays, objectWillChange));
    announcements_.push_back(forwardWillChange(systemDockSlidesInOn, objectWillChange));
    announcements_.push_back(forwardWillChange(systemDockMirrorAccess, objectWillChange));
    announcements_.push_back(forwardWillChange(systemDockMirrorRevision, objectWillChange));

    if (!catalogFeature) {
        catalogFeature = std::make_shared<WindowCatalogFeature>();
    }
    // Applies to a feature passed in as well as to the one created above, and has to come before
    // the list below, which moves catalogFeature away and leaves it null.
    catalogFeature->setHostFor(&catalogHost);
    // The fixed order of every call to the features.
    features_ = {
        std::make_shared<PinFeature>(&pinHost),
        std::make_shared<PresetsFeature>(),
        std::make_shared<WindowsFeature>(&windowsHost),
        std::make_shared<WindowViewFeature>(&windowViewHost),
        std::move(catalogFeature),
        std::make_shared<StacksFeature>(&stacksHost),
        std::make_shared<DockEditFeature>(&dockEditHost),
        std::make_shared<KeyboardFeature>(&keyboardHost),
        std::make_shared<AppIconsFeature>(&appIconsHost),
    };

    // Until the launch installs its own handler: every panel may become key exactly while a
    // holder exists.
    keyFocus_.onChange = [this] { keyFocusChanged(); };
}

DockManager::~DockManager() {
    // Members are destroyed after this body, and a focus change during that time must not call
    // back into a manager that is partly gone.
    keyFocus_.onChange = nullptr;
    // With nothing to cancel the platform is not asked for at all.
    if (fileWatchers_.empty()) {
        return;
    }
    // An exception that leaves a destructor ends the program, so the error for a missing platform
    // is caught here.
    try {
        if (platform::FileWatch *watch = platform::Platform::current().fileWatch.get()) {
            for (const platform::WatchId id : fileWatchers_) {
                watch->cancel(id);
            }
        }
    } catch (const std::logic_error &) {
        // No platform any more: its watches went with it.
    }
}

PopoverCoordinator &DockManager::popovers() {
    // Created on first use and kept. It is given keyFocus_ itself, the object whose onChange leads
    // to keyFocusChanged().
    if (!popovers_) {
        popovers_ = std::make_unique<PopoverCoordinator>(keyFocus_);
    }
    return *popovers_;
}

// Gives every panel the same answer, taken from whether focus is held now rather than from what
// changed, so repeated calls do no harm. Docks come from the settings, and one without a
// controller yet is passed over.
void DockManager::keyFocusChanged() {
    const bool allows = keyFocus_.isHeld();
    for (const DockConfig &dock : settings->docks) {
        if (const auto panel = controller(dock.id)) {
            panel->setAllowsKeyFocus(allows);
        }
    }
}

void DockManager::changeInternalDrag(int delta) {
    // Clamped at zero so that an end without a begin cannot hide the next drag: from 0, a delta of
    // -1 stays at 0 and the following +1 gives 1, where an unclamped count would be back at 0.
    internalDragDepth_ = std::max(0, internalDragDepth_ + delta);
}

// Null for a dock that has no controller, so callers test the result. It uses find() because
// operator[] would insert an empty entry.
std::shared_ptr<DockPanelController> DockManager::controller(const Uuid &dockID) const {
    const auto found = controllers_.find(dockID);
    return found == controllers_.end() ? nullptr : found->second;
}

// This and the accessors after it search the list on every call and may return null.
std::shared_ptr<WindowCatalogFeature> DockManager::windowCatalogFeature() const {
    return firstOf<WindowCatalogFeature>(features_);
}
std::shared_ptr<WindowsFeature> DockManager::windows() const {
    return firstOf<WindowsFeature>(features_);
}
std::shared_ptr<WindowViewFeature> DockManager::windowView() const {
    return firstOf<WindowViewFeature>(features_);
}
std::shared_ptr<DockEditFeature> DockManager::editMode() const {
    return firstOf<DockEditFeature>(features_);
}
std::shared_ptr<StacksFeature> DockManager::stacks() const {
    return firstOf<StacksFeature>(features_);
}
std::shared_ptr<PinFeature> DockManager::pin() const { return firstOf<PinFeature>(features_); }
std::shared_ptr<PresetsFeature> DockManager::presetSwitcher() const {
    return firstOf<PresetsFeature>(features_);
}

// Collected anew from the features on each call. The result holds plain pointers, which keep no
// feature alive.
std::vector<BarObserver *> DockManager::barObservers() const {
    return FeatureCalls::observers(features_);
}

// Marks work the manager does on its own for as long as the object lives. It counts rather than
// sets a flag, so scopes may nest: with a tick inside a start the depth goes 1, 2, 1, 0, and the
// outer scope still counts after the inner one ends. The destructor also runs when a feature
// throws.
DockManager::AutomaticWork::AutomaticWork(DockManager &manager) : manager_(manager) {
    ++manager_.automaticDepth_;
}

DockManager::AutomaticWork::~AutomaticWork() { --manager_.automaticDepth_; }

void DockManager::startRuntimeFeatures() {
    // A second start is ignored while the features run. After stopRuntimeFeatures() they can be
    // started again, but not once didShutDown_ is set.
    if (didShutDown_ || runtimeFeaturesStarted_) {
        return;
    }
    // Set before the loop, so an environment or settings change caused by one feature's start is
    // passed on, and a nested start returns at once.
    runtimeFeaturesStarted_ = true;
    const AutomaticWork automatic(*this);
    // Needs the manager to be owned by a shared_ptr, as make() arranges; otherwise
    // shared_from_this() throws. For the same reason this cannot be called from the constructor.
    const auto self = shared_from_this();
    for (const auto &feature : features_) {
        feature->start(self);
    }
}

// Does nothing unless the features were started, so it may be called twice. Shutdown goes through
// the list in the same direction as start, not in reverse.
void DockManager::stopRuntimeFeatures() {
    if (!runtimeFeaturesStarted_) {
        return;
    }
    for (const auto &feature : features_) {
        feature->shutdown();
    }
    // Cleared only after the loop, so changes announced while features shut down still reach the
    // list.
    runtimeFeaturesStarted_ = false;
}

void DockManager::tickFeatures(double now) {
    // Held across the whole round, so whatever the features do in their tick counts as automatic.
    const AutomaticWork automatic(*this);
    for (const auto &feature : features_) {
        feature->tick(now);
    }
}

void DockManager::featuresEnvironmentChanged() {
    // Before the start there is nothing to tell.
    if (!runtimeFeaturesStarted_) {
        return;
    }
    const AutomaticWork automatic(*this);
    for (const auto &feature : features_) {
        feature->environmentChanged();
    }
}

void DockManager::featuresDisplaysChanged() {
    // A copy, so that every feature gets the same list even if one of them causes displays to
    // change during the loop.
    const std::vector<DisplayInfo> current = displays.value();
    for (const auto &feature : features_) {
        feature->displaysChanged(current);
    }
}

void DockManager::featuresSettingsChanged(const DockSettings &from, const DockSettings &to) {
    // Same condition as for the environment, but without an AutomaticWork scope: work done in
    // answer to a settings change is not counted as automatic here.
    if (!runtimeFeaturesStarted_) {
        return;
    }
    for (const auto &feature : features_) {
        feature->settingsChanged(from, to);
    }
}

// All features write into the same plan in list order, so a later one sees what earlier ones
// added. The displays parameter hides the member of that name: the caller decides which displays
// and settings the plan is for.
void DockManager::contributeFeatures(RebuildPlan &plan, const std::vector<DisplayInfo> &displays,
                                     const DockSettings &settings) {
    for (const auto &feature : features_) {
        feature->contribute(plan, displays, settings);
    }
}

// The observers are gathered at the moment of the click, and the result of FeatureCalls::mouseDown
// goes back to the caller unchanged.
bool DockManager::deliverMouseDown(const BarInteraction &interaction) {
    return FeatureCalls::mouseDown(barObservers(), interaction);
}

double DockManager::monotonicNow() {
    platform::Clock *clock = platform::Platform::current().clock.get();
    // Without a clock the time stays at 0, so differences between two such readings are 0 too.
    return clock ? clock->monotonic() : 0;
}

// False before the start and again from shutdown on. This is separate from
// runtimeFeaturesStarted_, which follows only the features.
bool DockManager::acceptsIntentChanges() const { return didStart_ && !didShutDown_; }

} // namespace moorlane
