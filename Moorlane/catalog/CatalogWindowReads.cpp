/*
 * Reads one application's windows into records with fresh tokens, within a time budget and a
 * window limit. readCatalogAXBound holds the rules and reaches the windows only through a table of
 * callbacks; inProcessCatalogIO fills that table with live Accessibility calls, helperCatalogIO
 * with a list the helper has already sent. Failures travel as CatalogIssue values inside
 * CatalogOutcome. A window that fails is noted and skipped and the read becomes partial, while a
 * failed listing makes the whole read unavailable.
 */
#include "Moorlane/catalog/CatalogWindowReads.h"

#include "Moorlane/catalog/CatalogReadPermit.h"
#include "foundation/TextHygiene.h"
#include "foundation/Uuid.h"

#include <algorithm>
#include <cmath>

namespace moorlane::SystemDockWindows {

namespace {

using platform::AXClient;
using platform::AXElement;
using platform::AXError;
using platform::AXValue;

// Writes `issue` only on failure, so one variable can serve a chain of calls. After false the
// outcome holds its value and std::get on it cannot throw.
template <class T> bool failedWith(const CatalogOutcome<T> &outcome, CatalogIssue &issue) {
    if (const CatalogIssue *failed = std::get_if<CatalogIssue>(&outcome)) {
        issue = *failed;
        return true;
    }
    return false;
}

// One attribute read: the value, nothing when the attribute is absent (allowed only where
// `optional`), or the issue.
CatalogOutcome<std::optional<AXValue>> catalogAttribute(AXClient &ax, const AXElement &element,
                                                        std::string_view name, bool optional,
                                                        const CatalogReadPermit &permit) {
    // Asked before each attribute, so that a read of several attributes stops between two calls
    // once the permit has ended.
    if (!permit.isAllowed()) {
        return CatalogIssue::generationEnded;
    }
    auto read = ax.copyAttribute(element, name);
    if (const AXError *error = std::get_if<AXError>(&read)) {
        // Only these two errors mean that the attribute is absent. Others, such as cannotComplete,
        // are issues even for an optional attribute, because the value may exist.
        if (optional && (*error == AXError::noValue || *error == AXError::attributeUnsupported)) {
            return std::optional<AXValue>();
        }
        return catalogIssue(*error);
    }
    AXValue value = std::get<AXValue>(std::move(read));
    // With `optional` false an empty value is an issue, so a successful required read always holds
    // a value. requiredText and catalogList dereference it on that ground.
    if (std::holds_alternative<std::monostate>(value)) {
        // Read, but without a value.
        if (optional) {
            return std::optional<AXValue>();
        }
        return CatalogIssue::invalidElement;
    }
    return std::optional<AXValue>(std::move(value));
}

// An absent flag counts as false, so a window that does not offer AXMinimized is read as not
// minimized. A value of another type is an issue, not false.
CatalogOutcome<bool> catalogFlag(AXClient &ax, const AXElement &element, std::string_view name,
                                 const CatalogReadPermit &permit) {
    auto read = catalogAttribute(ax, element, name, true, permit);
    CatalogIssue issue{};
    if (failedWith(read, issue)) {
        return issue;
    }
    const auto &value = std::get<std::optional<AXValue>>(read);
    if (!value) {
        return false;
    }
    if (const bool *flag = std::get_if<bool>(&*value)) {
        return *flag;
    }
    return CatalogIssue::invalidElement;
}

CatalogOutcome<std::string> requiredText(AXClient &ax, const AXElement &element,
                                         std::string_view name, const CatalogReadPermit &permit) {
    auto read = catalogAttribute(ax, element, name, false, permit);
    CatalogIssue issue{};
    if (failedWith(read, issue)) {
        return issue;
    }
    if (const auto *text = std::get_if<std::string>(&*std::get<std::optional<AXValue>>(read))) {
        return *text;
    }
    return CatalogIssue::invalidElement;
}

// A usable frame has four finite numbers and a positive size: 800 by 600 passes, while 800 by 0 or
// a NaN origin does not. Negative origins are allowed.
bool finiteFrame(const Rect &frame) {
    return std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) &&
           std::isfinite(frame.size.width) && std::isfinite(frame.size.height) &&
           frame.size.width > 0 && frame.size.height > 0;
}

} // namespace

// The key by which listed, read and expected windows are compared. Both sources must fill the same
// fields when listing and when reading, or readCatalogAXBound drops the window as a mismatch.
WindowIdentity identity(const AppWindow &window) {
    return {window.element, window.fake, window.helperID, window.pid};
}

// Meant for errors only: success has no case and would come out as unavailable, as do noValue and
// attributeUnsupported when a required attribute is missing.
CatalogIssue catalogIssue(AXError error) {
    switch (error) {
    case AXError::apiDisabled:
        return CatalogIssue::systemRefused;
    case AXError::actionUnsupported:
        return CatalogIssue::unsupportedAction;
    case AXError::cannotComplete:
        return CatalogIssue::cannotComplete;
    case AXError::invalidUIElement:
    case AXError::illegalArgument:
        return CatalogIssue::invalidElement;
    default:
        return CatalogIssue::unavailable;
    }
}

CatalogAXRead readCatalogAXBound(const CatalogProcess &process, const CatalogQueryContext &context,
                                 const CatalogAXReadIO &io) {
    const double start = io.now();
    CatalogAXRead read{AXQueryResult{.process = process.instance, .context = context}, {}};
    AXQueryResult &result = read.result;
    // Keeps each issue once, in order of first appearance. Five windows failing with
    // cannotComplete leave one entry, and validateCatalogRead reports the first entry as its
    // reason.
    const auto note = [&result](CatalogIssue issue) {
        result.status = CatalogSourceStatus::partial;
        if (std::find(result.issues.begin(), result.issues.end(), issue) == result.issues.end()) {
            result.issues.push_back(issue);
        }
    };
    // Replaces the issue list instead of adding to it; it is used only before any window has been
    // read.
    const auto unavailable = [&result](CatalogIssue issue) {
        result.status = CatalogSourceStatus::unavailable;
        result.issues = {issue};
    };
    if (!io.isAllowed()) {
        unavailable(CatalogIssue::generationEnded);
        return read;
    }
    const auto listed = io.list();
    CatalogIssue issue{};
    if (failedWith(listed, issue)) {
        unavailable(issue);
        return read;
    }
    const auto &identities = std::get<std::vector<WindowIdentity>>(listed);

    std::optional<WindowIdentity> focused;
    // The listing may have used up the budget or outlasted the permit. The focus question is then
    // skipped without a note, and the loop below notes the cause when it reaches its first window.
    if (io.isAllowed() && io.now() - start < catalogAppBudget) {
        const auto found = io.focus();
        if (failedWith(found, issue)) {
            note(issue);
        } else {
            focused = std::get<std::optional<WindowIdentity>>(found);
        }
    }
    // A list that just reaches the limit is noted too. With a limit of 64, 63 windows can give a
    // complete read and 64 give a partial one, so a window missing from the latter is not reported
    // as gone.
    if (identities.size() >= catalogWindowLimit) {
        note(CatalogIssue::perAppWindowLimit);
    }
    std::vector<WindowIdentity> seen;
    const std::size_t count = std::min(identities.size(), catalogWindowLimit);
    for (std::size_t index = 0; index < count; ++index) {
        const WindowIdentity &asked = identities[index];
        if (!io.isAllowed()) {
            note(CatalogIssue::generationEnded);
            break;
        }
        const double at = io.now();
        // The budget is checked before a window and not during it, so a read begun just in time is
        // finished. A clock that runs backwards or is not finite ends the loop as well, since the
        // elapsed time can no longer be trusted.
        if (!std::isfinite(start) || !std::isfinite(at) || at < start ||
            at - start >= catalogAppBudget) {
            note(CatalogIssue::appDeadline);
            break;
        }
        // A window listed twice gets one record and one token; the repeat is noted and skipped.
        // `seen` is filled before the read, so a window that failed is not tried again either.
        if (std::find(seen.begin(), seen.end(), asked) != seen.end()) {
            note(CatalogIssue::invalidElement);
            continue;
        }
        seen.push_back(asked);
        const auto window = io.read(asked);
        if (failedWith(window, issue)) {
            note(issue);
            continue;
        }
        const AppWindow &got = std::get<AppWindow>(window);
        // The answer must be the window that was asked for, or the token would lead later actions
        // to a different one.
        if (!(identity(got) == asked)) {
            note(CatalogIssue::invalidElement);
            continue;
        }
        const WindowActionToken token(Uuid::random());
        // A bad frame makes the read partial but keeps the window: it still gets its record and
        // token and can still be validated.
        if (!finiteFrame(got.frame)) {
            note(CatalogIssue::invalidFrame);
        }
        // The title is clipped after cleaning, so the limit of 200 applies to the cleaned text.
        // `capturedAt` is the time before this window's read.
        result.records.push_back({.token = token,
                                  .process = process.instance,
                                  .title = TextHygiene::clipped(
                                      TextHygiene::clean(TextHygiene::display(got.title)), 200),
                                  .frame = got.frame,
                                  .isMinimized = got.isMinimized,
                                  .isMain = got.isMain,
                                  .capturedAt = at});
        // Record and window share the token: the record goes into the result, the window as it was
        // read stays available for finding its identity.
        read.windows.emplace(token, got);
        // The focused token is set only when the focused window itself was read, so it always
        // names one of the records.
        if (focused && *focused == asked) {
            result.focusedToken = token;
        }
    }
    return read;
}

// Sets the messaging timeout for the given element. It comes before the other calls on that
// element, and the application and each window need their own call.
CatalogOutcome<std::monostate> catalogLimit(AXClient &ax, const AXElement &element,
                                            const CatalogReadPermit &permit) {
    if (!permit.isAllowed()) {
        return CatalogIssue::generationEnded;
    }
    const AXError error = ax.setMessagingTimeout(element, catalogCallTimeout);
    if (error != AXError::success) {
        return catalogIssue(error);
    }
    return std::monostate{};
}

// AXWindows is required here, so an application that does not offer it yields an issue and not an
// empty list. An empty array is a valid list with no windows.
CatalogOutcome<std::vector<WindowIdentity>> catalogList(AXClient &ax, const AXElement &application,
                                                        const CatalogReadPermit &permit) {
    CatalogIssue issue{};
    if (failedWith(catalogLimit(ax, application, permit), issue)) {
        return issue;
    }
    auto read = catalogAttribute(ax, application, "AXWindows", false, permit);
    if (failedWith(read, issue)) {
        return issue;
    }
    const auto *elements =
        std::get_if<std::vector<AXElement>>(&*std::get<std::optional<AXValue>>(read));
    if (elements == nullptr) {
        return CatalogIssue::invalidElement;
    }
    std::vector<WindowIdentity> identities;
    for (const AXElement &element : *elements) {
        if (identities.size() == catalogListLimit) {
            break;
        }
        // In this process the element alone identifies a window; the other fields stay zero, as
        // they must in the focused window's identity for the two to match.
        identities.push_back({element, 0, 0, 0});
    }
    return identities;
}

// All or nothing: the first attribute that fails gives up the whole window, so no half-read window
// is returned.
CatalogOutcome<AppWindow> catalogReadWindow(AXClient &ax, const AXElement &window,
                                            const CatalogReadPermit &permit) {
    CatalogIssue issue{};
    if (failedWith(catalogLimit(ax, window, permit), issue)) {
        return issue;
    }
    const auto role = requiredText(ax, window, "AXRole", permit);
    if (failedWith(role, issue)) {
        return issue;
    }
    // Role and subrole come first, so that an element which is no ordinary window or dialog costs
    // at most three calls, the timeout included.
    if (std::get<std::string>(role) != "AXWindow") {
        return CatalogIssue::invalidElement;
    }
    const auto subrole = requiredText(ax, window, "AXSubrole", permit);
    if (failedWith(subrole, issue)) {
        return issue;
    }
    const std::string &kind = std::get<std::string>(subrole);
    if (kind != "AXStandardWindow" && kind != "AXDialog") {
        return CatalogIssue::invalidElement;
    }
    AppWindow read{.element = window};
    const auto title = catalogAttribute(ax, window, "AXTitle", true, permit);
    if (failedWith(title, issue)) {
        return issue;
    }
    // A missing title is accepted and leaves the field at its default; a title that is not text
    // refuses the window.
    if (const auto &value = std::get<std::optional<AXValue>>(title)) {
        const auto *text = std::get_if<std::string>(&*value);
        if (text == nullptr) {
            return CatalogIssue::invalidElement;
        }
        read.title = *text;
    }
    const auto minimized = catalogFlag(ax, window, "AXMinimized", permit);
    if (failedWith(minimized, issue)) {
        return issue;
    }
    read.isMinimized = std::get<bool>(minimized);
    const auto main = catalogFlag(ax, window, "AXMain", permit);
    if (failedWith(main, issue)) {
        return issue;
    }
    read.isMain = std::get<bool>(main);
    const auto position = catalogAttribute(ax, window, "AXPosition", true, permit);
    if (failedWith(position, issue)) {
        return issue;
    }
    const auto size = catalogAttribute(ax, window, "AXSize", true, permit);
    if (failedWith(size, issue)) {
        return issue;
    }
    const auto &origin = std::get<std::optional<AXValue>>(position);
    const auto &extent = std::get<std::optional<AXValue>>(size);
    // The frame needs both halves. With a position but no size it keeps its default and the window
    // is still returned; readCatalogAXBound then judges the frame.
    if (origin && extent) {
        const Point *point = std::get_if<Point>(&*origin);
        const Size *dimensions = std::get_if<Size>(&*extent);
        if (point == nullptr || dimensions == nullptr) {
            return CatalogIssue::invalidElement;
        }
        read.frame = Rect{*point, *dimensions};
    }
    return read;
}

// The callbacks hold `ax` by reference, so the client must outlive the table, while the permit is
// shared with it. They dereference the permit unchecked, so it must not be null.
CatalogAXReadIO inProcessCatalogIO(AXClient &ax, std::int32_t pid,
                                   std::shared_ptr<const CatalogReadPermit> permit,
                                   std::function<double()> now) {
    const AXElement application = ax.application(pid);
    // The focus budget counts from here, when the table is built, which is slightly before
    // readCatalogAXBound takes its own start.
    const double start = now();
    CatalogAXReadIO io;
    io.list = [&ax, application, permit] { return catalogList(ax, application, *permit); };
    io.read = [&ax, permit](const WindowIdentity &asked) -> CatalogOutcome<AppWindow> {
        if (!asked.element) {
            return CatalogIssue::invalidElement;
        }
        return catalogReadWindow(ax, *asked.element, *permit);
    };
    io.now = now;
    io.focus = [&ax, application, permit, now,
                start]() -> CatalogOutcome<std::optional<WindowIdentity>> {
        // Written as a negated "less than" so that a NaN time also skips the call. A spent budget
        // gives no focused window, not an issue.
        if (!(now() - start < catalogAppBudget)) {
            return std::optional<WindowIdentity>();
        }
        auto read = catalogAttribute(ax, application, "AXFocusedWindow", true, *permit);
        CatalogIssue issue{};
        if (failedWith(read, issue)) {
            return issue;
        }
        const auto &value = std::get<std::optional<AXValue>>(read);
        if (!value) {
            return std::optional<WindowIdentity>();
        }
        if (const auto *element = std::get_if<AXElement>(&*value)) {
            return std::optional<WindowIdentity>(WindowIdentity{*element, 0, 0, 0});
        }
        return CatalogIssue::invalidElement;
    };
    io.isAllowed = [permit] { return permit->isAllowed(); };
    return io;
}

CatalogAXReadIO helperCatalogIO(const std::vector<HelperWindow> &windows, std::int32_t pid,
                                bool active, std::function<double()> now) {
    // The helper's windows are converted once into a list that the callbacks share, so the table
    // stays usable after `windows` is gone and no callback has to ask the helper again.
    auto mappedWindows = std::make_shared<std::vector<AppWindow>>();
    for (const HelperWindow &window : windows) {
        if (mappedWindows->size() == catalogListLimit) {
            break;
        }
        mappedWindows->push_back(fromHelper(window, pid));
    }
    CatalogAXReadIO io;
    io.list = [mappedWindows] {
        std::vector<WindowIdentity> identities;
        for (const AppWindow &window : *mappedWindows) {
            identities.push_back(identity(window));
        }
        return CatalogOutcome<std::vector<WindowIdentity>>(std::move(identities));
    };
    // A lookup in the shared list. Listing and reading take the identity from the same converted
    // windows, so each listed window is found again.
    io.read = [mappedWindows](const WindowIdentity &asked) -> CatalogOutcome<AppWindow> {
        for (const AppWindow &window : *mappedWindows) {
            if (identity(window) == asked) {
                return window;
            }
        }
        return CatalogIssue::invalidElement;
    };
    io.now = std::move(now);
    // The helper's list has no focused window, so the first main window stands for it, and only
    // when the application is active. With `active` false the answer is nothing, which is not an
    // issue.
    io.focus = [mappedWindows, active]() -> CatalogOutcome<std::optional<WindowIdentity>> {
        if (active) {
            for (const AppWindow &window : *mappedWindows) {
                if (window.isMain) {
                    return std::optional<WindowIdentity>(identity(window));
                }
            }
        }
        return std::optional<WindowIdentity>();
    };
    return io;
}

} // namespace moorlane::SystemDockWindows
