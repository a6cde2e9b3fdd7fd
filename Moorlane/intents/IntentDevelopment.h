// The development options that run the Shortcuts actions against the application, through the
// simulated Shortcuts host, since there is no Shortcuts on Linux:
//
//     moorlane --list-intents
//     moorlane --run-intent SwitchDockIntent --intent-arg dock=<UUID> --intent-arg state=off
//     moorlane --run-focus-filter hide=on [preset=2]
//     moorlane --render-docks OUT --run-intent HideDocksIntent     // before the render
//
// Values are given as the host stores them (a slot, a dock UUID, "dock/tab", "dock/tile", "on",
// "off", "toggle"). Each option runs after start, in order, and prints one JSON line: the
// catalogue with the suggested entities, or an outcome.
#pragma once

#include "platform/system/IntentHost.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane {

class DockManager;

class IntentDevelopment {
  public:
    IntentDevelopment() = delete;

    static constexpr std::string_view listFlag = "--list-intents";
    static constexpr std::string_view runFlag = "--run-intent";
    static constexpr std::string_view argumentFlag = "--intent-arg";
    static constexpr std::string_view focusFlag = "--run-focus-filter";

    struct Run {
        enum class Kind { list, intent, focusFilter };
        Kind kind = Kind::list;
        std::string intent{};
        platform::IntentValues values{};
        bool operator==(const Run &) const = default;
    };
    struct Parsed {
        std::vector<Run> runs;
        // The words that are none of these options, in order.
        std::vector<std::string> rest;
    };
    // The words after the program's name; a refusal is the line to print.
    static std::variant<Parsed, std::string> parse(std::span<const std::string> words);

    // Registers the application's actions with the host over the installed record's main loop,
    // runs each in turn through `shortcuts` and writes its line; `finished` once the last has
    // completed. Completions come from the main loop, which the caller keeps running.
    static void run(std::vector<Run> runs, std::shared_ptr<DockManager> manager,
                    platform::IntentHost &host,
                    std::shared_ptr<platform::IntentShortcuts> shortcuts,
                    std::function<void(std::string_view line)> out, std::function<void()> finished);
};

} // namespace moorlane
