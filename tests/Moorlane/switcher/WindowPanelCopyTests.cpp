// The switcher panel's sentences for catalogue problems: every case has one, a validation that
// was not confirmed says what its issue says, and a sentence without a translation stays English.
#include "Moorlane/switcher/WindowPanelCopy.h"

#include "QuilletUI/QuilletText.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Failure = WindowValidationFailure;

// issue() and sourceIssue() speak about the same cases in different detail: issue() folds them
// into five sentences, while sourceIssue() keeps one for each case. A new CatalogIssue case
// therefore needs a distinct source sentence and has to map to one of the five.
TEST(WindowPanelCopy, EveryCaseHasASentenceAndNotConfirmedSaysWhatItsIssueSays) {
    SimulatedApplication app;
    // A set drops duplicates, so two issues that share a source sentence make it smaller than the
    // list of cases.
    std::set<std::string> sourceTexts;
    for (const CatalogIssue issue : allCases<CatalogIssue>()) {
        SCOPED_TRACE(std::string(rawValue(issue)));
        EXPECT_FALSE(WindowPanelCopy::issue(issue).empty());
        EXPECT_EQ(WindowPanelCopy::validation(Failure::notConfirmed(issue)),
                  WindowPanelCopy::issue(issue));
        sourceTexts.insert(WindowPanelCopy::sourceIssue(issue));
    }
    // One sentence of its own for each of the seventeen issues of a source.
    EXPECT_EQ(sourceTexts.size(), allCases<CatalogIssue>().size());
    // The size check alone would accept one case with an empty sentence, since an empty string
    // also counts as one distinct entry.
    EXPECT_FALSE(sourceTexts.contains(""));
    // The five sentences of a window operation.
    std::set<std::string> issueTexts;
    for (const CatalogIssue issue : allCases<CatalogIssue>()) {
        issueTexts.insert(WindowPanelCopy::issue(issue));
    }
    // Comparing whole sets catches a sixth sentence as well as one of the five that no issue
    // produces any more.
    EXPECT_EQ(issueTexts, (std::set<std::string>{
                              "The window operation could not be confirmed.",
                              "macOS refused the window operation.",
                              "The app is no longer running.",
                              "macOS did not confirm the window operation.",
                              "This window does not support that operation.",
                          }));

    // These failures carry no issue, so each kind has a fixed sentence, unlike notConfirmed, which
    // takes its text from the issue inside it.
    const struct {
        Failure failure;
        const char *text;
    } failures[] = {
        {Failure::of(Failure::Kind::windowGone), "The selected window is no longer available."},
        {Failure::of(Failure::Kind::processEnded), "The app is no longer running."},
        {Failure::of(Failure::Kind::safetyEnded), "Access to the window has ended."},
        {Failure::of(Failure::Kind::permissionMissing),
         "Accessibility permission is required to switch windows."},
        {Failure::of(Failure::Kind::filterNotProven),
         "The selected window no longer has a confirmed match for these filters."},
        {Failure::of(Failure::Kind::sourceBusy), "The window source is busy. No switch was sent."},
    };
    for (const auto &entry : failures) {
        EXPECT_EQ(WindowPanelCopy::validation(entry.failure), entry.text);
    }
    // An ended application reads the same whichever way it was found.
    EXPECT_EQ(WindowPanelCopy::issue(CatalogIssue::appEnded),
              WindowPanelCopy::validation(Failure::of(Failure::Kind::processEnded)));
    EXPECT_EQ(WindowPanelCopy::sourceIssue(CatalogIssue::roundDeadline),
              "The time limit for the snapshot round was reached.");
}

TEST(WindowPanelCopy, TranslatedSentencesReplaceTheEnglishAndOthersStayEnglish) {
    SimulatedApplication app;
    auto bundle = std::make_shared<platform::sim::SimulatedAppBundle>(400, 0);
    bundle->setPreferredLocalizations({"de"});
    // The English sentence is itself the lookup key, so rewording it in the code cuts it off from
    // its translation. Only two sentences are in this table, which leaves the others to show the
    // fallback.
    bundle->setTable("de", "Localizable",
                     {{"The app is no longer running.", "Die App läuft nicht mehr."},
                      {"A window was no longer available.", "Ein Fenster war weg."}});
    // The guard needs a name: a temporary would be destroyed at the end of this statement, before
    // the expectations below ask for their texts.
    const QuilletText::ScopedBundle scoped(bundle);
    EXPECT_EQ(WindowPanelCopy::issue(CatalogIssue::appEnded), "Die App läuft nicht mehr.");
    // Two functions reach the same English sentence, so one table entry translates both.
    EXPECT_EQ(WindowPanelCopy::validation(Failure::of(Failure::Kind::processEnded)),
              "Die App läuft nicht mehr.");
    EXPECT_EQ(WindowPanelCopy::sourceIssue(CatalogIssue::invalidElement), "Ein Fenster war weg.");
    // With no entry for this key in the German table, the key itself is what the panel shows.
    EXPECT_EQ(WindowPanelCopy::sourceIssue(CatalogIssue::metadataLimit),
              "The metadata limit was reached.");
    EXPECT_EQ(WindowPanelCopy::validation(Failure::of(Failure::Kind::sourceBusy)),
              "The window source is busy. No switch was sent.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
