// Descriptions of simulated desktops (simulated-desktop.json) that tests and benchmarks write.
//
//     temp.write(".config/Moorlane/simulated-desktop.json", rowOfDisplays(2000));
#pragma once

#include <string>

namespace moorlane::platform {

// A row of `count` displays of 1000 × 800 points side by side, the first one main.
inline std::string rowOfDisplays(int count) {
    std::string displays;
    for (int id = 1; id <= count; ++id) {
        displays += (id == 1 ? "" : ",") + std::string(R"({"id": )") + std::to_string(id) +
                    R"(, "name": "Display )" + std::to_string(id) + R"(", "frame": {"x": )" +
                    std::to_string((id - 1) * 1000) + R"(, "y": 0, "width": 1000, "height": 800}})";
    }
    return R"({"displays": [)" + displays + R"(], "mainDisplayID": 1})";
}

} // namespace moorlane::platform
