// What the window catalogue publishes and is told: the rows and snapshot of the switcher's
// panel, the choice of applications a round covers, the docks that consume window data and the
// reasons why what the catalogue holds may no longer be true.
//
//     auto selection = CatalogAppSelection::page(0);
//     if (const auto *single = selection.singleProcess()) ...
//     catalog.invalidate(CatalogInvalidation::processEnded(app));
//
// Plain values with derived equality (a time that is not a number equals nothing).
#pragma once

#include "core/model/ContentContext.h"
#include "core/windows/CatalogQuery.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace moorlane {

// One window of the published snapshot; its window's token names the row.
struct PanelWindowRow {
    AXWindowRecord window;
    std::string appName{};
    // Absent when the window could not be matched one-to-one with the window list.
    std::optional<WindowLocationEvidence> location{};
    // Handed out from one counter per panel opening, across its rounds; kept when rows reorder.
    std::uint64_t stableRank = 0;

    friend bool operator==(const PanelWindowRow &, const PanelWindowRow &) = default;
};

// Which applications a round covers: a page of 64 of the catalogue's processes (clamped to the
// pages that exist) or one application.
class CatalogAppSelection {
  public:
    struct Page {
        std::int64_t number = 0;
        friend bool operator==(const Page &, const Page &) = default;
    };
    struct Single {
        ProcessInstanceID process;
        friend bool operator==(const Single &, const Single &) = default;
    };

    static CatalogAppSelection page(std::int64_t number) {
        return CatalogAppSelection(Page{number});
    }
    static CatalogAppSelection single(const ProcessInstanceID &process) {
        return CatalogAppSelection(Single{process});
    }

    // The page number, or nothing for a single application.
    const std::int64_t *pageNumber() const {
        const Page *page = std::get_if<Page>(&value_);
        return page ? &page->number : nullptr;
    }
    const ProcessInstanceID *singleProcess() const {
        const Single *single = std::get_if<Single>(&value_);
        return single ? &single->process : nullptr;
    }

    friend bool operator==(const CatalogAppSelection &, const CatalogAppSelection &) = default;

  private:
    explicit CatalogAppSelection(std::variant<Page, Single> value) : value_(std::move(value)) {}
    std::variant<Page, Single> value_;
};

// The state of the switcher panel's current round.
struct PanelCatalogSnapshot {
    Uuid panelID{};
    // New for every round; switch requests carry it with panelID.
    Uuid selectionID{};
    Uuid roundID{};
    CatalogAppSelection selection = CatalogAppSelection::page(0);
    // In the catalogue's display order.
    std::vector<PanelWindowRow> rows{};
    // complete when a round begins, partial as soon as an issue cuts something out.
    CatalogSourceStatus status = CatalogSourceStatus::complete;
    double startedAt = 0;
    std::optional<double> endedAt{};
    // Each issue once per application, in the order first met.
    std::map<ProcessInstanceID, std::vector<CatalogIssue>> perAppIssues{};
    // Applications of the round not read because it ended before their turn.
    std::vector<ProcessInstanceID> unqueriedApps{};
    // Windows left out because the panel's filter could not be decided for them.
    std::int64_t unknownLocationCount = 0;

    friend bool operator==(const PanelCatalogSnapshot &, const PanelCatalogSnapshot &) = default;
};

// A dock whose running applications depend on windows (on its display or the current desktops).
struct CatalogDockConsumer {
    Uuid dockID{};
    RenderContext context;
    std::string displayUUID{};
    // Not spatial: every running application counts.
    WindowSpatialFilter filter{};
    // A visible consumer with a spatial filter keeps the window-list reading fresh.
    bool visible = false;

    friend bool operator==(const CatalogDockConsumer &, const CatalogDockConsumer &) = default;
};

// Why what the catalogue holds may no longer be true.
struct CatalogInvalidation {
    enum class Kind { processEnded, space, displays, safety, documentReplaced };

    static CatalogInvalidation processEnded(const ProcessInstanceID &process) {
        return {Kind::processEnded, process};
    }
    static CatalogInvalidation space() { return {Kind::space, std::nullopt}; }
    static CatalogInvalidation displays() { return {Kind::displays, std::nullopt}; }
    static CatalogInvalidation safety() { return {Kind::safety, std::nullopt}; }
    static CatalogInvalidation documentReplaced() { return {Kind::documentReplaced, std::nullopt}; }

    Kind kind;
    // Only for processEnded.
    std::optional<ProcessInstanceID> process{};

    friend bool operator==(const CatalogInvalidation &, const CatalogInvalidation &) = default;
};

} // namespace moorlane
