// The simulated desktop as a radozov call meets it: its cost as the described displays grow, and
// what a call says when the description is refused.
#include "tests/control/cli/RadozovCommand.h"

#include <chrono>
#include <limits>

namespace moorlane::testing {
namespace {

class RadozovDesktopTest : public RadozovCommand {
  protected:
    Path described() const { return home() / ".config/Moorlane/simulated-desktop.json"; }

    // A row of `count` displays side by side, the first one main.
    void describeDisplays(int count) const {
        std::string displays;
        for (int id = 1; id <= count; ++id) {
            displays += (id == 1 ? "" : ",") + std::string(R"({"id": )") + std::to_string(id) +
                        R"(, "name": "Display )" + std::to_string(id) + R"(", "frame": {"x": )" +
                        std::to_string((id - 1) * 1000) +
                        R"(, "y": 0, "width": 1000, "height": 800}})";
        }
        temp.write(described().lexically_relative(temp.path()),
                   R"({"displays": [)" + displays + R"(], "mainDisplayID": 1})");
    }

    // The quickest of a few calls, in seconds: the other work of a busy machine only ever adds.
    double quickestCall(int expectedDisplays) const {
        double quickest = std::numeric_limits<double>::infinity();
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto start = std::chrono::steady_clock::now();
            const Outcome outcome = run({"displays", "--json"});
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            const JSONValue result = json(outcome);
            const JSONValue *displays = result["displays"];
            EXPECT_TRUE(displays != nullptr && displays->arrayValue() != nullptr &&
                        displays->arrayValue()->size() == std::size_t(expectedDisplays));
            quickest = std::min(quickest, took.count());
        }
        return quickest;
    }
};

// Each call reads the description once, whatever it asks of each display: the cost grows with
// the displays, not with their square (2,000 displays took over a minute when every question
// read the whole file again).
TEST_F(RadozovDesktopTest, ACallGrowsLinearlyWithTheDisplays) {
    describeDisplays(100);
    const double hundred = quickestCall(100);
    describeDisplays(2000);
    const double twoThousand = quickestCall(2000);
    EXPECT_LT(twoThousand, 20 * hundred)
        << hundred << " s for 100, " << twoThousand << " s for 2,000 displays";
}

TEST_F(RadozovDesktopTest, ARefusedDescriptionIsNamedWithTheReadersReason) {
    temp.write(described().lexically_relative(temp.path()),
               R"({"displays": [{"id": 1, "nmae": "Studio"}]})");
    const Outcome outcome = run({"displays"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string all = outcome.out + outcome.err;
    EXPECT_NE(all.find("No display is visible to this process (the simulated desktop " +
                       described().native() +
                       " is refused: the desktop.displays[0] has no member \"nmae\")"),
              std::string::npos)
        << all;
}

} // namespace
} // namespace moorlane::testing
