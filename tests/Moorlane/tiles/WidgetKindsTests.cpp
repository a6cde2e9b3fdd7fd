// Widget titles: every kind's English title, each looked up in the text bundle at every read, so
// a translation replaces it, the coding assistants' names included.
#include "Moorlane/tiles/WidgetKinds.h"

#include "QuilletUI/QuilletText.h"
#include "platform/sim/SimulatedAppBundle.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

const std::pair<DockWidget, const char *> titles[] = {
    {DockWidget::clock, "Clock"},
    {DockWidget::date, "Date"},
    {DockWidget::calendar, "Calendar"},
    {DockWidget::weather, "Weather"},
    {DockWidget::battery, "Battery"},
    {DockWidget::cpu, "CPU Load"},
    {DockWidget::memory, "Memory Usage"},
    {DockWidget::codex, "Codex"},
    {DockWidget::claude, "Claude Code"},
    {DockWidget::bluetoothBattery, "Bluetooth Battery"},
    {DockWidget::gpu, "GPU Load"},
    {DockWidget::timer, "Countdown"},
    {DockWidget::ipAddress, "Local IP Addresses"},
    {DockWidget::shelf, "Shelf"},
};

class ScopedTextBundle {
  public:
    explicit ScopedTextBundle(std::shared_ptr<platform::AppBundle> bundle) {
        QuilletText::setBundle(std::move(bundle));
    }
    ~ScopedTextBundle() { QuilletText::setBundle(nullptr); }
    ScopedTextBundle(const ScopedTextBundle &) = delete;
    ScopedTextBundle &operator=(const ScopedTextBundle &) = delete;
};

TEST(WidgetTitles, EveryTitleIsLookedUpAtEachRead) {
    auto bundle = std::make_shared<platform::sim::SimulatedAppBundle>(400, 0);
    bundle->setPreferredLocalizations({"de"});
    ScopedTextBundle installed(bundle);
    for (const auto &[kind, english] : titles) {
        EXPECT_EQ(widgetTitle(kind), english);
    }

    // Translations added later show at the next read: nothing is cached.
    std::map<std::string, std::string> german;
    for (const auto &[kind, english] : titles) {
        german.emplace(english, std::string("DE ") + english);
    }
    bundle->setTable("de", "Localizable", german);
    for (const auto &[kind, english] : titles) {
        EXPECT_EQ(widgetTitle(kind), std::string("DE ") + english);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
