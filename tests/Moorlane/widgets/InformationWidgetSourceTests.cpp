// The local information sources on prepared registries and interface lists, and once over fake
// /sys trees: the busiest graphics processor, one reading per Bluetooth device, and the active
// addresses in order.
#include "Moorlane/widgets/InformationWidgetSource.h"

#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxReadings.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/machine/FakeMachineTree.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Entries = std::vector<RawValue::Dictionary>;

// Prepared registry entries and address lists reach LocalInformationSource through the two
// callbacks it takes, so choosing, cleaning and sorting are tested without hardware. This helper
// moves both into the callbacks, which return a copy on each call; a class name that was not
// prepared gives an empty list, just like a machine without such devices. Small builders shape the
// entries, and tables pair them with expected readings. The last test puts LinuxReadings over a
// fake /sys tree in place of the callbacks and expects the same rules to hold.
LocalInformationSource sourceOf(std::map<std::string, Entries> registry,
                                std::vector<LocalInterfaceAddress> addresses = {}) {
    return LocalInformationSource(
        [registry = std::move(registry)](std::string_view className) {
            const auto found = registry.find(std::string(className));
            return found == registry.end() ? Entries{} : found->second;
        },
        [addresses = std::move(addresses)] { return addresses; });
}

// Wraps the figure in the nested dictionary the source looks into. It takes a RawValue so that
// rows can pass integers, fractions, Booleans and text alike.
RawValue::Dictionary accelerator(RawValue utilisation) {
    return {{"PerformanceStatistics",
             RawValue::Dictionary{{"Device Utilization %", std::move(utilisation)}}}};
}

TEST(LocalInformationSourceTest, TheBusiestGraphicsProcessorWithAUsablePercent) {
    // Unusable figures are skipped, not clamped: 101 and −1 give no reading, and neither do a
    // Boolean, text or infinity. Among the rest the largest wins, rounded to a whole percent, so
    // 57.5 becomes 58. In the last row two malformed entries come first, and the scan still has to
    // reach the 7.
    const struct {
        const char *name;
        Entries entries;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"12 and 57", {accelerator(12), accelerator(57)}, 57},
        {"57.5 rounds up", {accelerator(57.5)}, 58},
        {"0 and 100 are percents", {accelerator(0.0), accelerator(100)}, 100},
        {"101", {accelerator(101)}, std::nullopt},
        {"-1", {accelerator(-1)}, std::nullopt},
        {"a Boolean", {accelerator(true)}, std::nullopt},
        {"text", {accelerator("57")}, std::nullopt},
        {"not finite", {accelerator(std::numeric_limits<double>::infinity())}, std::nullopt},
        {"statistics that are no dictionary, and none",
         {{{"PerformanceStatistics", 40}}, {}, accelerator(7)},
         7},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(sourceOf({{"IOAccelerator", row.entries}}).gpuPercent(), row.expected)
            << row.name;
    }
}

// A null serial or percentage leaves its key out altogether, while an empty string is stored as an
// empty value. The rows use this to tell a missing serial from an empty one.
RawValue::Dictionary device(const char *transport, RawValue product, RawValue serial,
                            RawValue percent) {
    RawValue::Dictionary entry{{"Transport", transport}, {"Product", std::move(product)}};
    if (!serial.isNull()) {
        entry.emplace("SerialNumber", std::move(serial));
    }
    if (!percent.isNull()) {
        entry.emplace("BatteryPercent", std::move(percent));
    }
    return entry;
}

// Entries that share a serial number count as one device. Keyboard K1 comes first without a level
// and then with 80, so the entry with the level supplies both name and figure. Mouse M1 has a
// level twice, and the first, 30, stays. Missing or empty serials never join two entries, even
// under the same name.
TEST(LocalInformationSourceTest, EachBluetoothDeviceOnceSortedByName) {
    using Reading = BluetoothBatteryReading;
    const RawValue none;
    // USB and SPI entries drop out, while three spellings of the Bluetooth transport are accepted.
    // An empty product name becomes "Bluetooth", and a level given as text counts as none. Sorting
    // compares character codes, so "Trackpad" comes before "magic mouse", and equal names keep
    // their given order: 1 before 4.
    const struct {
        const char *name;
        Entries entries;
        std::vector<Reading> expected;
    } cases[] = {
        {"one keyboard on two services",
         {device("Bluetooth", "Keyboard (interface)", "K1", none),
          device("BluetoothLowEnergy", "Keyboard", "K1", 80)},
         {{"Keyboard", 80}}},
        {"the same serial twice with percents keeps the first",
         {device("Bluetooth", "Mouse", "M1", 30), device("Bluetooth", "Mouse 2", "M1", 90)},
         {{"Mouse", 30}}},
        {"no serials, one name: both",
         {device("Bluetooth", "Pad", none, 10), device("Bluetooth", "Pad", "", 20)},
         {{"Pad", 10}, {"Pad", 20}}},
        {"other transports, an empty product, a percent that is text",
         {device("USB", "Wired", "W", 50), device("Bluetooth Low Energy", "", "E", "70"),
          device("SPI", "Internal", none, 40)},
         {{"Bluetooth", std::nullopt}}},
        {"case-sensitive and stable",
         {device("Bluetooth", "Trackpad", none, 1), device("Bluetooth", "magic mouse", none, 2),
          device("Bluetooth", "Keyboard", none, 3), device("Bluetooth", "Trackpad", none, 4)},
         {{"Keyboard", 3}, {"Trackpad", 1}, {"Trackpad", 4}, {"magic mouse", 2}}},
        {"names lose control and bidirectional characters",
         {device("Bluetooth", "Mo\u202Euse\x07", none, 5)},
         {{"Mouse", 5}}},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(
            sourceOf({{"AppleDeviceManagementHIDEventService", row.entries}}).bluetoothBatteries(),
            row.expected)
            << row.name;
    }
}

TEST(LocalInformationSourceTest, AddressesComeSortedByInterfaceThenAddress) {
    auto source = sourceOf({}, {{"wlan0", "fe80::1%wlan0"},
                                {"eth0", "192.168.1.20"},
                                {"wlan0", "10.0.0.5"},
                                {"eth\u200F0", "2001:db8::1"}});
    EXPECT_EQ(source.localAddresses(),
              (std::vector<LocalInterfaceAddress>{{"eth0", "192.168.1.20"},
                                                  {"eth0", "2001:db8::1"},
                                                  {"wlan0", "10.0.0.5"},
                                                  {"wlan0", "fe80::1%wlan0"}}));
}

// Builds a socket address in storage large enough for either family, zeroed so that the port and
// other unset fields are 0. Any family but AF_INET is treated as IPv6. The result of the
// conversion is not checked, so the text has to be a valid literal of that family.
sockaddr_storage inet(int family, const char *text) {
    sockaddr_storage storage{};
    if (family == AF_INET) {
        auto *address = reinterpret_cast<sockaddr_in *>(&storage);
        address->sin_family = AF_INET;
        inet_pton(AF_INET, text, &address->sin_addr);
    } else {
        auto *address = reinterpret_cast<sockaddr_in6 *>(&storage);
        address->sin6_family = AF_INET6;
        inet_pton(AF_INET6, text, &address->sin6_addr);
    }
    return storage;
}

TEST(LocalInformationSourceTest, TheMachinesDevicesAndInterfacesThroughItsReadings) {
    platform::FakeMachineTree tree;
    // Of the two device batteries, the one whose HID_ID starts with 0005 is expected in the
    // Bluetooth list, and the one starting with 0003 is not.
    tree.supply("hid-aa:bb:cc:dd:ee:ff-battery",
                {{"type", "Battery"},
                 {"scope", "Device"},
                 {"model_name", "Trackpad"},
                 {"capacity", "64"},
                 {"device/uevent", "DRIVER=hid-generic\nHID_ID=0005:0000004C:00000265\n"}});
    tree.supply("hid-usb-battery", {{"type", "Battery"},
                                    {"scope", "Device"},
                                    {"model_name", "Wired"},
                                    {"capacity", "50"},
                                    {"device/uevent", "HID_ID=0003:0000046D:0000C52B\n"}});
    // The machine's own battery has no device scope and must stay out of the Bluetooth list.
    tree.supply("BAT0", {{"type", "Battery"}, {"capacity", "80"}});
    tree.folder().write("sys/class/drm/card0/device/gpu_busy_percent", "12\n");
    tree.folder().write("sys/class/drm/card1/device/gpu_busy_percent", "57\n");
    // A connector of card1, not a card. If its folder were counted, the result would be 99 instead
    // of 57.
    tree.folder().write("sys/class/drm/card1-DP-1/device/gpu_busy_percent", "99\n");
    // A card without a busy figure must be passed over without spoiling the others.
    tree.folder().folder("sys/class/drm/card2/device");

    using Entry = platform::LinuxReadings::InterfaceEntry;
    auto options = tree.options();
    // Of the five entries, the loopback one, the one that is down and the one without an address
    // drop out. The two left are given with IPv6 first, so the expected order also proves the
    // sorting.
    options.listInterfaces = [] {
        return std::vector<Entry>{
            {.name = "lo", .up = true, .loopback = true, .address = inet(AF_INET, "127.0.0.1")},
            {.name = "eth1", .up = false, .address = inet(AF_INET, "10.1.1.1")},
            {.name = "eth0", .up = true, .address = inet(AF_INET6, "2001:db8::7")},
            {.name = "eth0", .up = true, .address = std::nullopt},
            {.name = "eth0", .up = true, .address = inet(AF_INET, "192.168.0.9")},
        };
    };
    platform::sim::VirtualTime time;
    platform::LinuxFiles files;
    // Made after the options are complete and after the loop and files it uses, which are then
    // also destroyed later than it.
    platform::LinuxReadings readings(files, time.mainLoop(), options);
    LocalInformationSource local = LocalInformationSource::over(readings);

    EXPECT_EQ(local.gpuPercent(), 57);
    EXPECT_EQ(local.bluetoothBatteries(), (std::vector<BluetoothBatteryReading>{{"Trackpad", 64}}));
    EXPECT_EQ(local.localAddresses(), (std::vector<LocalInterfaceAddress>{
                                          {"eth0", "192.168.0.9"}, {"eth0", "2001:db8::7"}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
