// The shelves of shelf tiles: readable files only, each once, up to the capacity, and whether
// what was added is safe.
#include "Moorlane/docks/DockShelfStore.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(DockShelfStore, TakesReadableFilesOnceUpToItsCapacity) {
    SimulatedApplication app;
    std::vector<Path> files;
    for (int i = 0; i <= DockShelfStore::capacity; ++i) {
        const std::string name = "shelf/f" + std::to_string(i);
        app.temp.write(name, "x");
        files.push_back(app.temp.path() / name);
    }
    DockShelfStore store;
    const Uuid shelf = Uuid::random();
    const Path missing = app.temp.path() / "shelf/missing";

    EXPECT_EQ(store.add({files[0], missing, files[0]}, shelf), (ShelfAddition{1, 0, true}));
    EXPECT_EQ(store.add(files, shelf), (ShelfAddition{DockShelfStore::capacity - 1, 1, true}));
    const auto kept = store.entries(shelf);
    ASSERT_EQ(static_cast<std::int64_t>(kept.size()), DockShelfStore::capacity);
    EXPECT_EQ(kept.front(), files[0]);
    EXPECT_EQ(kept.back(), files[static_cast<std::size_t>(DockShelfStore::capacity) - 1]);
    // Another shelf is another list; a failed save says so, and nothing added means no save.
    int saves = 0;
    store.save = [&] {
        ++saves;
        return false;
    };
    EXPECT_EQ(store.add({files[5]}, Uuid::random()), (ShelfAddition{1, 0, false}));
    EXPECT_EQ(store.add({files[5]}, shelf), (ShelfAddition{0, 0, true}));
    EXPECT_EQ(saves, 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
