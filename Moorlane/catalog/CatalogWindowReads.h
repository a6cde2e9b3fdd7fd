// The window catalogue's read of one application: its window identities listed, then window
// after window read within one second for the whole application, each window read becoming a
// record with a fresh token. The rules are written once, against a table of five functions; the
// in-process table reads through Accessibility and stops once the catalogue withdraws the read's
// permit, the helper table serves a window list the helper sent.
//
//     auto io = SystemDockWindows::inProcessCatalogIO(ax, pid, permit, AppClock::now);
//     auto read = SystemDockWindows::readCatalogAXBound(process, context, io);
//     read.result.records;       // with their tokens
//     read.windows.at(token);    // the window a token names, for the switch actions
//
// Nothing is thrown: what goes wrong becomes an issue of the result. A read over the in-process
// table blocks (the catalogue queue "org.moorlane.catalog.ax"); over the helper table it does not.
#pragma once

#include "Moorlane/catalog/SystemDockWindows.h"
#include "core/windows/CatalogQuery.h"
#include "core/windows/CatalogRecords.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace moorlane {
class CatalogReadPermit;
}

namespace moorlane::SystemDockWindows {

// Which window of the application an entry means: its element when read in process, else the
// helper's identifier with the process (and `fake`).
struct WindowIdentity {
    std::optional<platform::AXElement> element{};
    std::int64_t fake = 0;
    std::uint32_t helper = 0;
    std::int32_t pid = 0;

    bool operator==(const WindowIdentity &other) const {
        if (element) {
            return other.element && *element == *other.element;
        }
        return !other.element && fake == other.fake && helper == other.helper && pid == other.pid;
    }
};
WindowIdentity identity(const AppWindow &window);

// A value, or the issue that stopped it.
template <class T> using CatalogOutcome = std::variant<T, CatalogIssue>;

struct CatalogAXReadIO {
    // The application's windows in order (up to 65).
    std::function<CatalogOutcome<std::vector<WindowIdentity>>()> list;
    std::function<CatalogOutcome<AppWindow>(const WindowIdentity &)> read;
    std::function<double()> now;
    std::function<CatalogOutcome<std::optional<WindowIdentity>>()> focus = [] {
        return CatalogOutcome<std::optional<WindowIdentity>>(std::nullopt);
    };
    std::function<bool()> isAllowed = [] { return true; };
};

struct CatalogAXRead {
    AXQueryResult result;
    std::unordered_map<WindowActionToken, AppWindow> windows{};
};

inline constexpr const char *catalogQueueLabel = "org.moorlane.catalog.ax";
// Windows read per application, and the most identities a list keeps.
inline constexpr std::size_t catalogWindowLimit = 64;
inline constexpr std::size_t catalogListLimit = 65;
// The whole read of one application, on the table's clock, and each Accessibility call.
inline constexpr double catalogAppBudget = 1.0;
inline constexpr double catalogCallTimeout = 0.25;

CatalogAXRead readCatalogAXBound(const CatalogProcess &process, const CatalogQueryContext &context,
                                 const CatalogAXReadIO &io);

// The one mapping of Accessibility failures to issues.
CatalogIssue catalogIssue(platform::AXError error);

// The in-process readers; each checks the permit before its calls (withdrawn: generationEnded).
CatalogOutcome<std::monostate> catalogLimit(platform::AXClient &ax,
                                            const platform::AXElement &element,
                                            const CatalogReadPermit &permit);
CatalogOutcome<std::vector<WindowIdentity>> catalogList(platform::AXClient &ax,
                                                        const platform::AXElement &application,
                                                        const CatalogReadPermit &permit);
CatalogOutcome<AppWindow> catalogReadWindow(platform::AXClient &ax,
                                            const platform::AXElement &window,
                                            const CatalogReadPermit &permit);

// The table over Accessibility for one application, from now on the clock (the focused window
// is asked only within the first second).
CatalogAXReadIO inProcessCatalogIO(platform::AXClient &ax, std::int32_t pid,
                                   std::shared_ptr<const CatalogReadPermit> permit,
                                   std::function<double()> now);
// The table over the helper's list (its first 65 windows); the focused window is the first main
// one of an active application.
CatalogAXReadIO helperCatalogIO(const std::vector<HelperWindow> &windows, std::int32_t pid,
                                bool active, std::function<double()> now);

} // namespace moorlane::SystemDockWindows
