// The kit's process-wide hooks: the text bundle looked up in its default table only, and the two
// accessibility providers, which by default ask the platform's display options at every call.
#include "QuilletUI/QuilletAccessibility.h"
#include "QuilletUI/QuilletText.h"
#include "platform/linux/LinuxAppBundle.h"
#include "platform/linux/LinuxFiles.h"
#include "tests/QuilletUI/KitFixture.h"

#include <memory>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DisplayOption;

struct QuilletProviders : KitFixture {};

TEST_F(QuilletProviders, LookupReadsTheDefaultTableOfTheBundleInForce) {
    temp.write("de.lproj/Localizable.json", R"({"Remove Dock": "Dock entfernen", "Blank": ""})");
    temp.write("de.lproj/Windows.json", R"({"Minimize": "Minimieren"})");
    platform::LinuxFiles files;
    const auto german = std::make_shared<platform::LinuxAppBundle>(
        files, platform::LinuxAppBundle::Options{.bundle = temp / "de.lproj"});
    EXPECT_EQ(QuilletText::lookup("Remove Dock"), "Remove Dock"); // the main bundle has none
    {
        QuilletText::ScopedBundle scoped(german);
        EXPECT_EQ(QuilletText::bundle(), german.get());
        const struct {
            const char *key;
            const char *text;
        } cases[] = {
            {"Remove Dock", "Dock entfernen"},
            {"Blank", ""},            // an empty translation is a translation
            {"Minimize", "Minimize"}, // only another table holds it
            {"Nowhere", "Nowhere"},
        };
        for (const auto &c : cases) {
            EXPECT_EQ(QuilletText::lookup(c.key), c.text) << c.key;
        }
        {
            QuilletText::ScopedBundle main(nullptr);
            EXPECT_EQ(QuilletText::bundle(), platform->bundle.get());
        }
        EXPECT_EQ(QuilletText::bundle(), german.get());
    }
    EXPECT_EQ(QuilletText::bundle(), platform->bundle.get());
}

TEST_F(QuilletProviders, TheDefaultsFollowTheDisplayOptionsAtTheNextCall) {
    EXPECT_FALSE(QuilletAccessibility::reduceMotion());
    EXPECT_FALSE(QuilletAccessibility::increaseContrast());
    const QuilletAccessibility::Provider motion = QuilletAccessibility::reduceMotionProvider();
    accessibility().setDisplayOption(DisplayOption::reduceMotion, true);
    EXPECT_TRUE(QuilletAccessibility::reduceMotion());
    EXPECT_TRUE(motion()); // a provider read earlier asks afresh too
    EXPECT_FALSE(QuilletAccessibility::increaseContrast());
    accessibility().setDisplayOption(DisplayOption::increaseContrast, true);
    EXPECT_TRUE(QuilletAccessibility::increaseContrast());
    accessibility().setDisplayOption(DisplayOption::reduceMotion, false);
    EXPECT_FALSE(QuilletAccessibility::reduceMotion());
}

TEST_F(QuilletProviders, AScopedProviderRestoresTheOneBefore) {
    accessibility().setDisplayOption(DisplayOption::increaseContrast, true);
    {
        QuilletAccessibility::ScopedProvider off(QuilletAccessibility::Option::increaseContrast,
                                                 [] { return false; });
        EXPECT_FALSE(QuilletAccessibility::increaseContrast());
        {
            int asked = 0;
            QuilletAccessibility::ScopedProvider counting(
                QuilletAccessibility::Option::increaseContrast, [&asked] { return ++asked > 1; });
            EXPECT_FALSE(QuilletAccessibility::increaseContrast());
            EXPECT_TRUE(QuilletAccessibility::increaseContrast());
            EXPECT_EQ(asked, 2); // asked at each call, nothing cached
        }
        EXPECT_FALSE(QuilletAccessibility::increaseContrast());
        EXPECT_FALSE(QuilletAccessibility::reduceMotion()); // the other provider is untouched
    }
    EXPECT_TRUE(QuilletAccessibility::increaseContrast()); // the default, asking the platform
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
