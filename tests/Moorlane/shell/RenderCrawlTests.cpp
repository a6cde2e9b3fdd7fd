// Everything a person can try once on the rendered docks, each in a render of its own of the built
// program: every tile's menu and the bar's menu, every item of every menu and submenu chosen,
// clicks and drags along the bars, the status menu, the keys in keyboard navigation and in the
// window switcher. A render may end 0, or 1 with its reason on standard error; never by a signal
// or with a sanitizer's report (the faults showed only as the process ended, after the pictures).
//
// The menus are not listed here: a first render opens each one and its "menu-<k>.txt" gives the
// rows that the next renders choose, so a new item is covered by itself. Tiles are reached as a
// person with a keyboard reaches them (the focus shortcut, Tab to the next dock, the arrows and
// Space), the bars' ends and tiles found in the display's picture.
//
// A run of the suite renders a sample, every so many of the renders the whole crawl makes;
// MOORLANE_RENDER_CRAWL=all renders every one of them (several thousand renders, minutes).
#include "Moorlane/shell/RenderDocks.h"
#include "core/model/DockItem.h"
#include "core/model/DockLink.h"
#include "core/model/DockTab.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"
#include "foundation/ImageCodec.h"
#include "platform/graphics/Bitmap.h"
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Steps = std::vector<std::string>;

struct Ended {
    Steps steps;
    int status = -1;
    std::string err;
    Path folder;
};

// A row of a menu as its text file writes it.
struct Row {
    std::string title;
    bool submenu = false;
    bool enabled = true;
};

std::vector<Row> rowsOf(const Path &file) {
    std::vector<Row> rows;
    std::istringstream in(testing::contentsOf(file));
    for (std::string line; std::getline(in, line);) {
        if (line == "-" || line.empty()) {
            continue;
        }
        Row row;
        if (line.ends_with(" (disabled)")) {
            row.enabled = false;
            line.resize(line.size() - 11);
        }
        if (line.ends_with(" >")) {
            row.submenu = true;
            line.resize(line.size() - 2);
        }
        if (const std::size_t tab = line.find('\t'); tab != std::string::npos) {
            line.resize(tab);
        }
        if (line.starts_with("*")) {
            line.erase(0, 1);
        }
        for (const std::string_view state : {"[on] ", "[mixed] "}) {
            if (line.starts_with(state)) {
                line.erase(0, state.size());
            }
        }
        row.title = line;
        rows.push_back(row);
    }
    return rows;
}

std::optional<platform::Bitmap> decoded(const Path &file) {
    const std::string text = testing::contentsOf(file);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(text.data()),
                                              text.size());
    const auto layout = ImageCodec::pngLayout(bytes);
    const auto image = layout ? ImageCodec::decodePng(bytes, *layout, 8192) : std::nullopt;
    if (!image) {
        return std::nullopt;
    }
    const auto pixels = image->bytes();
    return platform::Bitmap{image->width, image->height, 1, {pixels.begin(), pixels.end()}};
}

// The renderer's flat desktop colour, alone or under a panel's faint pointer-catching black.
bool isBare(const std::uint8_t *pixel) {
    return std::abs(pixel[0] - 56) <= 4 && std::abs(pixel[1] - 92) <= 4 &&
           std::abs(pixel[2] - 133) <= 4 && pixel[3] == 255;
}

// Where a bar along a display's bottom or top edge lies in its picture: the row through its
// straight middle and the ends of the bar on it, in pixels.
struct BarRow {
    int row = 0;
    int from = 0;
    int to = 0;
};

std::optional<BarRow> barAlong(const platform::Bitmap &picture, bool bottom, double scale) {
    std::optional<BarRow> best;
    const int depth = static_cast<int>(160 * scale);
    // Below the menu bar, which spans the whole width.
    const int top = static_cast<int>(30 * scale);
    for (int step = 0; step < depth; ++step) {
        const int row = bottom ? picture.height - 1 - step : top + step;
        int x = 0;
        while (x < picture.width) {
            while (x < picture.width && isBare(picture.pixel(x, row))) {
                ++x;
            }
            const int from = x;
            while (x < picture.width && !isBare(picture.pixel(x, row))) {
                ++x;
            }
            const int length = x - from;
            if (length > 20 * scale && length < picture.width * 9 / 10 &&
                (!best || length > best->to - best->from)) {
                best = BarRow{row, from, x};
            }
        }
    }
    return best;
}

struct Display {
    double x;
    double width;
    double height;
    double scale;
};

// Two displays of one height side by side (so that their bottoms meet at y 0 in screen points),
// the second without the menu bar's status item.
const Display displays[] = {{0, 1200, 760, 1}, {1200, 1000, 760, 1}};

class RenderCrawl : public testing::RadozovCommand {
  protected:
    void SetUp() override {
        RadozovCommand::SetUp();
        program = testing::builtBeside("moorlane");
        temp.write("home/Documents/Plan.txt", "plan");
        temp.write("home/Documents/Inner/Note.txt", "note");
        temp.write("home/Documents/Report.pdf", "%PDF-1.4");
        temp.write("home/Downloads/Archive.zip", "zip");
        writeSettings();
        const char *mode = std::getenv("MOORLANE_RENDER_CRAWL");
        whole = mode != nullptr && std::string_view(mode) == "all";
        jobs = std::max(2u, std::min(4u, std::thread::hardware_concurrency() / 2));
    }

    void writeDesktop(bool accessibility) {
        std::string text = R"({"displays": [)";
        for (std::size_t i = 0; i < std::size(displays); ++i) {
            const Display &d = displays[i];
            text += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i + 1) +
                    R"(, "uuid": ")" + (i ? testing::displayTwo : testing::displayOne) +
                    R"(", "main": )" + (i ? "false" : "true") + R"(, "scale": )" +
                    std::to_string(static_cast<int>(d.scale)) + R"(, "frame": {"x": )" +
                    std::to_string(static_cast<int>(d.x)) + R"(, "y": 0, "width": )" +
                    std::to_string(static_cast<int>(d.width)) + R"(, "height": )" +
                    std::to_string(static_cast<int>(d.height)) + "}}";
        }
        text += R"(], "mainDisplayID": 1, "systemDock": {"pid": 0, "display": 2},
          "permissions": {"accessibility": )" +
                std::string(accessibility ? "true" : "false") + R"(},
          "applications": [
            {"pid": 201, "bundleID": "com.apple.finder", "name": "Finder",
             "bundlePath": "/System/Library/CoreServices/Finder.app"},
            {"pid": 300, "bundleID": "com.apple.Safari", "name": "Safari",
             "bundlePath": "/Applications/Safari.app", "launchDate": 1767225600},
            {"pid": 301, "bundleID": "com.apple.mail", "name": "Mail",
             "bundlePath": "/System/Applications/Mail.app", "launchDate": 1767229200}],
          "windows": [
            {"number": 7, "pid": 300, "ownerName": "Safari", "title": "Start", "focused": true,
             "bounds": {"x": 300, "y": 200, "width": 400, "height": 260}},
            {"number": 8, "pid": 301, "ownerName": "Mail", "title": "Inbox", "focused": true,
             "bounds": {"x": 1500, "y": 220, "width": 400, "height": 240}},
            {"number": 9, "pid": 300, "ownerName": "Safari", "title": "News",
             "bounds": {"x": 1450, "y": 260, "width": 300, "height": 200}}]})";
        temp.write("home/.config/Moorlane/simulated-desktop.json", text);
    }

    // A bottom dock of every kind of tile on the first display, a dock of windows along the
    // second's bottom and an Action Pad along its top.
    void writeSettings() {
        DockSettings settings;
        settings.didInitialImport = true;
        settings.didOnboard = true;
        settings.addDockForNewDisplays = false;
        settings.magnification = false;
        settings.focusShortcut = true;
        settings.windowPreviews = true;
        settings.windowSwitcherShortcut =
            WindowSwitcherShortcut{.keyCode = 48, .modifiers = {ShortcutModifiers::option}};
        settings.addDock(testing::displayOne, DockEdge::bottom);
        const Uuid windows = *settings.addDock(testing::displayTwo, DockEdge::bottom);
        const Uuid pad = *settings.addDock(testing::displayTwo, DockEdge::top);
        DockItem documents{.id = Uuid::random(),
                           .kind = DockItemKind::folder,
                           .path = (home() / "Documents").native()};
        DockItem downloads{.id = Uuid::random(),
                           .kind = DockItemKind::folder,
                           .path = (home() / "Downloads").native(),
                           .stackStyle = StackStyle::fan};
        DockItem plan{.id = Uuid::random(),
                      .kind = DockItemKind::file,
                      .path = (home() / "Documents/Plan.txt").native()};
        DockItem bundle =
            DockItem::group("Office", {DockItem::app("/System/Applications/Mail.app"),
                                       DockItem::app("/System/Applications/Calendar.app")});
        bundle.groupClick = GroupClickMode::openAll;
        settings.sharedTabs.tabs.front().layout.items = {
            DockItem::app("/Applications/Safari.app"),
            DockItem::app("/System/Applications/Notes.app"),
            DockItem::group("Tools", {DockItem::app("/System/Applications/Utilities/Terminal.app"),
                                      DockItem::app("/System/Applications/Music.app")}),
            bundle,
            DockItem::separator(),
            documents,
            downloads,
            plan,
            DockItem::link(*DockLink::url("https://docs.moorlane.test/"), "Docs"),
            DockItem::spacer(SpacerSize::small),
            DockItem::widgetItem(DockWidget::weather),
            DockItem::widgetItem(DockWidget::date),
            DockItem::widgetItem(DockWidget::calendar),
            DockItem::widgetItem(DockWidget::cpu),
            DockItem::widgetItem(DockWidget::shelf),
            DockItem::trash(),
        };
        for (DockConfig &dock : settings.docks) {
            if (dock.id == windows) {
                dock.viewMode = DockViewMode::windows;
            } else if (dock.id == pad) {
                dock.actionPad = true;
                dock.usesOwnItems = true;
                DockTab tab{.id = Uuid::random(), .name = "Pad"};
                DockItem quiet{.id = Uuid::random(),
                               .kind = DockItemKind::action,
                               .name = "Quiet",
                               .action = DockAction(DockActionKind::toggleMute)};
                DockItem launcher{.id = Uuid::random(),
                                  .kind = DockItemKind::action,
                                  .action = DockAction(DockActionKind::launcher)};
                tab.layout.items = {quiet, launcher};
                dock.ownTabs = OwnTabs::initialized(
                    DockTabSet{.id = Uuid::random(), .primaryTabID = tab.id, .tabs = {tab}});
            }
        }
        const Bytes bytes = SettingsEncoding::encode(settings);
        temp.write("home/.config/Moorlane/settings.tabs-v4.json",
                   std::string(bytes.begin(), bytes.end()));
    }

    // Runs every render, `jobs` at a time, each in its own folder; each ends within its time.
    std::vector<Ended> renderAll(const std::vector<Steps> &all) {
        const std::string moorlane = program;
        std::vector<Ended> ended(all.size());
        std::map<pid_t, std::size_t> running;
        std::size_t next = 0;
        while (next < all.size() || !running.empty()) {
            while (next < all.size() && running.size() < jobs) {
                Ended &one = ended[next];
                one.steps = all[next];
                one.folder = temp.path() / ("render-" + std::to_string(serial++));
                std::vector<std::string> words = {"--kill-after=5", "120", moorlane,
                                                  "--render-docks", one.folder.native()};
                words.insert(words.end(), one.steps.begin(), one.steps.end());
                program = "/usr/bin/timeout";
                const pid_t pid =
                    start(words, one.folder.native() + ".out", one.folder.native() + ".err");
                program = moorlane;
                if (pid < 0) {
                    return ended;
                }
                running[pid] = next++;
            }
            int status = 0;
            const pid_t pid = waitpid(-1, &status, 0);
            if (pid < 0) {
                ADD_FAILURE() << "waitpid: " << errno;
                return ended;
            }
            const auto found = running.find(pid);
            if (found == running.end()) {
                continue;
            }
            Ended &one = ended[found->second];
            running.erase(found);
            one.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            one.err = testing::contentsOf(one.folder.native() + ".err");
            ++renders;
        }
        return ended;
    }

    // Ended 0, or 1 with its reason; no sanitizer's report, no signal, no time-out.
    static void expectClean(const Ended &one) {
        std::string steps;
        for (const std::string &word : one.steps) {
            steps += " " + word;
        }
        const bool reasoned = one.status == 1 && one.err.find("moorlane: ") != std::string::npos;
        // 124: it had not ended after 120 s; -1: a signal ended it.
        EXPECT_TRUE(one.status == 0 || reasoned)
            << "status " << one.status << " after" << steps << "\n"
            << one.err;
        for (const char *report : {"runtime error", "AddressSanitizer", "LeakSanitizer",
                                   "terminate called", "uncaught exception"}) {
            EXPECT_EQ(one.err.find(report), std::string::npos) << steps << "\n" << one.err;
        }
    }

    std::vector<Ended> renderAndCheck(const std::vector<Steps> &all) {
        std::vector<Ended> ended = renderAll(all);
        for (const Ended &one : ended) {
            expectClean(one);
        }
        return ended;
    }

    // Of the renders that follow from the menus found, every one when crawling whole, else every
    // so many of them, the first among them.
    std::vector<Steps> sample(const std::vector<Steps> &all, std::size_t most) const {
        if (whole || all.size() <= most) {
            return all;
        }
        std::vector<Steps> some;
        for (std::size_t i = 0; i < most; ++i) {
            some.push_back(all[i * all.size() / most]);
        }
        return some;
    }

    // The menus a person opens with the keyboard: the focus shortcut, Tab once per dock, Right
    // once per tile, then Space. A dock's tiles end where Right no longer moves on, the docks
    // where Tab comes back to the first. A sample takes every fifth tile of each dock.
    std::vector<Ended> tileMenus() {
        std::vector<Ended> found;
        std::set<std::string> firstMenus;
        const int stride = whole ? 1 : 5;
        for (int dock = 0; dock < 8; ++dock) {
            std::vector<Steps> tries;
            for (int tile = 0; tile < 32; tile += stride) {
                Steps steps = {"--shortcut", "focusShortcut"};
                for (int i = 0; i < dock; ++i) {
                    steps.insert(steps.end(), {"--key", "tab"});
                }
                for (int i = 0; i < tile; ++i) {
                    steps.insert(steps.end(), {"--key", "right"});
                }
                steps.insert(steps.end(), {"--key", "space"});
                tries.push_back(steps);
            }
            const std::vector<Ended> ended = renderAndCheck(tries);
            const std::string first = testing::contentsOf(ended.front().folder / "menu-1.txt");
            if (first.empty() || !firstMenus.insert(first).second) {
                break;
            }
            std::string previous;
            for (const Ended &one : ended) {
                const std::string menu = testing::contentsOf(one.folder / "menu-1.txt");
                if (menu.empty() || menu == previous) {
                    break;
                }
                previous = menu;
                found.push_back(one);
            }
        }
        return found;
    }

    // Every item of the menus the renders left open, and of their submenus, each chosen in a
    // render of its own; the submenus are opened to read their rows. A sample chooses only
    // items of the menus first opened.
    std::vector<Steps> choices(std::vector<Ended> known) {
        std::vector<Steps> leaves;
        int depth = 1;
        while (!known.empty()) {
            std::vector<Steps> deeper;
            for (const Ended &one : known) {
                const Path file = one.folder / ("menu-" + std::to_string(depth) + ".txt");
                for (const Row &row : rowsOf(file)) {
                    if (!row.enabled) {
                        continue;
                    }
                    Steps chosen = one.steps;
                    chosen.insert(chosen.end(), {"--choose", row.title});
                    (row.submenu ? deeper : leaves).push_back(chosen);
                }
            }
            if (!whole) {
                break;
            }
            known = renderAndCheck(deeper);
            ++depth;
        }
        return leaves;
    }

    // Clicks and drags out of the bars, at every tile's pitch along the middle of each bar, and
    // right clicks on each bar's ends, its own empty space.
    std::pair<std::vector<Steps>, std::vector<Steps>> barPoints() {
        std::vector<Steps> barMenus;
        std::vector<Steps> hands;
        const std::vector<Ended> base = renderAndCheck({{}});
        for (std::size_t n = 0; n < std::size(displays); ++n) {
            const Display &d = displays[n];
            const auto picture =
                decoded(base.front().folder / ("display-" + std::to_string(n + 1) + ".png"));
            EXPECT_TRUE(picture) << "display " << n + 1;
            if (!picture) {
                continue;
            }
            for (const bool bottom : {true, false}) {
                const auto bar = barAlong(*picture, bottom, d.scale);
                if (!bar) {
                    continue;
                }
                const double y = d.height - (bar->row + 0.5) / d.scale;
                const auto point = [&](double px) {
                    return std::to_string(d.x + px / d.scale) + "," + std::to_string(y);
                };
                barMenus.push_back({"--right-click", point(bar->from + 2 * d.scale)});
                barMenus.push_back({"--control-click", point(bar->to - 3 * d.scale)});
                const double away = bottom ? y + 250 : y - 250;
                for (double px = bar->from + 20 * d.scale; px < bar->to - 10 * d.scale;
                     px += 40 * d.scale) {
                    hands.push_back({"--click", point(px)});
                    hands.push_back({"--drag", point(px) + ":" +
                                                   std::to_string(d.x + px / d.scale) + "," +
                                                   std::to_string(away)});
                }
            }
        }
        EXPECT_GE(barMenus.size(), 4u) << "the bars along the bottoms and the top were not found";
        return {barMenus, hands};
    }

    // Keyboard navigation and the window switcher, each key the render knows pressed once
    // there, then Return and Escape after an arrow.
    static std::vector<Steps> keys() {
        std::vector<Steps> all;
        for (const std::string_view name : RenderDocks::keyNames()) {
            const std::string key(name);
            all.push_back({"--shortcut", "focusShortcut", "--key", key});
            all.push_back({"--shortcut", "focusShortcut", "--key", "right", "--key", key});
            all.push_back({"--press-shortcut", "--key", key});
            all.push_back({"--press-shortcut", "--key", "right", "--key", key});
        }
        return all;
    }

    void crawl(bool accessibility) {
        writeDesktop(accessibility);
        std::vector<Ended> opened = tileMenus();
        // The separator and the spacer take no focus.
        EXPECT_GE(opened.size(), whole ? 14u : 4u) << "keyboard navigation reached too few tiles";
        auto [barMenus, hands] = barPoints();
        barMenus.push_back({"--status-menu"});
        for (Ended &one : renderAndCheck(barMenus)) {
            opened.push_back(std::move(one));
        }
        renderAndCheck(sample(choices(opened), 8));
        renderAndCheck(sample(hands, 4));
        renderAndCheck(sample(keys(), 4));
    }

    bool whole = false;
    unsigned jobs = 2;
    int serial = 0;
    int renders = 0;
};

TEST_F(RenderCrawl, EveryMenuItemClickDragAndKeyEndsTheRenderCleanly) {
    crawl(true);
    if (whole) {
        crawl(false);
    }
    RecordProperty("renders", renders);
    std::printf("%d renders\n", renders);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
