// The catalogue's values compare field by field: a time that is not a number equals nothing,
// absent differs from present, and the issue texts are exact.
#include "core/windows/CatalogQuery.h"
#include "core/windows/PanelCatalogSnapshot.h"
#include "core/windows/WindowSwitchContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// NaN compares unequal to everything, itself included, so a record holding it in a compared field
// is unequal even to its own copy.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

TEST(CatalogIdentities, EqualAndHashedByTheirUuid) {
    const Uuid raw = Uuid::random();
    EXPECT_EQ(ProcessInstanceID(raw), ProcessInstanceID(raw));
    // Equal IDs must hash alike, or a hash container would look in the wrong bucket and keep both.
    EXPECT_EQ(std::hash<ProcessInstanceID>()(ProcessInstanceID(raw)),
              std::hash<ProcessInstanceID>()(ProcessInstanceID(raw)));
    EXPECT_NE(ProcessInstanceID(raw), ProcessInstanceID(Uuid::random()));
    // Both tokens wrap the same UUID, so the second insertion finds the first and the size stays
    // 1.
    std::unordered_set<WindowActionToken> tokens{WindowActionToken(raw), WindowActionToken(raw)};
    EXPECT_EQ(tokens.size(), 1u);
    // Two different types: comparing them does not compile.
    static_assert(!std::equality_comparable_with<ProcessInstanceID, WindowActionToken>);
}

TEST(CatalogRecords, DerivedEqualityTellsEveryFieldApart) {
    const ProcessInstanceID app(Uuid::random());
    const CatalogStamp stamp{1, 2, 3, 4};
    EXPECT_NE(stamp, (CatalogStamp{1, 2, 3, 5}));
    // The two stamps differ only in the fourth member, 4 against 5. Full equality sees that, while
    // sameLocationState passes over it.
    EXPECT_TRUE(stamp.sameLocationState(CatalogStamp{1, 2, 3, 5}));
    // Here the fourth member agrees and the third differs, 3 against 4, so the third is part of
    // the location state.
    EXPECT_FALSE(stamp.sameLocationState(CatalogStamp{1, 2, 4, 4}));

    const CGWindowRecord listed{
        .windowID = 7, .process = app, .frame = {{0, 0}, {200, 100}}, .capturedAt = 5};
    // Copying first and then changing one field leaves that field as the only possible cause of
    // the inequality. The same pattern serves the other records below.
    CGWindowRecord offScreen = listed;
    offScreen.isOnScreen = false;
    EXPECT_NE(listed, offScreen);

    CGWindowRecord unknownTime = listed;
    unknownTime.capturedAt = notANumber;
    // The copy carries the same fields, NaN included, and is still unequal. Code that looks for a
    // change by comparing such records will see one each time.
    const CGWindowRecord copy = unknownTime;
    EXPECT_NE(copy, unknownTime);

    // A frame of width 0 and height 300 is a legal value and is kept as given. Comparing the
    // record with itself also shows that no compared default is NaN.
    const AXWindowRecord flat{
        .token = WindowActionToken(Uuid::random()), .process = app, .frame = {{5, 5}, {0, 300}}};
    EXPECT_EQ(flat.frame.size.width, 0);
    EXPECT_EQ(flat, flat);

    WindowLocationEvidence evidence{.axCapturedAt = 1, .cgCapturedAt = notANumber};
    // One NaN is enough, although axCapturedAt is an ordinary 1. Both operands are the same
    // object, so equality must compare the fields and may not shortcut on the address.
    EXPECT_NE(evidence, evidence);
}

TEST(CatalogRecords, SpatialFilters) {
    EXPECT_FALSE(WindowSpatialFilter{}.isSpatial());
    // Either field makes a filter spatial by itself: a displayUUID that is set, or
    // onCurrentDesktops being true.
    EXPECT_TRUE(WindowSpatialFilter{.displayUUID = ""}.isSpatial());
    EXPECT_TRUE(WindowSpatialFilter{.onCurrentDesktops = true}.isSpatial());
    EXPECT_NE(WindowSpatialFilter{}, WindowSpatialFilter{.displayUUID = ""});
}

TEST(CatalogIssues, RawValuesAreTheCaseNamesExactly) {
    // Adding or removing an issue fails here until the number is changed too. The loop then takes
    // each text back to its value, so two different issues sharing one text would also fail.
    EXPECT_EQ(rawEnumEntries<CatalogIssue>().size(), 17u);
    for (const auto &entry : rawEnumEntries<CatalogIssue>()) {
        EXPECT_EQ(fromRaw<CatalogIssue>(entry.raw), entry.value);
    }
    EXPECT_EQ(rawValue(CatalogIssue::perAppWindowLimit), "perAppWindowLimit");
    EXPECT_EQ(fromRaw<CatalogIssue>("roundDeadline"), CatalogIssue::roundDeadline);
    // Lookup is exact: "RoundDeadline" differs from the real name only in the case of its first
    // letter. Text that matches no case gives nullopt, not an exception or a fallback issue.
    for (const char *wrong : {"RoundDeadline", "round_deadline", ""}) {
        EXPECT_EQ(fromRaw<CatalogIssue>(wrong), std::nullopt) << wrong;
    }
    // Catching by the base class shows that CatalogError can be handled as a std::exception. The
    // reference matters, since catching by value would slice off the derived part and its message.
    try {
        throw CatalogError(CatalogIssue::cannotComplete);
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "cannotComplete");
    }
}

TEST(CatalogQueryContexts, ComparedByStampAndBothIDs) {
    const CatalogQueryContext plain{.stamp = {1, 1, 1, 1}};
    EXPECT_EQ(plain, (CatalogQueryContext{.stamp = {1, 1, 1, 1}}));
    EXPECT_NE(plain, (CatalogQueryContext{.stamp = {1, 1, 1, 2}}));
    // The stamp stays the same, so setting a selectionID where there was none must be enough to
    // tell the contexts apart.
    CatalogQueryContext selected = plain;
    selected.selectionID = Uuid::random();
    EXPECT_NE(plain, selected);
}

TEST(PanelValues, SelectionsSnapshotsConsumersAndInvalidations) {
    const ProcessInstanceID a(Uuid::random());
    const ProcessInstanceID b(Uuid::random());
    EXPECT_NE(CatalogAppSelection::page(0), CatalogAppSelection::page(1));
    EXPECT_EQ(CatalogAppSelection::single(a), CatalogAppSelection::single(a));
    EXPECT_NE(CatalogAppSelection::single(a), CatalogAppSelection::single(b));
    // The kind of selection counts as well as its content: a page never equals a single
    // application.
    EXPECT_NE(CatalogAppSelection::page(0), CatalogAppSelection::single(a));

    PanelCatalogSnapshot running{.panelID = Uuid::random()};
    PanelCatalogSnapshot ended = running;
    ended.endedAt = 3;
    EXPECT_NE(running, ended);
    PanelCatalogSnapshot first = running;
    PanelCatalogSnapshot second = running;
    // The same two issues are stored in opposite order. Vectors compare position by position, so
    // the order of an application's issues is part of the snapshot's value.
    first.perAppIssues.emplace(a, std::vector{CatalogIssue::appEnded, CatalogIssue::appLimit});
    second.perAppIssues.emplace(a, std::vector{CatalogIssue::appLimit, CatalogIssue::appEnded});
    EXPECT_NE(first, second);

    const CatalogDockConsumer shown{
        .dockID = Uuid::random(),
        .context =
            RenderContext{
                .content = ContentContext{.store = {.documentID = Uuid::random(),
                                                    .effectiveURL = StoreIdentity::unboundSource()},
                                          .arrangement = ArrangementScope::current(),
                                          .setID = Uuid::random(),
                                          .tabID = Uuid::random(),
                                          .contentRevision = 1,
                                          .arrangementGeneration = 0},
                .dockID = Uuid::random(),
                .selectionGeneration = 1},
        .displayUUID = "A",
        .filter = {.displayUUID = "A"},
        .visible = true};
    // Building the consumer a second time would draw new random UUIDs and differ for that reason
    // alone, so the hidden one is a copy.
    CatalogDockConsumer hidden = shown;
    hidden.visible = false;
    EXPECT_NE(shown, hidden);

    EXPECT_EQ(CatalogInvalidation::processEnded(a), CatalogInvalidation::processEnded(a));
    EXPECT_NE(CatalogInvalidation::processEnded(a), CatalogInvalidation::processEnded(b));
    EXPECT_NE(CatalogInvalidation::safety(), CatalogInvalidation::documentReplaced());
}

TEST(WindowSwitchContexts, EveryFieldCounts) {
    const WindowSwitchContext context{.requestID = Uuid::random(),
                                      .panelID = Uuid::random(),
                                      .selectionID = Uuid::random(),
                                      .token = WindowActionToken(Uuid::random()),
                                      .process = ProcessInstanceID(Uuid::random()),
                                      .safetyGeneration = 2,
                                      .runtimeAccessGeneration = 3};
    WindowSwitchContext later = context;
    later.runtimeAccessGeneration = 4;
    EXPECT_NE(context, later);
    // Starting again from context undoes the changed generation. Without this the next inequality
    // would hold whatever the filter did.
    later = context;
    later.filter.onCurrentDesktops = true;
    EXPECT_NE(context, later);
    EXPECT_EQ(WindowValidationFailure::notConfirmed(CatalogIssue::appEnded),
              WindowValidationFailure::notConfirmed(CatalogIssue::appEnded));
    EXPECT_NE(WindowStepResult::rejected(CatalogIssue::invalidElement),
              WindowStepResult::unknown());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
