// The start of the dock manager: the settings opened and prepared, the observers installed, the
// settings file watched, the settings model made and the runtime started; the notices gathered
// on the way are shown last.
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/manager/DefaultLayout.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PollScheduler.h"
#include "Moorlane/placement/WindowPlacement.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/systemdock/SystemDock.h"
#include "Moorlane/systemdock/SystemDockControl.h"
#include "control/store/EnvironmentProbe.h"
#include "foundation/RawEnum.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

namespace moorlane {

void DockManager::prepareDocument() {
    DockSettings copy = settings.value();
    registerConnectedDisplays(copy);
    if (!copy.didInitialImport) {
        const bool hadItems = !copy.sharedLayout().items.empty();
        const auto configuration = SystemDock::importStartConfiguration();
        if (!hadItems) {
            if (configuration) {
                DockLayout layout = configuration->layout;
                layout.sanitize();
                copy.setSharedLayout(std::move(layout));
            } else {
                copy.setSharedLayout(DefaultLayout::make());
            }
        }
        if (configuration) {
            // Only what the user has not chosen yet: values still at their defaults.
            const DockSettings defaults;
            if (configuration->iconSize && copy.iconSize == defaults.iconSize) {
                copy.iconSize = *configuration->iconSize;
            }
            if (configuration->magnification && copy.magnification == defaults.magnification) {
                copy.magnification = *configuration->magnification;
            }
            if (configuration->magnifiedSize && copy.magnifiedSize == defaults.magnifiedSize) {
                copy.magnifiedSize = *configuration->magnifiedSize;
            }
        }
        copy.didInitialImport = true;
        if (!hadItems) {
            const auto access = systemDockMirror_.access();
            if (access == SystemDockMirror::Access::preferences ||
                access == SystemDockMirror::Access::connected) {
                std::optional<std::string> mainDisplay;
                const platform::Screens *screens = platform::Platform::current().screens.get();
                const auto mainID = screens ? screens->mainScreenID() : std::nullopt;
                for (const DisplayInfo &display : displays.value()) {
                    if (mainID == display.displayID) {
                        mainDisplay = display.uuid;
                        break;
                    }
                }
                copy.mirrorSystemDockInFirstDock(mainDisplay);
            } else {
                offersSystemDockConnection_ = true;
            }
        }
    }
    copy = adoptingMovedApps(copy);
    copy.normalize();
    const bool firstRun =
        boundRead_ && boundRead_->outcome.kind() == SettingsRead::Outcome::Kind::missing;
    if (firstRun) {
        // The first reconciliation would activate the arrangement of these displays and write
        // the new file again, a member added, which the store keeps copies for as if it
        // extended an older file. The new file holds it from the start instead.
        try {
            copy.activateDisplaySet(connectedDisplaySet());
        } catch (const std::exception &) {
            // As the reconciliation does: the docks stay, the set stays inactive.
            copy.displayArrangements.active.reset();
        }
    }
    if (!(copy == settings.value()) || firstRun) {
        if (save(copy)) {
            settings.set(std::move(copy));
        }
    }
}

void DockManager::start(const Path &settingsURL) {
    if (didStart_ || didShutDown_) {
        return;
    }
    requestedSettingsURL_ = settingsURL;
    systemDockControlAllowed_ = SystemDockControl::isEnabled();

    const RuntimeFacts facts = EnvironmentProbe::shared().facts();
    if (!(facts == AppEnvironment::current().facts)) {
        AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    }
    publishedEnvironment.set(AppEnvironment::current());

    std::vector<PendingNotice> reports;
    openSettings(settingsRequest(settingsURL), settingsURL, reports);

    openDiagnosticsAtStart();
    if (diagnostics) {
        diagnostics->record(DockDiagnostics::Kind::application, DockDiagnostics::State::absent,
                            DockDiagnostics::State::active, DockDiagnostics::Reason::lifecycle,
                            std::nullopt, std::nullopt);
    }
    displays.set(seams.displayProvider());
    systemDockMirror_.setOnChange([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->systemDockMirrorChanged();
        }
    });
    systemDockMirror_.refreshAccess();
    systemDockMirrorAccess.set(systemDockMirror_.access());
    if (!readOnlyReason_) {
        prepareDocument();
    }

    if (platform::SystemEvents *events = platform::Platform::current().systemEvents.get()) {
        using platform::SystemEvent;
        const auto on = [&](SystemEvent event, auto action) {
            observers_.push_back(events->subscribe(
                event, guarded([action](DockManager &manager, const platform::SystemEventInfo &) {
                    action(manager);
                })));
        };
        const auto workspaceChanged = [](DockManager &manager) {
            manager.runningApplicationsDidChange();
            manager.writeStatusIfChanged();
        };
        on(SystemEvent::applicationLaunched, workspaceChanged);
        on(SystemEvent::applicationTerminated, workspaceChanged);
        on(SystemEvent::applicationHidden, workspaceChanged);
        on(SystemEvent::applicationUnhidden, workspaceChanged);
        on(SystemEvent::activeSpaceChanged, [](DockManager &manager) {
            if (manager.diagnostics) {
                manager.diagnostics->record(
                    DockDiagnostics::Kind::space, DockDiagnostics::State::unknown,
                    DockDiagnostics::State::unknown, DockDiagnostics::Reason::lifecycle,
                    std::nullopt, std::nullopt);
            }
            if (const auto catalog = manager.windowCatalogFeature()) {
                catalog->invalidate(CatalogInvalidation::space());
            }
            manager.checkFullScreen();
        });
        on(SystemEvent::applicationActivated, [](DockManager &manager) {
            if (manager.diagnostics) {
                manager.diagnostics->record(
                    DockDiagnostics::Kind::focus, DockDiagnostics::State::unknown,
                    DockDiagnostics::State::unknown, DockDiagnostics::Reason::lifecycle,
                    std::nullopt, std::nullopt);
            }
            manager.seams.scheduleDisplayRefresh(
                manager.guarded([](DockManager &later) { later.checkFullScreen(); }), 0.3);
        });
        on(SystemEvent::accessibilityDisplayOptionsChanged,
           [](DockManager &manager) { manager.rebuildPanels(); });
        on(SystemEvent::systemClockChanged, [](DockManager &manager) {
            if (manager.diagnostics) {
                manager.diagnostics->flush();
            }
        });
        const std::pair<SystemEvent, DisplayLifecycle::Event> lifecycle[] = {
            {SystemEvent::screenParametersChanged, DisplayLifecycle::Event::screensChanged},
            {SystemEvent::willSleep, DisplayLifecycle::Event::systemSleep},
            {SystemEvent::didWake, DisplayLifecycle::Event::systemWake},
            {SystemEvent::screensDidSleep, DisplayLifecycle::Event::screensSleep},
            {SystemEvent::screensDidWake, DisplayLifecycle::Event::screensWake},
            {SystemEvent::sessionDidResignActive, DisplayLifecycle::Event::sessionResigned},
            {SystemEvent::sessionDidBecomeActive, DisplayLifecycle::Event::sessionActive},
        };
        for (const auto &entry : lifecycle) {
            on(entry.first, [lifecycleEvent = entry.second](DockManager &manager) {
                // New screen parameters may undo a hide.
                if (lifecycleEvent == DisplayLifecycle::Event::screensChanged &&
                    manager.settings->hideSystemDock) {
                    manager.watchForIgnoredHide(ignoredHideChecks);
                }
                manager.handleDisplayLifecycle(lifecycleEvent);
            });
        }
    }

    // Not ready until the quiet period after start has passed: no panel before the first
    // reconciliation of the displays.
    displayLifecycle().receive(DisplayLifecycle::Event::screensChanged);
    didStart_ = true;

    std::optional<DockEdge> rememberedEdge;
    if (const auto edge = MachineState::string(MachineState::Key::lastSystemDockEdge)) {
        rememberedEdge = fromRaw<DockEdge>(*edge);
    }
    systemDockWatch_ = SystemDockWatch(rememberedEdge);
    watchSettingsFile();
    WindowPlacement::misfitHandler() =
        [weak = weak_from_this()](const WindowPlacement::Application &application) {
            const auto self = weak.lock();
            if (self && application && WindowPlacement::runtimeAllowed()) {
                self->reportMisfit(application->localizedName().value_or(""));
            }
        };
    settingsModel()->attach(weak_from_this(), platform::Platform::current().defaults.get());
    installPolls();
    installWidgetHooks();
    bindStores();
    startRuntime();
    if (const platform::Clock *clock = platform::Platform::current().clock.get()) {
        backUpConfigurationIfDue(clock->wall());
    }
    refreshStatusFile();

    for (const PendingNotice &pending : reports) {
        report(pending.text, std::nullopt, pending.sound);
    }
    if (offersSystemDockConnection_) {
        report(formatText("Your docks show the shared list. To show your macOS Dock in a dock "
                          "instead, connect it once in the settings under “%@”.",
                          {StringTables::lookup("What does this dock show?")}),
               std::nullopt, false);
    }
}

void DockManager::startRuntime() {
    if (!didStart_ || didShutDown_ || runtimeFeaturesStarted_) {
        return;
    }
    WindowPlacement::setRuntimeAccess(true);
    fullScreenDisplays.set(seams.fullScreenProvider(displays.value()));
    const SystemDockPlan::StartDecision decision = decideHideAtStart(settings->hideSystemDock);
    observeRunningApplications();
    startWindowAvoidance();
    startRuntimeFeatures();
    updateSystemDockMirrorActivity();
    // The display lifecycle is not ready yet: this builds nothing until the first
    // reconciliation.
    rebuildPanels();
    updatePollConditions();
    if (polls_) {
        polls_->fire(PollPlan::Poll::trash);
    }
    reportAdoptedHide(decision);
    scheduleSystemDockRechecks(SystemDockRecheck::backoff);
}

} // namespace moorlane
