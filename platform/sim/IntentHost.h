// The Shortcuts host as the application meets it on Linux, where there is none: it keeps what
// the application registered, lists it as Shortcuts would (titles looked up in the bundle),
// resolves stored identifiers through the entity queries, performs an action on its worker queue
// ("Moorlane.intents") and hands the outcome back once, and runs the Focus filter with given
// values.
//
//     sim::IntentHost host(bundle, queues);
//     registerIntents(host);                                 // the application's side
//     host.perform("SwitchDockIntent", {{"dock", uuid}, {"state", "off"}},
//                  [](IntentOutcome outcome) { ... });       // from the main loop
//     host.catalogue();                                      // JSON, titles looked up
//
// Registration and the catalogue on the main thread; perform() and runFocusFilter() from any.
#pragma once

#include "platform/system/IntentHost.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {
class AppBundle;
class Queues;
class SerialQueue;
} // namespace moorlane::platform

namespace moorlane::platform::sim {

class IntentHost final : public platform::IntentHost, public IntentShortcuts {
  public:
    IntentHost(const AppBundle &bundle, Queues &queues);
    ~IntentHost() override;

    void registerIntent(IntentType intent) override;
    void registerEntityType(IntentEntityType type) override;
    void registerEnumType(IntentEnumType type) override;
    void registerFocusFilter(FocusFilterType filter) override;
    void registerShortcut(AppShortcut shortcut) override;

    nlohmann::json catalogue() const override;
    // Nothing for an unknown type.
    void suggestedEntities(std::string_view type, IntentEntitiesCompletion done) const override;
    void entities(std::string_view type, std::vector<std::string> ids,
                  IntentEntitiesCompletion done) const override;

    // Missing parameters take their defaults; an unknown intent, a parameter it does not have,
    // a required one missing or a value outside the choices fail at once, with the reason. An
    // entity parameter's identifier is resolved first, for its title.
    void perform(std::string_view intent, IntentValues values, IntentCompletion done) override;
    void runFocusFilter(IntentValues values, IntentCompletion done) override;

    // A key looked up in the bundle's default table.
    std::string shown(const IntentDialog &dialog) const override;
    // A key of one of the bundle's tables; the key itself when the table lacks it.
    std::string lookup(std::string_view key, std::string_view table = "Localizable") const;

  private:
    struct Registry;
    void run(const std::vector<IntentParameter> &parameters,
             std::function<void(const IntentArguments &, IntentCompletion)> perform,
             IntentValues values, IntentCompletion done);

    const AppBundle &bundle_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<Registry> registry_;
};

} // namespace moorlane::platform::sim
