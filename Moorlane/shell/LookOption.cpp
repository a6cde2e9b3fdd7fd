#include "Moorlane/shell/LookOption.h"

#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "platform/input/Menus.h"
#include "platform/ui/Host.h"
#include "platform/ui/Viewer.h"

namespace moorlane {

namespace {

// Speaks as before and tells the page too, while the viewer is there.
class AnnouncingToPage final : public platform::Accessibility {
  public:
    AnnouncingToPage(std::unique_ptr<platform::Accessibility> inner,
                     std::shared_ptr<ui::Viewer *> viewer)
        : inner_(std::move(inner)), viewer_(std::move(viewer)) {}

    void announce(const std::string &text, int priority) override {
        if (inner_) {
            inner_->announce(text, priority);
        }
        if (*viewer_) {
            (*viewer_)->announce(text);
        }
    }
    void post(platform::AccessibleElement &element,
              platform::AccessibleNotification notification) override {
        if (inner_) {
            inner_->post(element, notification);
        }
    }
    bool voiceOverRunning() const override { return inner_ && inner_->voiceOverRunning(); }

  private:
    std::unique_ptr<platform::Accessibility> inner_;
    std::shared_ptr<ui::Viewer *> viewer_;
};

// Shows the menus that the page's clicks pop up in the page, where a person in the browser sees
// and chooses them; every other menu as before.
class MenusInPage final : public platform::MenuHost {
  public:
    MenusInPage(std::unique_ptr<platform::MenuHost> inner, std::shared_ptr<ui::Viewer *> viewer)
        : inner_(std::move(inner)), viewer_(std::move(viewer)) {}

    void setMainMenu(std::shared_ptr<platform::Menu> menu) override {
        inner_->setMainMenu(std::move(menu));
    }
    std::shared_ptr<platform::Menu> mainMenu() const override { return inner_->mainMenu(); }
    void setWindowsMenu(std::shared_ptr<platform::Menu> menu) override {
        inner_->setWindowsMenu(std::move(menu));
    }
    std::shared_ptr<platform::Menu> windowsMenu() const override { return inner_->windowsMenu(); }
    std::shared_ptr<platform::StatusItem> addStatusItem(std::string autosaveName) override {
        return inner_->addStatusItem(std::move(autosaveName));
    }
    void removeStatusItem(const std::shared_ptr<platform::StatusItem> &item) override {
        inner_->removeStatusItem(item);
    }
    void popUp(std::shared_ptr<platform::Menu> menu, Point screen) override {
        if (*viewer_ && (*viewer_)->popUpInPage(menu)) {
            return;
        }
        inner_->popUp(std::move(menu), screen);
    }
    void cancelTracking() override { inner_->cancelTracking(); }

  private:
    std::unique_ptr<platform::MenuHost> inner_;
    std::shared_ptr<ui::Viewer *> viewer_;
};

} // namespace

std::optional<std::string> LookOption::requestedPage(std::span<const std::string> arguments) {
    if (arguments.size() < 2 || arguments[1] != flag) {
        return std::nullopt;
    }
    return arguments.size() > 2 ? arguments[2] : std::string();
}

std::optional<std::string> LookOption::check(const std::string &page, const LookPages &pages) {
    if (!page.empty() && (page == desktopPage || pages.find(page))) {
        return std::nullopt;
    }
    std::string line =
        page.empty() ? "--look needs a page. Pages:" : "There is no page \"" + page + "\". Pages:";
    for (const std::string &name : pages.names()) {
        line += " " + name;
    }
    return line + " " + std::string(desktopPage);
}

LookOption::Session::~Session() {
    if (announcer) {
        *announcer = nullptr;
    }
}

std::unique_ptr<LookOption::Session>
LookOption::start(const std::string &page, const LookPages &pages, DockManager &manager,
                  platform::Platform &record, const std::function<void(std::string_view)> &out,
                  const std::function<void(std::string_view)> &err) {
    const LookPages::Entry *entry = pages.find(page);
    if (!entry || !record.mainLoop || !record.fonts || !record.symbols) {
        err("moorlane: the page cannot be shown without its entry, main loop, fonts and symbols");
        return nullptr;
    }
    LookPage made = entry->make(manager);
    auto viewer = ui::Viewer::start(std::move(made.root), made.size, *record.mainLoop,
                                    *record.fonts, *record.symbols);
    if (!viewer) {
        err("moorlane: the viewer found no random bytes or no loopback socket");
        return nullptr;
    }
    viewer->setLog([err](const std::string &line) { err("moorlane: " + line); });
    if (platform::Workspace *workspace = record.workspace.get()) {
        viewer->setFileIcon(
            [workspace](const std::string &path) { return workspace->icon(Path(path)); });
    }
    // The browser's clicks and keys reach the application's local monitors as the window's own
    // would, so that what watches for a click elsewhere (ending a rename, say) sees them.
    viewer->host().setLocalMonitors(record.monitors.get());
    if (made.hostReady) {
        made.hostReady(viewer->host());
    }
    auto session = std::make_unique<Session>();
    session->announcer = std::make_shared<ui::Viewer *>(viewer.get());
    // What held the old announcer keeps reaching it; it lives on inside the new one.
    record.accessibility =
        std::make_unique<AnnouncingToPage>(std::move(record.accessibility), session->announcer);
    if (record.menus) {
        record.menus = std::make_unique<MenusInPage>(std::move(record.menus), session->announcer);
    }
    out("look: " + viewer->url());
    session->viewer = std::move(viewer);
    return session;
}

} // namespace moorlane
