// Drags over a dock bar and drops on it, with the services above the bar recorded: what a drop
// at each place would do, the rest on an application tile that makes a group on virtual time,
// each drop carried out with its refusals and messages, the guard against content that changed
// during the drag, and moving or copying dragged tiles in one commit.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/DropServices.h"
#include "Moorlane/docks/DropTargeting.h"
#include "Moorlane/support/ItemFactory.h"
#include "core/model/TabError.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedPasteboards.h"
#include "platform/windows/Layer.h"
#include "tests/Moorlane/docks/PanelFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Op = unsigned;
using DO = DragOperation;

// The only placeholder is filled in by dropInfo through a plain text replacement, not by a
// printf-style call, so a percent sign elsewhere in the text would need no escaping.
const char *const dropAppInfo =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.example.%s</string>
<key>CFBundlePackageType</key><string>APPL</string></dict></plist>)";

// Builds the property list for a test bundle whose identifier ends in the lower-cased name.
// "Atlas" becomes org.example.atlas, the same identifier that SetUp passes to DockItem::app, so
// the bundle on disk and the item in the list agree.
std::string dropInfo(const std::string &name) {
    std::string text = dropAppInfo;
    std::string lower = name;
    for (char &c : lower) {
        // The cast to unsigned char comes first because std::tolower is undefined for negative
        // values, which a plain char can hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The 2 is the length of the placeholder. If the template lost it, find would return npos and
    // replace would throw std::out_of_range rather than write a bundle with a wrong identifier.
    text.replace(text.find("%s"), 2, lower);
    return text;
}

// The services above the bar, recording what the drops asked and answering as scripted.
class RecordingDrops final : public DropServices {
  public:
    // Keeps a reference to the fixture's own settings, so an edit committed through
    // applyLayoutEdit shows at once in what the tests read with itemsOfTab. The settings must
    // outlive this object.
    explicit RecordingDrops(DockSettings &settings) : settings_(settings) {}

    struct Added {
        std::vector<Path> files;
        std::optional<std::int64_t> index;
        std::optional<ContentContext> context;
    };

    // Answered by draggedItem whatever payload is asked about. A test that depends on the dragged
    // item sets this together with the payload on the pasteboard, or the two describe different
    // tiles.
    std::optional<DockItem> dragged;
    // Left at its default, the plan means that the folder takes nothing, and the bar resolves a
    // point on the folder to a gap. Tests that want a drop into the folder set an operation first.
    FolderDropPlan plan;
    bool trashIsUsable = true;
    // Files whose move to the Trash fails, with the description given.
    std::map<std::string, std::string> trashRefusals;
    GroupOutcome groupOutcome = GroupOutcome::refused();
    // Holds the number of files added, the number refused, and whether the shelf could be saved.
    // The default is one file added, none refused and the shelf saved.
    ShelfAddition shelf{1, 0, true};
    bool opens = true;
    bool adds = true;

    // A readable log, in call order, of folder plans, files filed or opened, shelf additions and
    // additions to a group. Lists added, items inserted, groups made and files trashed go to the
    // typed vectors below instead, so their absence here means nothing.
    std::vector<std::string> calls;
    std::vector<std::string> reports;
    std::vector<Added> added;
    std::vector<std::pair<std::vector<DockItem>, std::optional<std::int64_t>>> inserted;
    std::vector<std::pair<GroupSeed, GroupIncoming>> groups;
    std::vector<Url> trashed;
    // Sums the rejected counts rather than counting the reports: one report of three rejected
    // items would add 3.
    std::int64_t fullLists = 0;
    // Goes up once for each committed edit. Comparing it before and after a move shows that two
    // lists changed together, or that a refused move wrote nothing.
    int commits = 0;
    int closedPanels = 0;
    // The modifier keys passed in with the latest folder plan and the latest filing. They are kept
    // apart because a drop asks for the plan first and files afterwards, and the keys must arrive
    // at both.
    platform::ModifierFlags heldAtPlan{};
    platform::ModifierFlags heldAtDrop{};

    std::optional<DockItem> draggedItem(const DragPayload &) override { return dragged; }
    FolderDropPlan planFolderDrop(const std::vector<Path> &, const Path &folder, unsigned,
                                  const platform::Pasteboard &,
                                  platform::ModifierFlags modifiers) override {
        heldAtPlan = modifiers;
        calls.push_back("plan " + folder.filename().native());
        return plan;
    }
    // Worked out from the item rather than scripted, so changing a tile's stack style changes the
    // answer: a folder shown as a menu does not spring open, a folder with another style does.
    bool opensOnSpringLoading(const DockItem &item) override {
        return item.kind == DockItemKind::folder && item.effectiveStackStyle() != StackStyle::menu;
    }
    // Records the request before answering, so a refused or vanished group still leaves its seed
    // and incoming applications in groups for the tests to check.
    GroupOutcome makeGroup(const GroupSeed &seed, const GroupIncoming &incoming, const Uuid &,
                           const std::optional<ContentContext> &) override {
        groups.emplace_back(seed, incoming);
        return groupOutcome;
    }
    bool addToGroup(const DragPayload &, const DockItem &group, const Uuid &,
                    std::optional<std::int64_t>, const std::optional<ContentContext> &,
                    bool copy) override {
        calls.push_back("tile into " + group.name.value_or("") + (copy ? " copy" : " move"));
        return true;
    }
    bool addFilesToGroup(const std::vector<Path> &files, const DockItem &group, const Uuid &,
                         std::optional<std::int64_t>,
                         const std::optional<ContentContext> &) override {
        calls.push_back(std::to_string(files.size()) + " files into " + group.name.value_or(""));
        return true;
    }
    bool dropFiles(const std::vector<Path> &files, const Path &folder, const std::string &name,
                   const Uuid &, const std::string &, unsigned, const platform::Pasteboard &,
                   platform::ModifierFlags modifiers) override {
        heldAtDrop = modifiers;
        calls.push_back(std::to_string(files.size()) + " files filed into " + name + " at " +
                        folder.filename().native());
        return true;
    }
    void closeDragStackPanel() override { ++closedPanels; }
    ShelfAddition addToShelf(const std::vector<Path> &files, const Uuid &) override {
        calls.push_back(std::to_string(files.size()) + " files on the shelf");
        return shelf;
    }
    bool trashUsable() override { return trashIsUsable; }
    // Records every file, including those that fail, so trashed holds all five files of a drop
    // even when two are refused. The failures come back in file order, looked up by file name
    // alone and not by folder.
    std::vector<std::string> moveToTrash(const std::vector<Url> &files) override {
        std::vector<std::string> failures;
        for (const Url &file : files) {
            trashed.push_back(file);
            const auto refusal = trashRefusals.find(Path(file.filePath()).filename().native());
            if (refusal != trashRefusals.end()) {
                failures.push_back(refusal->second);
            }
        }
        return failures;
    }
    bool openWith(const std::vector<Path> &files, const Tile &application, const Uuid &) override {
        calls.push_back(std::to_string(files.size()) + " files opened with " + application.title);
        return opens;
    }
    bool addItems(const std::vector<Path> &files, const std::optional<ContentContext> &context,
                  std::optional<std::int64_t> index, const Uuid &) override {
        // Recorded even when adds is false, so a test can check the position asked for and the
        // refusal in the same drop.
        added.push_back({files, index, context});
        return adds;
    }
    bool insert(const std::vector<DockItem> &items, const std::optional<ContentContext> &,
                std::optional<std::int64_t> index, const Uuid &) override {
        inserted.emplace_back(items, index);
        return true;
    }
    void report(const std::string &text, const Uuid &) override { reports.push_back(text); }
    void reportFullList(std::int64_t rejected, const Uuid &) override { fullLists += rejected; }
    void reportApplyFailure(std::exception_ptr) override { reports.push_back("apply failed"); }
    // The layout itself is thrown away and nothing is returned, so a context that does not fit the
    // settings can make itself known only through an exception from the lookup.
    void validate(const ContentContext &context) override { (void)settings_.layout(context); }
    std::optional<ContentContext> shownContent(const Uuid &) override { return std::nullopt; }
    // Replaces the whole settings object instead of editing one list. This is how a tile leaves
    // one tab and arrives in another within a single commit.
    void applyLayoutEdit(DockSettings edited) override {
        ++commits;
        settings_ = std::move(edited);
    }

  private:
    DockSettings &settings_;
};

// Tests drive the bar in two ways: directly, with a DropDrag over the fixture's own pasteboard, or
// through the simulated input and window server. In both, tiles and settings are prepared first,
// then update() shows them, and only then are points computed from the tile rectangles.
class BarDrops : public testing::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // Points are computed from tile rectangles before the drag arrives there. Tiles that grew
        // near the pointer could shift away from the point meant for them.
        settings.magnification = false;
        // Atlas and Notes appear in the dock. Beacon is written to disk but left out of the list,
        // which makes it the application to drag in without meeting a duplicate.
        for (const std::string name : {"Atlas", "Beacon", "Notes"}) {
            app.temp.write("Applications/" + name + ".app/Contents/Info.plist", dropInfo(name));
        }
        app.temp.write("Documents/a.txt", "a");
        app.temp.write("Documents/b.txt", "b");
        app.temp.folder("Docs");
        atlas = DockItem::app(appPath("Atlas"), "org.example.atlas", "Atlas");
        BundleIdentifiers::reset();
        docs = ItemFactory::item(root() + "/Docs");
        tools = DockItem::group("Tools", {DockItem::app(appPath("Notes"), "org.example.notes")});
        shelfItem = DockItem::widgetItem(DockWidget::shelf);
        trash = DockItem::trash();
        // The tests name tiles by number: 0 Atlas, 1 Docs, 2 Tools, 3 Shelf, 4 Trash. These five
        // have the same index in the list and in the tiles, so reordering them here changes the
        // meaning of the numbers in the tests below.
        settings.sharedTabs.tabs.front().layout.items = {atlas, docs, tools, shelfItem, trash};
        tiles = {tileOf(atlas, "Atlas"), tileOf(docs, "Docs"), tileOf(tools, "Tools"),
                 tileOf(shelfItem, "Shelf"), tileOf(trash, "Trash")};
        // Tile 5 is a running application with no item in the list behind it, so it has a tile
        // index but no list position. Its url is the Notes bundle, which makes it a different
        // application from Atlas and Beacon.
        Tile running;
        running.source = Tile::Source::ofRunning(nullptr);
        running.title = "Other";
        running.url = Path(appPath("Notes"));
        tiles.push_back(running);
    }

    std::string root() const { return app.temp.path().native(); }
    std::string appPath(const std::string &name) const {
        return root() + "/Applications/" + name + ".app";
    }
    // Items without a path leave the url unset, so a tile gets a file behind it only when its item
    // names one.
    static Tile tileOf(const DockItem &item, const std::string &title) {
        Tile tile;
        tile.source = Tile::Source::ofItem(item);
        tile.title = title;
        if (item.path) {
            tile.url = Path(*item.path);
        }
        return tile;
    }

    // Builds the controller on first use, so the host's services and callbacks are in place before
    // the first update. The callbacks read the fixture when they are called, which lets a test
    // change refusesEditing after the panel exists.
    DockPanelController &panel() {
        if (!panel_) {
            DockPanelHost made = host();
            made.dropServices = drops;
            made.shownContent = [this](const Uuid &) -> std::optional<ContentContext> {
                return shownContext().content;
            };
            made.refusesEditing = [this](const Uuid &) { return refusesEditing; };
            made.activate = [this](const Tile &tile, const Uuid &, std::shared_ptr<platform::View>,
                                   Rect, ActivationContext::Modifiers,
                                   ActivationContext::Source source) {
                // Activations from other sources are ignored, so sprung holds only the tiles that
                // a resting drag opened.
                if (source == ActivationContext::Source::drop) {
                    sprung.push_back(tile.title);
                }
                return false;
            };
            // An exception_ptr can be inspected only by rethrowing it. Only the kind of a TabError
            // is kept; another exception type is not caught here and would leave the callback.
            made.reportTabRejection = [this](std::exception_ptr error, const Uuid &) {
                try {
                    std::rethrow_exception(error);
                } catch (const TabError &tabError) {
                    rejections.push_back(tabError.kind());
                }
            };
            panel_ = std::make_shared<DockPanelController>(dockID, made);
        }
        return *panel_;
    }
    // Run again after a change to the tiles or the shown tab, so that the bar lays out its tiles
    // anew before a test asks for points on them.
    void update() { panel().update(screen, dock(), tiles, settings, /*parks=*/false); }
    DockBarView &bar() { return panel().barView(); }
    // Where the bar shows the tile.
    std::size_t barIndexOf(const Tile &tile) {
        // Compares identities instead of trusting the index in tiles, because the bar may put the
        // tab choice first. Atlas is then tile 1 on the bar although it is tile 0 in the fixture.
        const auto &shown = bar().tiles;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].identity() == tile.identity()) {
                return i;
            }
        }
        // ADD_FAILURE marks the test as failed and carries on, since the fatal FAIL cannot be used
        // in a function that returns a value. The 0 that follows is only there to let the test run
        // to its end.
        ADD_FAILURE() << "no tile " << tile.title;
        return 0;
    }
    // The centre of the tile, in the bar's coordinates. The index counts the tiles the bar shows,
    // the tab choice included, and an index past the last tile throws from at().
    Point onTile(std::size_t index) {
        const Rect rect = bar().tileViewRects().at(index);
        return {rect.midX(), rect.midY()};
    }
    // Converts in two steps, from the bar to its window (the null view) and from the window to the
    // screen. The simulated input works in screen coordinates, while onTile and beforeTile give
    // points in the bar.
    Point onScreen(Point inBar) {
        return panel().panel()->convertToScreen(bar().convertToView(inBar, nullptr));
    }
    // Just inside the tile's start: the gap before it.
    Point beforeTile(std::size_t index) {
        // Only x is moved towards the start of the tile, which suits a bar whose tiles run from
        // left to right. A tile that starts at x 100 gives x 101, well away from the middle that
        // counts as the tile itself.
        const Rect rect = bar().tileViewRects().at(index);
        return {rect.minX() + 1, rect.midY()};
    }
    // Each path becomes a pasteboard item of its own, as with several files dragged together, so
    // the number of files in a drop equals the number of paths.
    void dragFiles(const std::vector<std::string> &paths) {
        std::vector<platform::PasteboardItem> items;
        for (const std::string &path : paths) {
            items.push_back(platform::PasteboardItem::url(Url::fileURL(path)));
        }
        board.writeAs(812, std::move(items));
    }
    // The board is cleared first, so that files from an earlier drag are not read along with the
    // tile. The payload must be one that can be turned into a pasteboard item, because the result
    // is dereferenced unchecked.
    void dragPayload(const DragPayload &payload) {
        board.clear();
        board.write({*payload.pasteboardItem()});
    }
    // By default the drag counts as coming from another application, where a tile payload has no
    // meaning. Tests that drag a tile must pass true. The pasteboard must be filled beforehand, as
    // the drag only points the bar at it.
    DockBarView::DropDrag drag(Op mask, bool fromThisProcess = false) {
        return {board, fromThisProcess, mask};
    }
    // Computed from the settings as they are now, so a context taken before an edit no longer
    // matches after it. Tests call this again for each move and keep an old result only to provoke
    // a refusal. The dock must be showing a tab, since the result of shownTab is dereferenced.
    ContentContext contextOfTab(std::size_t index) const {
        const auto shown = settings.shownTab(dockID);
        return settings.context(shown->setID, settings.sharedTabs.tabs.at(index).id,
                                ArrangementScope::current(), StoreIdentity::unboundSource(), 0);
    }
    // Returns a reference into settings. A commit replaces the settings, so the reference must be
    // fetched again after a move, and a test that compares before and after needs a copy.
    const std::vector<DockItem> &itemsOfTab(std::size_t index) const {
        return settings.sharedTabs.tabs.at(index).layout.items;
    }

    // The settings belong to the base fixture, which is constructed before this member, so the
    // reference handed over here is already valid.
    std::shared_ptr<RecordingDrops> drops = std::make_shared<RecordingDrops>(settings);
    // Member initialisers run before SetUp, so the base fixture must have its desktop ready by the
    // end of its own construction.
    platform::sim::SimulatedPasteboard board{app.desktop->log(), 400};
    DockItem atlas, docs, tools, shelfItem, trash;
    bool refusesEditing = false;
    std::vector<TabError::Kind> rejections;
    std::vector<std::string> sprung;
    // Declared last and therefore destroyed first: its callbacks write to rejections and sprung,
    // which must still exist while the controller goes away.
    std::shared_ptr<DockPanelController> panel_;
};

// Each row is resolved without entering or dropping, so no rest on a tile has begun and nothing is
// carried out. That is why an application over another application gives a gap here and not a new
// group.
TEST_F(BarDrops, FilesResolveByTheTileUnderThePointer) {
    update();
    const std::string doc = root() + "/Documents/a.txt";
    const std::string beacon = appPath("Beacon");
    const Op all = DO::copy | DO::link | DO::generic | DO::move | DO::remove;
    struct Case {
        const char *what;
        std::string file;
        Op mask;
        // A function rather than a point, so the tile rectangles are read when the row runs and
        // not while the table is being built.
        std::function<Point()> at;
        FolderDropPlan plan;
        bool trashUsable;
        // Gap n lies before tile n, counted in the tiles shown; a tile target means a drop onto
        // the tile itself. Without a value the drop is refused, yet the row still expects the kind
        // that refused it, such as the Trash.
        std::optional<DropTarget> target;
        Op operation;
        DropKind kind;
        std::optional<std::string> tag;
    };
    // With everything offered, the choice depends on the kind: a gap and the shelf take link,
    // opening and groups take copy, the Trash takes move. The next choice is copy for a gap, link
    // for opening and remove for the Trash. For a folder the operation and the wording of the tag
    // follow the plan.
    const std::vector<Case> cases = {
        {"gap prefers link",
         doc,
         all,
         [&] { return beforeTile(1); },
         {},
         true,
         DropTarget::gap(1),
         DO::link,
         DropKind::gap,
         std::nullopt},
        {"gap without link copies",
         doc,
         DO::copy | DO::generic,
         [&] { return beforeTile(2); },
         {},
         true,
         DropTarget::gap(2),
         DO::copy,
         DropKind::gap,
         std::nullopt},
        {"gap without any",
         doc,
         DO::move,
         [&] { return beforeTile(2); },
         {},
         true,
         std::nullopt,
         DO::none,
         DropKind::gap,
         std::nullopt},
        {"trash moves",
         doc,
         all,
         [&] { return onTile(4); },
         {},
         true,
         DropTarget::tile(4),
         DO::move,
         DropKind::trash,
         std::nullopt},
        {"trash without move deletes last",
         doc,
         DO::remove | DO::copy,
         [&] { return onTile(4); },
         {},
         true,
         DropTarget::tile(4),
         DO::remove,
         DropKind::trash,
         std::nullopt},
        // No operation for the Trash refuses: it never turns into the gap beside it.
        {"trash refuses without operation",
         doc,
         DO::copy | DO::link,
         [&] { return onTile(4); },
         {},
         true,
         std::nullopt,
         DO::none,
         DropKind::trash,
         std::nullopt},
        {"unusable trash is a gap",
         doc,
         all,
         [&] { return onTile(4); },
         {},
         false,
         DropTarget::gap(4),
         DO::link,
         DropKind::gap,
         std::nullopt},
        {"folder moving all",
         doc,
         all,
         [&] { return onTile(1); },
         {DO::move, true},
         true,
         DropTarget::tile(1),
         DO::move,
         DropKind::intoFolder,
         "Move to “Docs”"},
        {"folder copying",
         doc,
         all,
         [&] { return onTile(1); },
         {DO::copy, false},
         true,
         DropTarget::tile(1),
         DO::copy,
         DropKind::intoFolder,
         "Copy to “Docs”"},
        {"folder without plan is a gap",
         doc,
         all,
         [&] { return onTile(1); },
         {},
         true,
         DropTarget::gap(1),
         DO::link,
         DropKind::gap,
         std::nullopt},
        {"shelf",
         doc,
         all,
         [&] { return onTile(3); },
         {},
         true,
         DropTarget::tile(3),
         DO::link,
         DropKind::intoShelf,
         "Add to Shelf"},
        {"document on application",
         doc,
         all,
         [&] { return onTile(0); },
         {},
         true,
         DropTarget::tile(0),
         DO::copy,
         DropKind::openWith,
         std::nullopt},
        {"document on running application",
         doc,
         DO::link,
         [&] { return onTile(5); },
         {},
         true,
         DropTarget::tile(5),
         DO::link,
         DropKind::openWith,
         std::nullopt},
        // No operation for opening refuses rather than inserting beside the tile.
        {"document on application without operation",
         doc,
         DO::move,
         [&] { return onTile(0); },
         {},
         true,
         std::nullopt,
         DO::none,
         DropKind::openWith,
         std::nullopt},
        {"application on application before the rest",
         beacon,
         all,
         [&] { return onTile(0); },
         {},
         true,
         DropTarget::gap(0),
         DO::link,
         DropKind::gap,
         std::nullopt},
        {"group",
         doc,
         all,
         [&] { return onTile(2); },
         {},
         true,
         DropTarget::tile(2),
         DO::copy,
         DropKind::intoGroup,
         "Add to “Tools”"},
    };
    for (const Case &c : cases) {
        // The plan and the state of the Trash are asked for while resolving, so both are set for
        // every row; otherwise a row would inherit them from the one before.
        drops->plan = c.plan;
        drops->trashIsUsable = c.trashUsable;
        dragFiles({c.file});
        const DropResolution got = bar().resolveDropDetail(drag(c.mask), c.at());
        EXPECT_EQ(got.target, c.target) << c.what;
        EXPECT_EQ(got.operation, c.operation) << c.what;
        EXPECT_EQ(got.kind, c.kind) << c.what;
        EXPECT_EQ(got.tag, c.tag) << c.what;
    }
}

TEST_F(BarDrops, LinksLandAtAGapAndTheTabChoiceAndWindowDocksTakeNothing) {
    // With a second tab the bar shows the tab choice first.
    addSharedTab("Other");
    // The tab choice takes index 0 and pushes the other tiles up by one, so index 2 below is Docs
    // and not Tools. Targets count the tiles shown, hence gap 2, although the same place is
    // position 1 in the list.
    update();
    ASSERT_EQ(bar().tiles.front().source.kind, Tile::Source::Kind::tabSelection);
    board.writeAs(812, {platform::PasteboardItem::url(*Url::parse("https://example.com/a"))});
    const Op all = DO::copy | DO::link | DO::generic;
    EXPECT_EQ(bar().resolveDropDetail(drag(all), beforeTile(2)),
              (DropResolution{DropTarget::gap(2), DO::link, DropKind::gap, std::nullopt}));
    // The tab choice does not fall back to a gap beside it, unlike a folder without a plan.
    EXPECT_EQ(bar().resolveDropDetail(drag(all), onTile(0)), DropResolution::refused());
    // Plain text is neither a file nor a link, so the same gap that took the link a moment ago
    // refuses.
    board.writeAs(812, {platform::PasteboardItem::text("no link")});
    EXPECT_EQ(bar().resolveDropDetail(drag(all), beforeTile(2)), DropResolution::refused());

    // A dock of windows shows no operation and no marker, but it still reveals.
    dragFiles({root() + "/Documents/a.txt"});
    // Entering is used here instead of resolving, because revealing the dock is an effect of the
    // drag's arrival and a resolution alone would not show it.
    bar().showsWindowView = true;
    EXPECT_EQ(bar().dropEntered(drag(all), beforeTile(2)), DO::none);
    EXPECT_FALSE(bar().pendingDropTarget);
    EXPECT_TRUE(panel().pointerInside);
}

TEST_F(BarDrops, ApplicationsRestingOnAnApplicationMakeAGroupAfterTheDwell) {
    update();
    dragFiles({appPath("Beacon")});
    const Op all = DO::copy | DO::generic;
    // The first contact already offers the gap, so letting go at once inserts the application.
    // Entering also starts the rest, which is tied to the identity of the tile and not to its
    // index.
    EXPECT_EQ(bar().dropEntered(drag(all), onTile(0)), DO::copy);
    EXPECT_EQ(bar().pendingDropTarget, DropTarget::gap(0));
    ASSERT_TRUE(bar().dwell);
    EXPECT_EQ(bar().dwell->first, tiles[0].identity());

    // The two steps bracket the length of the rest: at 0.69 seconds the drag still points at the
    // gap, and at 0.71 it makes a group. The bar is driven directly here, so the test sends the
    // update after each step itself.
    app.time.advance(0.69);
    bar().dropUpdated(drag(all), onTile(0));
    EXPECT_EQ(bar().dropKind, DropKind::gap);
    EXPECT_TRUE(bar().groupRing().hidden);

    app.time.advance(0.02);
    bar().dropUpdated(drag(all), onTile(0));
    EXPECT_EQ(bar().dropKind, DropKind::newGroup);
    EXPECT_EQ(bar().pendingDropTarget, DropTarget::tile(0));
    EXPECT_EQ(bar().dropTag, std::make_pair(std::int64_t{0}, std::string("New Group")));
    EXPECT_FALSE(bar().groupRing().hidden);
    EXPECT_TRUE(bar().dwellElapsed(0));
    // Indices that name no tile have had nothing rest on them.
    for (const std::int64_t outside : {std::int64_t{-1}, std::int64_t{6}, std::int64_t{1} << 40}) {
        // Tile 0 has just completed its rest, so an index mistaken for 0 would wrongly return
        // true. Two to the power of 40 becomes 0 when cut to 32 bits, and 6 is the first index
        // past the last tile.
        EXPECT_FALSE(bar().dwellElapsed(outside)) << outside;
    }

    // Another application tile starts the rest again.
    bar().dropUpdated(drag(all), onTile(5));
    ASSERT_TRUE(bar().dwell);
    EXPECT_EQ(bar().dwell->first, tiles[5].identity());
    EXPECT_FALSE(bar().dwellElapsed(5));
    EXPECT_EQ(bar().dropKind, DropKind::gap);

    // The same application never groups with itself.
    dragFiles({appPath("Atlas")});
    // Dragging Atlas onto its own tile drops the rest that tile 5 had started, and a whole second
    // later the result is still the gap.
    bar().dropUpdated(drag(all), onTile(0));
    EXPECT_FALSE(bar().dwell);
    app.time.advance(1);
    EXPECT_EQ(bar().resolveDropDetail(drag(all), onTile(0)).kind, DropKind::gap);

    // Leaving clears the drag state and the remembered content, and tells the panel that the
    // pointer has gone, so the next drag begins afresh.
    bar().dropExited();
    EXPECT_FALSE(bar().dragOver);
    EXPECT_FALSE(bar().dropContext);
    EXPECT_FALSE(panel().pointerInside);
}

TEST_F(BarDrops, ADraggedTileTakesThePlaceOfTheTileItIsDroppedOn) {
    update();
    // The bar compares this identity with its tiles to learn on which side the dragged tile
    // started. It decides whether a drop on another tile lands before or after that tile.
    bar().draggedIdentity = tiles[1].identity();
    DragPayload payload{.dockID = dockID, .itemID = docs.id};
    dragPayload(payload);
    drops->dragged = docs;
    const Op both = DO::move | DO::copy;
    // Onto the tile two places right: after it; onto the tile to its left: before it.
    EXPECT_EQ(bar().resolveDropDetail(drag(both, true), onTile(3)).target, DropTarget::gap(4));
    // Docs starts at 1. Dropped on tile 3 it aims at gap 4, and once it has left its old place it
    // ends at index 3, where the shelf was. Dropped on tile 0 it aims at gap 0 and takes index 0.
    EXPECT_EQ(bar().resolveDropDetail(drag(both, true), onTile(0)).target, DropTarget::gap(0));
    // Tiles can be moved or copied but not linked: copy alone is accepted, link alone is refused
    // even though files at a gap would prefer it.
    EXPECT_EQ(bar().resolveDropDetail(drag(DO::copy, true), onTile(0)).operation, DO::copy);
    EXPECT_EQ(bar().resolveDropDetail(drag(DO::link, true), onTile(0)), DropResolution::refused());
    // Onto a group: added to it, unless it is a member of that very group.
    EXPECT_EQ(
        bar().resolveDropDetail(drag(both, true), onTile(2)),
        (DropResolution{DropTarget::tile(2), DO::move, DropKind::intoGroup, "Add to “Tools”"}));
    DragPayload member{
        .dockID = dockID, .itemID = tools.groupMembers().front().id, .groupID = tools.id};
    dragPayload(member);
    // Notes is already a member of Tools, so adding it there would change nothing. The point on
    // the group then counts as a gap, which lets the member be dragged out into the list.
    drops->dragged = tools.groupMembers().front();
    EXPECT_EQ(bar().resolveDropDetail(drag(both, true), onTile(2)).kind, DropKind::gap);

    // The same payload from another application is no tile: its pasteboard has no files.
    EXPECT_EQ(bar().resolveDropDetail(drag(both, false), beforeTile(1)), DropResolution::refused());
}

TEST_F(BarDrops, AnActionPadTakesShelfFilesAndItsOwnTilesOnly) {
    // Set before the first update, so the bar is an action pad from its first layout. The same
    // document that Atlas would open elsewhere is refused on its tile here.
    settings.docks[0].actionPad = true;
    update();
    const Op all = DO::copy | DO::link | DO::move;
    dragFiles({root() + "/Documents/a.txt"});
    EXPECT_EQ(bar().resolveDropDetail(drag(all), onTile(3)),
              (DropResolution{DropTarget::tile(3), DO::link, DropKind::intoShelf, "Add to Shelf"}));
    EXPECT_EQ(bar().resolveDropDetail(drag(all), onTile(0)), DropResolution::refused());
    // The two payloads differ only in the dock they come from. The same item from a random dock is
    // refused, while from this dock it may be moved within the pad.
    dragPayload({.dockID = Uuid::random(), .itemID = atlas.id});
    EXPECT_EQ(bar().resolveDropDetail(drag(all, true), beforeTile(1)), DropResolution::refused());
    dragPayload({.dockID = dockID, .itemID = atlas.id});
    EXPECT_EQ(bar().resolveDropDetail(drag(all, true), beforeTile(1)).operation, DO::move);
}

TEST_F(BarDrops, FilesDroppedOnTilesGoWhereTheResolutionSaid) {
    update();
    const std::string a = root() + "/Documents/a.txt";
    const std::string b = root() + "/Documents/b.txt";
    const Op all = DO::copy | DO::link | DO::generic | DO::move;
    dragFiles({a, b});
    drops->plan = {DO::move, true};
    // performDrop resolves the point itself, so no drag needs to enter first. The four drops go to
    // a folder, an application, a group and a gap, and only the folder asks for a plan.
    EXPECT_TRUE(bar().performDrop(drag(all), onTile(1)));
    EXPECT_TRUE(bar().performDrop(drag(all), onTile(0)));
    EXPECT_TRUE(bar().performDrop(drag(all), onTile(2)));
    EXPECT_TRUE(bar().performDrop(drag(all), beforeTile(2)));
    EXPECT_EQ(drops->calls,
              (std::vector<std::string>{"plan Docs", "2 files filed into Docs at Docs",
                                        "2 files opened with Atlas", "2 files into Tools"}));
    ASSERT_EQ(drops->added.size(), 1U);
    // No unlisted tile and no tab choice stands before this gap, so gap 2 is also position 2 in
    // the list.
    EXPECT_EQ(drops->added[0].index, 2);
    EXPECT_EQ(drops->added[0].files, (std::vector<Path>{a, b}));
    // drag() sets no modifiers, so an empty set is expected until the drag below carries the
    // option key.
    EXPECT_TRUE(drops->heldAtPlan.empty());

    // The keys held with the drag reach the folder's plan and its drop.
    DockBarView::DropDrag copying = drag(all);
    copying.modifiers = platform::Modifier::option;
    EXPECT_TRUE(bar().performDrop(copying, onTile(1)));
    EXPECT_EQ(drops->heldAtPlan, platform::ModifierFlags(platform::Modifier::option));
    EXPECT_EQ(drops->heldAtDrop, platform::ModifierFlags(platform::Modifier::option));

    // An opening refused by the launch checks is no performed drop.
    drops->opens = false;
    EXPECT_FALSE(bar().performDrop(drag(all), onTile(0)));
}

TEST_F(BarDrops, TrashAndShelfDropsReportWhatFailed) {
    update();
    std::vector<std::string> five;
    // These files are not created on disk. The recorder only looks at their names, which is enough
    // to choose which of them fail.
    for (int i = 0; i < 5; ++i) {
        five.push_back(root() + "/Documents/f" + std::to_string(i));
    }
    dragFiles(five);
    const Op all = DO::move | DO::copy | DO::link;
    drops->trashRefusals = {{"f1", "f1: Permission denied"}, {"f3", "f3: Read-only"}};
    // Two of the five files fail, yet three reach the Trash, so the drop counts as performed. Both
    // descriptions are joined into a single report instead of one message per file.
    EXPECT_TRUE(bar().performDrop(drag(all), onTile(4)));
    ASSERT_EQ(drops->reports.size(), 1U);
    EXPECT_EQ(drops->reports[0],
              "Not everything could be moved to the Trash. Check in Finder whether you may "
              "change these files. (macOS says: f1: Permission denied f3: Read-only)");
    EXPECT_EQ(drops->trashed.size(), 5U);
    // Now all five fail, and only then is the drop itself not performed.
    for (int i = 0; i < 5; ++i) {
        drops->trashRefusals["f" + std::to_string(i)] = "no";
    }
    EXPECT_FALSE(bar().performDrop(drag(all), onTile(4)));

    struct ShelfCase {
        ShelfAddition addition;
        bool performed;
        std::vector<std::string> reports;
    };
    const std::string full = "The shelf holds up to 100 items. Remove some to make room.";
    const std::string unsaved =
        "The shelf could not be saved. These files stay on it only until Moorlane quits.";
    // A drop is performed when at least one file was added. With three added, two refused and
    // saving failed, the report is the saving failure and not the full shelf. With none added and
    // saving failed, the full shelf is reported, as no file is at risk of being lost. Nothing
    // added and nothing refused gives no message.
    for (const ShelfCase &c : std::vector<ShelfCase>{{{2, 0, true}, true, {}},
                                                     {{0, 5, true}, false, {full}},
                                                     {{0, 5, false}, false, {full}},
                                                     {{1, 4, true}, true, {full}},
                                                     {{3, 2, false}, true, {unsaved}},
                                                     {{0, 0, true}, false, {}}}) {
        // Reports gather across the table, so each row starts with an empty list and compares only
        // its own messages.
        drops->reports.clear();
        drops->shelf = c.addition;
        EXPECT_EQ(bar().performDrop(drag(all), onTile(3)), c.performed)
            << c.addition.added << "/" << c.addition.refused;
        EXPECT_EQ(drops->reports, c.reports) << c.addition.added << "/" << c.addition.refused;
    }
}

TEST_F(BarDrops, NewGroupsGrowFromTheSeedOrFallBackToTheGap) {
    update();
    dragFiles({appPath("Beacon")});
    const Op all = DO::copy | DO::generic;
    bar().dropEntered(drag(all), onTile(0));
    // Goes past the end of the rest, so the update in the loop turns the gap into a new group
    // before the drop.
    app.time.advance(0.75);
    for (const auto outcome : {GroupOutcome::created(Uuid::random()), GroupOutcome::refused()}) {
        drops->groupOutcome = outcome;
        bar().dropUpdated(drag(all), onTile(0));
        EXPECT_EQ(bar().performDrop(drag(all), onTile(0)),
                  outcome.kind == GroupOutcome::Kind::created);
        // A performed drop ends the rest.
        EXPECT_FALSE(bar().dwell);
        // The drop ended the rest, so the drag enters and waits again. The last round does this as
        // well, which prepares the drop on a vanished group after the loop.
        bar().dropEntered(drag(all), onTile(0));
        app.time.advance(0.75);
    }
    // Both rounds asked for a group, the refused one included. A refusal ends there: added stays
    // empty, since only a vanished seed sends the applications to the gap.
    ASSERT_EQ(drops->groups.size(), 2U);
    EXPECT_EQ(drops->groups[0].first, (GroupSeed{GroupSeed::Item{atlas.id}}));
    const auto *apps = std::get_if<GroupIncoming::Apps>(&drops->groups[0].second.value);
    ASSERT_NE(apps, nullptr);
    ASSERT_EQ(apps->apps.size(), 1U);
    EXPECT_EQ(apps->apps[0].path, appPath("Beacon"));
    EXPECT_TRUE(drops->added.empty());

    // Gone: the applications join the list at the gap of the drop point.
    drops->groupOutcome = GroupOutcome::gone();
    bar().dropUpdated(drag(all), onTile(0));
    EXPECT_TRUE(bar().performDrop(drag(all), onTile(0)));
    ASSERT_EQ(drops->added.size(), 1U);
    EXPECT_EQ(drops->added[0].index, 0);
}

TEST_F(BarDrops, ARunningApplicationSeedKeepsTheUnlistedTilesBeforeIt) {
    Tile first;
    first.source = Tile::Source::ofRunning(nullptr);
    first.title = "Beacon";
    first.url = Path(appPath("Beacon"));
    // The second running application goes just before the last tile. The five list items come
    // first, then Beacon at 5, then the seed at 6.
    tiles.insert(tiles.end() - 1, first);
    update();
    const auto seed = bar().groupSeed(6);
    ASSERT_TRUE(seed);
    const auto *running = std::get_if<GroupSeed::Running>(&seed->value);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->item.path, appPath("Notes"));
    // Position 5 counts the five list items, not the tiles, where the seed has index 6. Beacon
    // stands before the seed without being in the list, so it is passed along in keeping; a group
    // placed at position 5 alone would lose that order.
    EXPECT_EQ(running->position, 5);
    ASSERT_EQ(running->keeping.size(), 1U);
    EXPECT_EQ(running->keeping[0].path, appPath("Beacon"));
    EXPECT_EQ(bar().groupSeed(0), (GroupSeed{GroupSeed::Item{atlas.id}}));
    // A folder cannot seed a group, and an index past the last tile gives no seed instead of
    // reading out of range.
    EXPECT_FALSE(bar().groupSeed(1));
    EXPECT_FALSE(bar().groupSeed(99));
}

// Entering remembers the content under the drag, and performing compares it with what the bar
// shows then. Each row changes the content between those two steps and expects its own kind of
// rejection.
TEST_F(BarDrops, ADropForContentThatChangedDuringTheDragEditsNothing) {
    update();
    const std::string a = root() + "/Documents/a.txt";
    const Op all = DO::copy | DO::link;
    struct Case {
        const char *what;
        std::function<void()> change;
        TabError::Kind error;
    };
    const std::vector<Case> cases = {
        {"another tab",
         [&] {
             settings.docks[0].selectedSharedTabID = addSharedTab("Other").id;
             update();
         },
         TabError::Kind::staleContent},
        {"another arrangement", [&] { ++bar().shownContent->arrangementGeneration; },
         TabError::Kind::replacedArrangement},
        {"nothing shown", [&] { bar().shownContent.reset(); }, TabError::Kind::missingSet},
    };
    // A copy, because the rows change or reset the bar's own value.
    const auto shown = bar().shownContent;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rejections.clear();
        dragFiles({a});
        bar().dropEntered(drag(all), beforeTile(1));
        c.change();
        EXPECT_FALSE(bar().performDrop(drag(all), beforeTile(1)));
        EXPECT_EQ(rejections, (std::vector<TabError::Kind>{c.error}));
        EXPECT_TRUE(drops->added.empty());
        // Opening documents edits no list and still works.
        // (Another tab brings the tab choice to the front of the bar.)
        EXPECT_TRUE(bar().performDrop(drag(all), onTile(barIndexOf(tiles[0]))));
        bar().dropEnded();
        // Each row undoes its change. The content is assigned after the update, so whatever the
        // update left there, the next row starts from the same content as the first.
        settings.docks[0].selectedSharedTabID.reset();
        update();
        bar().shownContent = shown;
    }
    // Ending the drag closes the stack panel it may have opened, once for each of the three rows.
    EXPECT_EQ(drops->closedPanels, 3);

    // A dock whose edits the manager refuses explains itself: no further report.
    rejections.clear();
    bar().dropEntered(drag(all), beforeTile(1));
    // The content has changed just as in the table, but the dock now refuses edits as a whole. The
    // drop fails in the same way, without adding a rejection.
    ++bar().shownContent->contentRevision;
    refusesEditing = true;
    EXPECT_FALSE(bar().performDrop(drag(all), beforeTile(1)));
    EXPECT_TRUE(rejections.empty());
}

TEST_F(BarDrops, MovingWithinATabReordersAndAMemberLeavesItsGroup) {
    update();
    // Taken before the first move and kept until the end of the test, where it stands for a source
    // that has changed meanwhile.
    const ContentContext shown = contextOfTab(0);
    for (const bool copy : {false, true}) {
        // Copied by value, because the move replaces the settings that the reference points into.
        const DockItem first = itemsOfTab(0).front();
        EXPECT_TRUE(
            bar().moveOrCopy({.dockID = dockID, .itemID = first.id, .source = contextOfTab(0)}, 3,
                             contextOfTab(0), copy));
        ASSERT_EQ(itemsOfTab(0).size(), 5U);
        // The target is a gap in the list before the move. Atlas leaves index 0 for gap 3 and ends
        // at 2, giving Docs, Tools, Atlas, Shelf, Trash. The second round does the same to Docs
        // with the copy flag, and the list still has five items: copying within a list only
        // reorders it.
        EXPECT_EQ(itemsOfTab(0)[2].id, first.id) << copy;
    }
    EXPECT_EQ(drops->commits, 2);

    const DockItem notes = tools.groupMembers().front();
    EXPECT_TRUE(bar().moveOrCopy(
        {.dockID = dockID, .itemID = notes.id, .groupID = tools.id, .source = contextOfTab(0)}, 0,
        contextOfTab(0), false));
    const auto &items = itemsOfTab(0);
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items.front().sameTarget(notes));
    // The member enters the list as a new item with the same target and a fresh identifier. Tools
    // stays in the list although its last member has gone.
    EXPECT_NE(items.front().id, notes.id);
    for (const DockItem &item : items) {
        if (item.id == tools.id) {
            EXPECT_TRUE(item.groupMembers().empty());
        }
    }

    // A member whose target the list already has: that tile moves, and the member still
    // leaves its group.
    const DockItem again = DockItem::app(appPath("Atlas"), "org.example.atlas");
    const DockItem twin = DockItem::group("Twins", {again});
    // Written straight into the settings and not through a commit, so the group with a second
    // Atlas is there without raising the commit count.
    settings.sharedTabs.tabs[0].layout.items.push_back(twin);
    const Uuid atlasID = atlas.id;
    EXPECT_TRUE(bar().moveOrCopy({.dockID = dockID,
                                  .itemID = twin.groupMembers().front().id,
                                  .groupID = twin.id,
                                  .source = contextOfTab(0)},
                                 0, contextOfTab(0), false));
    // The item with the old identifier is at the front, so the existing Atlas tile moved and no
    // second one was added.
    EXPECT_EQ(itemsOfTab(0).front().id, atlasID);
    for (const DockItem &item : itemsOfTab(0)) {
        if (item.id == twin.id) {
            EXPECT_TRUE(item.groupMembers().empty());
        }
    }

    // A source that changed since the drag began refuses, and nothing is committed.
    const int commits = drops->commits;
    // The earlier moves were committed after this context was taken, so the source no longer
    // matches, even though the destination context is fresh.
    EXPECT_FALSE(bar().moveOrCopy({.dockID = dockID, .itemID = atlas.id, .source = shown}, 0,
                                  contextOfTab(0), false));
    EXPECT_EQ(rejections, (std::vector<TabError::Kind>{TabError::Kind::staleContent}));
    EXPECT_EQ(drops->commits, commits);
    // Without a destination the missing set is reported; without an item nothing happens.
    EXPECT_FALSE(bar().moveOrCopy({.dockID = dockID, .itemID = atlas.id}, 0, std::nullopt, false));
    EXPECT_EQ(rejections.back(), TabError::Kind::missingSet);
    EXPECT_FALSE(bar().moveOrCopy({.dockID = dockID}, 0, contextOfTab(0), false));
    EXPECT_EQ(drops->commits, commits);
}

TEST_F(BarDrops, MovingToAnotherTabCopiesWithFreshIDsAndRemovesUnlessCopying) {
    addSharedTab("Other");
    const DockItem beacon = DockItem::app(appPath("Beacon"), "org.example.beacon");
    const DockItem atlasElsewhere = DockItem::app(appPath("Atlas"), "org.example.atlas");
    // Tab 1 holds one application that tab 0 lacks and one that it already has, so both outcomes
    // of a move between tabs can be seen from a single source.
    settings.sharedTabs.tabs[1].layout.items = {beacon, atlasElsewhere};
    update();

    // Copy: the source keeps it.
    EXPECT_TRUE(bar().moveOrCopy({.dockID = dockID, .itemID = beacon.id, .source = contextOfTab(1)},
                                 1, contextOfTab(0), /*copy=*/true));
    ASSERT_EQ(itemsOfTab(0).size(), 6U);
    EXPECT_TRUE(itemsOfTab(0)[1].sameTarget(beacon));
    EXPECT_NE(itemsOfTab(0)[1].id, beacon.id);
    EXPECT_EQ(itemsOfTab(1).size(), 2U);

    // Move of a tile the list already has: that tile moves, the source keeps its own.
    EXPECT_TRUE(
        bar().moveOrCopy({.dockID = dockID, .itemID = atlasElsewhere.id, .source = contextOfTab(1)},
                         99, contextOfTab(0), false));
    // Position 99 is cut to the end of the list. The tile that moves there is the one tab 0
    // already had, so nothing was taken over from tab 1 and nothing may be removed from it.
    EXPECT_EQ(itemsOfTab(0).back().id, atlas.id);
    EXPECT_EQ(itemsOfTab(1).size(), 2U);

    // Move: gone from the source, in the destination at the clamped start, in one commit.
    const int commits = drops->commits;
    auto &destination = settings.sharedTabs.tabs[0].layout.items;
    // The copy made above has to go first. With Beacon still in tab 0, the move would only shift
    // that tile, and the source would keep its own as in the case before.
    std::erase_if(destination, [&](const DockItem &item) { return item.sameTarget(beacon); });
    EXPECT_TRUE(bar().moveOrCopy({.dockID = dockID, .itemID = beacon.id, .source = contextOfTab(1)},
                                 -5, contextOfTab(0), false));
    // Both lists change, but the count rises by one only, so no state is ever committed in which
    // the tile is in both tabs or in neither.
    EXPECT_EQ(drops->commits, commits + 1);
    EXPECT_TRUE(itemsOfTab(0).front().sameTarget(beacon));
    ASSERT_EQ(itemsOfTab(1).size(), 1U);
    EXPECT_EQ(itemsOfTab(1)[0].id, atlasElsewhere.id);
}

TEST_F(BarDrops, ATileOfADockThatMirrorsTheSystemDockIsNeverRemovedFromItsList) {
    addSharedTab("Other");
    const DockItem beacon = DockItem::app(appPath("Beacon"), "org.example.beacon");
    settings.sharedTabs.tabs[1].layout.items = {beacon};
    const Uuid mirrored = *settings.addDock(display, DockEdge::left);
    settings.updateDock(mirrored, [](DockConfig &config) { config.mirrorsSystemDock = true; });
    // Asserted first, because on an ordinary dock the same move would rightly take the tile out of
    // its source.
    ASSERT_TRUE(settings.isMirroringSystemDock(mirrored));
    update();
    EXPECT_TRUE(bar().moveOrCopy(
        {.dockID = mirrored, .itemID = beacon.id, .source = contextOfTab(1)}, 0, contextOfTab(0),
        /*copy=*/false));
    EXPECT_TRUE(itemsOfTab(0).front().sameTarget(beacon));
    // The move was not marked as a copy, yet the source list keeps its tile: the dock named in the
    // payload mirrors the system Dock.
    ASSERT_EQ(itemsOfTab(1).size(), 1U);
    EXPECT_EQ(itemsOfTab(1)[0].id, beacon.id);
}

TEST_F(BarDrops, AFullListTakesNothingAndTheDropStillCounts) {
    addSharedTab("Other");
    const DockItem beacon = DockItem::app(appPath("Beacon"), "org.example.beacon");
    settings.sharedTabs.tabs[1].layout.items = {beacon};
    auto &items = settings.sharedTabs.tabs[0].layout.items;
    // Fills the list to exactly the limit. The growing size goes into each path, so no two fillers
    // share a target and none can be taken for a duplicate.
    while (static_cast<std::int64_t>(items.size()) < DockLayout::maxItemsPerList) {
        items.push_back(
            DockItem::app(root() + "/Applications/Filler" + std::to_string(items.size()) + ".app"));
    }
    update();
    EXPECT_TRUE(bar().moveOrCopy({.dockID = dockID, .itemID = beacon.id, .source = contextOfTab(1)},
                                 0, contextOfTab(0), false));
    // The move still returns true, but the rejected tile is reported once, nothing is committed,
    // and the source keeps Beacon. Removing it there first would have lost the tile.
    EXPECT_EQ(drops->fullLists, 1);
    EXPECT_EQ(drops->commits, 0);
    EXPECT_EQ(itemsOfTab(1).size(), 1U);
}

TEST_F(BarDrops, DroppedTilesAndLinksLandAtTheGapsListPosition) {
    // The running tile goes to the front, so every gap behind it is one higher than its position
    // in the list.
    Tile running = tiles.back();
    tiles.pop_back();
    tiles.insert(tiles.begin(), running);
    update();
    const Op both = DO::move | DO::copy;
    // A mirrored dock's tile: its file joins the list after the running application, and the
    // drop counts as done even when the list refused it.
    drops->adds = false;
    dragPayload({.dockID = Uuid::random(), .path = appPath("Notes")});
    EXPECT_TRUE(bar().performDrop(drag(both, true), beforeTile(2)));
    ASSERT_EQ(drops->added.size(), 1U);
    // Gap 2 lies behind the running application and Atlas. Only Atlas is in the list, so the file
    // goes to position 1.
    EXPECT_EQ(drops->added[0].index, 1);
    EXPECT_EQ(drops->added[0].files, (std::vector<Path>{appPath("Notes")}));

    // Web links become link items at the list position of the gap.
    board.writeAs(812, {platform::PasteboardItem::url(*Url::parse("https://example.com/a"))});
    EXPECT_TRUE(bar().performDrop(drag(DO::link), beforeTile(3)));
    ASSERT_EQ(drops->inserted.size(), 1U);
    // Gap 3 becomes position 2 for the same reason, so links are converted in the same way as
    // files.
    EXPECT_EQ(drops->inserted[0].second, 2);
    ASSERT_EQ(drops->inserted[0].first.size(), 1U);
    EXPECT_EQ(drops->inserted[0].first[0].kind, DockItemKind::link);

    // A tile of another dock moves in with the drop's copy flag: copy only when move is not
    // offered.
    addSharedTab("Other");
    const DockItem beacon = DockItem::app(appPath("Beacon"), "org.example.beacon");
    settings.sharedTabs.tabs[1].layout.items = {beacon};
    update();
    dragPayload({.dockID = Uuid::random(), .itemID = beacon.id, .source = contextOfTab(1)});
    // Tab choice and running application now take the first two places, so gap 1 comes before the
    // first list item and Beacon lands at position 0. Only copy is offered, so the source tab
    // keeps its tile.
    EXPECT_TRUE(bar().performDrop(drag(DO::copy, true), beforeTile(1)));
    EXPECT_EQ(itemsOfTab(1).size(), 1U);
    EXPECT_TRUE(itemsOfTab(0).front().sameTarget(beacon));
}

TEST_F(BarDrops, OnlyFoldersThatOpenAsStacksSpringOpen) {
    update();
    dragFiles({root() + "/Documents/a.txt"});
    const Op all = DO::copy | DO::move;
    drops->plan = {DO::copy, false};
    // The folder's index comes back only if the drag could drop files there and the folder opens
    // as a stack. The steps below take away one condition at a time.
    EXPECT_EQ(bar().springFolder(drag(all), onTile(1)), 1);
    EXPECT_FALSE(bar().springFolder(drag(all), onTile(0)));
    drops->plan = {};
    EXPECT_FALSE(bar().springFolder(drag(all), onTile(1)));
    drops->plan = {DO::copy, false};
    // Changes the tile's own copy of the item and not the one in the settings, so the bar learns
    // of it through the following update.
    tiles[1].source.item->stackStyle = StackStyle::menu;
    update();
    EXPECT_FALSE(bar().springFolder(drag(all), onTile(1)));
}

TEST_F(BarDrops, FilesDraggedInFromAnotherApplicationLandThroughTheWindowServer) {
    update();
    platform::sim::Input input{*app.record, *app.desktop};
    const std::string a = root() + "/Documents/a.txt";
    // Starts the drag away from the tile it is heading for, so the bar sees the drag arrive and
    // goes through its entering step.
    input.moveTo({400, 500});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL(a))}, 812);
    input.moveTo(onScreen(beforeTile(2)));
    EXPECT_TRUE(bar().dragOver);
    EXPECT_EQ(bar().pendingDropTarget, DropTarget::gap(2));
    EXPECT_FALSE(bar().marker().hidden);
    input.up();
    ASSERT_EQ(drops->added.size(), 1U);
    EXPECT_EQ(drops->added[0].index, 2);
    EXPECT_EQ(drops->added[0].files, (std::vector<Path>{a}));
    // The end of the drag clears what it showed.
    EXPECT_FALSE(bar().dragOver);
    EXPECT_TRUE(bar().marker().hidden);

    // Another application's item payload is no tile of ours: its file is what counts, and no
    // item of the list moves.
    platform::PasteboardItem forged =
        *DragPayload{.dockID = dockID, .itemID = atlas.id, .source = contextOfTab(0)}
             .pasteboardItem();
    // One pasteboard item now carries a tile payload and a file. A bar that trusted the payload
    // would move Atlas, while one that looks at where the drag came from takes only the file.
    forged.data.merge(platform::PasteboardItem::url(Url::fileURL(a)).data);
    // A copy and not a reference, so that the comparison at the end can notice a change in the
    // list.
    const auto before = itemsOfTab(0);
    input.moveTo({400, 500});
    input.dragFromOutside({forged}, 812);
    input.moveTo(onScreen(beforeTile(4)));
    input.up();
    ASSERT_EQ(drops->added.size(), 2U);
    EXPECT_EQ(drops->added[1].index, 4);
    EXPECT_EQ(itemsOfTab(0), before);
    EXPECT_EQ(drops->commits, 0);
}

TEST_F(BarDrops, RestingDragsMakeGroupsAndOpenFoldersOnVirtualTime) {
    update();
    platform::sim::Input input{*app.record, *app.desktop};
    // Periodic updates while the pointer rests carry the dwell to its end.
    input.moveTo({400, 500});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL(appPath("Beacon")))}, 812);
    input.moveTo(onScreen(onTile(0)));
    EXPECT_EQ(bar().dropKind, DropKind::gap);
    // No movement is sent here. The window server's periodic updates alone must carry the rest to
    // its end, unlike in the tests that call dropUpdated themselves.
    app.time.advance(0.8);
    EXPECT_EQ(bar().dropKind, DropKind::newGroup);
    EXPECT_FALSE(bar().groupRing().hidden);
    drops->groupOutcome = GroupOutcome::created(Uuid::random());
    input.up();
    ASSERT_EQ(drops->groups.size(), 1U);
    EXPECT_EQ(drops->groups[0].first, (GroupSeed{GroupSeed::Item{atlas.id}}));

    // A folder that would take the files springs open after the rest.
    drops->plan = {DragOperation::copy, false};
    input.moveTo({400, 500});
    input.dragFromOutside(
        {platform::PasteboardItem::url(Url::fileURL(root() + "/Documents/a.txt"))}, 812);
    input.moveTo(onScreen(onTile(1)));
    app.time.advance(1);
    // The tile reaches the host through the activate callback with a drop as its source, so
    // opening by rest takes the same way as other activations.
    EXPECT_EQ(sprung, std::vector<std::string>{"Docs"});
    input.key(platform::KeyCode::escape);
    input.up();
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
