// Custom application icons in the context menu of an application tile: "Choose Icon…" asks for
// a picture, prepares it off the main thread and gives it to the tile's item; "Use Standard
// Icon" takes it back. Both edit exactly the content the dock showed when the menu was built.
//
//     auto feature = std::make_shared<AppIconsFeature>(
//         [](const std::shared_ptr<DockManager> &manager) { return hostOver(manager); });
//     auto sections = feature->menuSections(interaction);   // empty or one section
//
// The feature reaches the dock manager only through AppIconsHost, which the manager's module
// provides. Main thread only.
#pragma once

#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/tiles/TileServices.h"
#include "core/model/ContentContext.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class AppIconFilePresenting;
struct PreparedAppIconAsset;

// What the custom icons ask of the dock manager.
class AppIconsHost {
  public:
    virtual ~AppIconsHost() = default;

    // The manager is gone or has shut down: nothing may change any more.
    virtual bool isShutDown() const = 0;
    // The current settings; only while not shut down.
    virtual const DockSettings &currentSettings() const = 0;
    // True when the dock must not be edited (the manager explains why).
    virtual bool refusesEditing(const Uuid &dockID) = 0;
    virtual std::optional<ContentContext> shownContent(const Uuid &dockID) const = 0;
    // Throws when the address no longer denotes content of the current document.
    virtual void validate(const ContentContext &context) const = 0;
    virtual void reportTabRejection(std::exception_ptr error, std::optional<Uuid> dockID) = 0;
    // Normalises the edited copy and applies it; a failure is reported and gives false.
    virtual bool applyEdited(DockSettings copy) = 0;
    virtual void announce(const std::string &text) = 0;
    // The item's custom icon through the manager's icon cache.
    virtual std::optional<TileServices::KeyedImage> customIcon(const DockItem &item,
                                                               const DockSettings &settings) = 0;
    // Asks for a picture and prepares it (AppIconChooser::choose on the platform's panel,
    // queue and main loop).
    virtual void chooseIcon(const std::string &appName,
                            std::function<bool(const PreparedAppIconAsset &)> commit,
                            std::function<void(std::exception_ptr)> fail) = 0;
};

class AppIconsFeature final : public DockFeature, public BarObserver {
  public:
    static constexpr std::string_view featureName = "appIcons";
    using HostFor =
        std::function<std::shared_ptr<AppIconsHost>(const std::shared_ptr<DockManager> &manager)>;

    explicit AppIconsFeature(HostFor hostFor = {}) : hostFor_(std::move(hostFor)) {}

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> &manager) override;
    void shutdown() override { host_.reset(); }
    BarObserver *barObserver() override { return this; }

    // One section for an application item's tile outside a dock that mirrors the macOS Dock;
    // none otherwise.
    std::vector<MenuSection> menuSections(const BarInteraction &interaction) override;

    // The entries for the tile's item: a note when its custom icon cannot be read, "Choose
    // Icon…", and "Use Standard Icon" while it has one.
    static std::vector<std::shared_ptr<platform::MenuItem>>
    items(const DockItem &item, const std::string &title, const Uuid &dockID,
          const std::shared_ptr<AppIconsHost> &host);

    const std::shared_ptr<AppIconsHost> &host() const { return host_; }

  private:
    HostFor hostFor_;
    std::shared_ptr<AppIconsHost> host_;
};

} // namespace moorlane
