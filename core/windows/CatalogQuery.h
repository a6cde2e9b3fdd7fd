// What one read of a window source is started under and what it answers: the query context that
// tags a read, the two results (the system window list for all applications, Accessibility for
// one), the state of a source's answer and the closed set of issues in which the catalogue, the
// window actions and the switcher name every failure.
//
//     CatalogQueryContext context{.stamp = stamp, .roundID = round};
//     AXQueryResult reply{.status = CatalogSourceStatus::partial,
//                         .issues = {CatalogIssue::appDeadline}, .process = app,
//                         .context = context};
//     rawValue(CatalogIssue::roundDeadline);                   // "roundDeadline"
//     fromRaw<CatalogIssue>("RoundDeadline");                  // nothing: exact match only
//
// A source copies the context it was given into its result unchanged; the catalogue drops a
// result whose copy no longer matches its current state.
#pragma once

#include "core/windows/CatalogRecords.h"
#include "foundation/RawEnum.h"

#include <exception>
#include <optional>
#include <vector>

namespace moorlane {

// complete and partial carry usable records; unavailable and stale do not.
enum class CatalogSourceStatus { complete, partial, unavailable, stale };

enum class CatalogIssue {
    unavailable,
    systemRefused,
    invalidFrame,
    ambiguousGeometry,
    appEnded,
    appLimit,
    perAppWindowLimit,
    totalWindowLimit,
    metadataLimit,
    appDeadline,
    roundDeadline,
    responseMissing,
    locationChanged,
    generationEnded,
    invalidElement,
    unsupportedAction,
    cannotComplete
};

template <> struct RawEnumTable<CatalogIssue> {
    static constexpr RawEnumEntry<CatalogIssue> entries[] = {
        MOORLANE_RAW_CASE(CatalogIssue, unavailable),
        MOORLANE_RAW_CASE(CatalogIssue, systemRefused),
        MOORLANE_RAW_CASE(CatalogIssue, invalidFrame),
        MOORLANE_RAW_CASE(CatalogIssue, ambiguousGeometry),
        MOORLANE_RAW_CASE(CatalogIssue, appEnded),
        MOORLANE_RAW_CASE(CatalogIssue, appLimit),
        MOORLANE_RAW_CASE(CatalogIssue, perAppWindowLimit),
        MOORLANE_RAW_CASE(CatalogIssue, totalWindowLimit),
        MOORLANE_RAW_CASE(CatalogIssue, metadataLimit),
        MOORLANE_RAW_CASE(CatalogIssue, appDeadline),
        MOORLANE_RAW_CASE(CatalogIssue, roundDeadline),
        MOORLANE_RAW_CASE(CatalogIssue, responseMissing),
        MOORLANE_RAW_CASE(CatalogIssue, locationChanged),
        MOORLANE_RAW_CASE(CatalogIssue, generationEnded),
        MOORLANE_RAW_CASE(CatalogIssue, invalidElement),
        MOORLANE_RAW_CASE(CatalogIssue, unsupportedAction),
        MOORLANE_RAW_CASE(CatalogIssue, cannotComplete)};
};

// A CatalogIssue thrown by a window reader; what() is the issue's raw value.
class CatalogError : public std::exception {
  public:
    explicit CatalogError(CatalogIssue issue) : issue_(issue) {}
    CatalogIssue issue() const { return issue_; }
    const char *what() const noexcept override;

  private:
    CatalogIssue issue_;
};

// The catalogue state a read or an action was started under.
struct CatalogQueryContext {
    CatalogStamp stamp{};
    // The published panel snapshot's round and selection; absent without a snapshot.
    std::optional<Uuid> roundID{};
    std::optional<Uuid> selectionID{};

    friend bool operator==(const CatalogQueryContext &, const CatalogQueryContext &) = default;
};

// One reading of the system window list, for all applications. A reading that could not be made
// has no records, status unavailable and one issue naming the reason.
struct CGQueryResult {
    std::vector<CGWindowRecord> records{};
    CatalogSourceStatus status = CatalogSourceStatus::complete;
    std::vector<CatalogIssue> issues{};
    double capturedAt = 0;
    CatalogQueryContext context{};
};

// One Accessibility reading of one application.
struct AXQueryResult {
    std::vector<AXWindowRecord> records{};
    CatalogSourceStatus status = CatalogSourceStatus::complete;
    std::vector<CatalogIssue> issues{};
    ProcessInstanceID process;
    // The application's focused window, when the reader found it among the records.
    std::optional<WindowActionToken> focusedToken{};
    CatalogQueryContext context{};
};

} // namespace moorlane
