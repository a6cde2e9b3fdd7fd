// A group tile's composed icon and its key: the first four members' icons (custom ones first),
// or the group's symbol, one image per group in the cache.
#include "Moorlane/manager/GroupIcons.h"

#include "core/model/DockItem.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::RecordingCanvas;

std::vector<IconCache::ImageRef> drawnImages(const platform::Image &image) {
    RecordingCanvas canvas;
    image.draw(canvas, platform::Appearance::light);
    std::vector<IconCache::ImageRef> images;
    for (const auto &call : canvas.callsOf<RecordingCanvas::DrawImage>()) {
        images.push_back(call.image);
    }
    return images;
}

DockItem groupOf(const std::vector<std::string> &paths) {
    std::vector<DockItem> members;
    for (const std::string &path : paths) {
        members.push_back(DockItem::app(path));
    }
    return DockItem::group("Work", std::move(members));
}

TEST(GroupIcons, KeyAndImageFollowTheFirstFourMembers) {
    SimulatedApplication app;
    IconCache cache;
    DockItem group = groupOf({"/Applications/A.app", "/Applications/B.app", "/Applications/C.app",
                              "/Applications/D.app", "/Applications/E.app"});
    group.members->at(2).path.reset();
    const std::string prefix = "group:" + group.id.text() + ":";

    const auto [image, key] = GroupIcons::icon(group, nullptr, cache);
    EXPECT_EQ(key, prefix + "/Applications/A.app|/Applications/B.app||/Applications/D.app");
    // The member without a location is skipped; the fifth is not shown.
    EXPECT_EQ(drawnImages(*image),
              (std::vector<IconCache::ImageRef>{cache.icon(Path("/Applications/A.app")),
                                                cache.icon(Path("/Applications/B.app")),
                                                cache.icon(Path("/Applications/D.app"))}));
    EXPECT_EQ(GroupIcons::icon(group, nullptr, cache).first, image);

    // A custom icon takes the member's place in the key and in the picture.
    const auto custom =
        platform::Image::drawn({32, 32}, [](platform::Canvas &, platform::Appearance) {});
    const GroupIcons::CustomIcons customIcons =
        [&](const DockItem &member) -> std::optional<GroupIcons::CustomIcon> {
        if (member.path == "/Applications/B.app") {
            return GroupIcons::CustomIcon{custom, "asset:b"};
        }
        return std::nullopt;
    };
    ASSERT_NE(cache.bitmap(*image, key, 64), nullptr);
    const auto [withCustom, customKey] = GroupIcons::icon(group, &customIcons, cache);
    EXPECT_EQ(customKey, prefix + "/Applications/A.app|asset:b||/Applications/D.app");
    EXPECT_EQ(drawnImages(*withCustom).at(1), custom);
    // The previous image of the group and its bitmaps are gone.
    EXPECT_EQ(cache.composedCount(), 1u);
    EXPECT_TRUE(cache.bitmapSizes(key).empty());
}

TEST(GroupIcons, ASymbolGroupIsKeyedBySymbol) {
    SimulatedApplication app;
    IconCache cache;
    DockItem group = groupOf({"/Applications/A.app"});
    group.symbol = "trash";
    const auto [image, key] = GroupIcons::icon(group, nullptr, cache);
    EXPECT_EQ(key, "group:" + group.id.text() + ":symbol:trash");
    const auto images = drawnImages(*image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NE(images[0], cache.icon(Path("/Applications/A.app")));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
