// The mounted volumes from fake /proc, /sys and /dev trees: the mount table's escapes and
// malformed lines, which mounts are listed, each volume's facts from its block device and label,
// and the live table's change notice on the main loop.
#include "platform/linux/LinuxVolumes.h"

#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxMainLoop.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Makes one line of the mount table. The device is "major:minor", and the point must already be
// escaped as the kernel does it, with \040 for a space. The shared:1 before the dash is an
// optional field that the parser has to step over. The default source matters: the label "My
// Stick" below links to sdb1, so another default would lose that name.
std::string line(const std::string &device, const std::string &point, const std::string &type,
                 const std::string &source = "/dev/sdb1") {
    return "36 25 " + device + " / " + point + " rw,nosuid shared:1 - " + type + " " + source +
           " rw\n";
}

TEST(LinuxVolumesTable, DecodesEscapesKeepsRawBytesAndSkipsMalformedLines) {
    // Three of the six lines survive. Dropped are the one without fields, the one that ends before
    // its source, and the one whose minor number is "x". The last line is kept although it has no
    // optional field and no newline. Escapes are octal: \040 is 32, a space, \351 is 233, the byte
    // e9, and \134 is 92, a backslash.
    const std::string table = line("8:17", "/media/My\\040Disk", "vfat") +
                              "garbage without fields\n" + "37 25 8:18 / /media/x rw - ext4\n" +
                              line("8:19", "/media/caf\\351", "ext4", "/dev/sd\\134b") +
                              "38 25 8:x / /media/bad rw - ext4 /dev/sdc rw\n" +
                              "39 25 0:5 / /proc rw - proc proc rw";
    const auto entries = LinuxVolumes::parseMountInfo(table);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].mountPoint.native(), "/media/My Disk");
    EXPECT_EQ(entries[0].major, 8u);
    EXPECT_EQ(entries[0].minor, 17u);
    EXPECT_EQ(entries[0].fileSystemType, "vfat");
    // Not UTF-8: the byte stays as it is, so the path still names the mount.
    EXPECT_EQ(entries[1].mountPoint.native(), std::string("/media/caf\xe9"));
    EXPECT_EQ(entries[1].source, "/dev/sd\\b");
    EXPECT_EQ(entries[2].mountPoint.native(), "/proc");
}

TEST(LinuxVolumesTable, ListsOnlyLocalBrowsableMountsOtherThanRoot) {
    struct Case {
        const char *point;
        const char *type;
        bool listed;
    };
    // Neither the place nor the type decides alone. A vfat mount is listed at /media/usb but not
    // at /boot/efi, and ext4 is refused at /run/lock, while a tmpfs is refused even under /media.
    // /run/media is the exception to the refusal of /run.
    const Case cases[] = {
        {"/", "ext4", false},
        {"/proc", "proc", false},
        {"/media/usb", "vfat", true},
        {"/run/media/me/Stick", "exfat", true},
        {"/run/user/1000", "tmpfs", false},
        {"/run/lock", "ext4", false},
        {"/mnt/share", "nfs4", false},
        {"/mnt/smb", "cifs", false},
        {"/home/me/remote", "fuse.sshfs", false},
        {"/boot/efi", "vfat", false},
        {"/data", "xfs", true},
        {"/sys/fs/cgroup", "cgroup2", false},
        {"/media/tmp", "tmpfs", false},
        {"/snap/core/1", "squashfs", false},
    };
    for (const Case &c : cases) {
        // Only the point and the type are filled in, so the answer must not depend on the device
        // numbers or the source.
        const LinuxVolumes::MountEntry entry{.mountPoint = c.point, .fileSystemType = c.type};
        EXPECT_EQ(LinuxVolumes::isListed(entry), c.listed) << c.point << " " << c.type;
    }
}

// A volume's facts are found in steps that this tree has to keep consistent: the mount table gives
// a device number, the link of that number under sys/dev/block leads to the partition's folder,
// and a link under by-label names the same partition. A new volume needs the same number in both
// places.
struct FakeVolumeTree {
    TemporaryFolder root;
    LinuxFiles files;

    FakeVolumeTree() {
        root.write("proc/self/mountinfo", line("8:0", "/", "ext4", "/dev/sda") +
                                              line("8:17", "/media/USB\\040Key", "vfat") +
                                              line("8:33", "/media/card", "exfat", "/dev/sdc1") +
                                              line("8:2", "/data", "ext4", "/dev/sda2") +
                                              line("8:49", "/media/stick", "vfat", "/dev/sdd1") +
                                              line("0:40", "/mnt/share", "nfs4", "server:/share"));
        // A removable disk whose partition has no attribute of its own, on a USB path.
        root.folder("sys/devices/pci0/usb1/1-1/block/sdb/sdb1");
        // The attribute sits on the disk only, so the answer for sdb1 has to come from the folder
        // above it.
        root.write("sys/devices/pci0/usb1/1-1/block/sdb/removable", "1\n");
        root.link("sys/dev/block/8:17", "../../devices/pci0/usb1/1-1/block/sdb/sdb1");
        // A card reader's partition, removable itself.
        root.folder("sys/devices/pci0/mmc/block/sdc/sdc1");
        // Nothing in this path says USB, so the removable flag alone has to make the card not
        // internal.
        root.write("sys/devices/pci0/mmc/block/sdc/sdc1/removable", "1\n");
        root.link("sys/dev/block/8:33", "../../devices/pci0/mmc/block/sdc/sdc1");
        // An internal disk.
        root.folder("sys/devices/pci0/ata1/block/sda/sda2");
        root.write("sys/devices/pci0/ata1/block/sda/removable", "0\n");
        root.link("sys/dev/block/8:2", "../../devices/pci0/ata1/block/sda/sda2");
        // A fixed disk on USB: not removable, not internal.
        root.folder("sys/devices/pci0/usb2/2-1/block/sdd/sdd1");
        // The reverse of the card: the flag is 0, and only the USB part of the path keeps the disk
        // from counting as internal.
        root.write("sys/devices/pci0/usb2/2-1/block/sdd/removable", "0\n");
        root.link("sys/dev/block/8:49", "../../devices/pci0/usb2/2-1/block/sdd/sdd1");
        root.folder("dev/disk/by-label");
        // Label links escape in hexadecimal, unlike the mount table's octal: \x20 is the space in
        // "My Stick". The tree has no dev/sdb1, so the link must be matched by where it points,
        // without the target being there.
        root.link("dev/disk/by-label/My\\x20Stick", "../../sdb1");
        root.link("dev/disk/by-label/SYSTEM", "../../sda2");
    }

    LinuxVolumes volumes() {
        return LinuxVolumes(
            files, nullptr, nullptr,
            {.procRoot = root / "proc", .sysRoot = root / "sys", .devRoot = root / "dev"});
    }
};

TEST(LinuxVolumesFacts, ListsInMountOrderAndDescribesFromDeviceAndLabel) {
    FakeVolumeTree tree;
    LinuxVolumes volumes = tree.volumes();
    // The order is that of the table, neither by name nor by device number: 8:17, 8:33, 8:2, 8:49.
    // The root and the network share are in the table but not in the list.
    const std::vector<Path> points = volumes.localMountPoints();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].native(), "/media/USB Key");
    EXPECT_EQ(points[1].native(), "/media/card");
    EXPECT_EQ(points[2].native(), "/data");
    EXPECT_EQ(points[3].native(), "/media/stick");

    const auto usb = volumes.describe("/media/USB Key");
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->removable, true);
    EXPECT_EQ(usb->ejectable, true);
    EXPECT_EQ(usb->internal, false);
    EXPECT_EQ(usb->local, true);
    EXPECT_EQ(usb->rootFileSystem, false);
    // The name comes from the label, not from the last part of the mount point, which is "USB
    // Key".
    EXPECT_EQ(usb->localizedName, "My Stick");

    const auto card = volumes.describe("/media/card");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->removable, true);
    EXPECT_EQ(card->internal, false);
    EXPECT_EQ(card->localizedName, std::nullopt);

    const auto data = volumes.describe("/data");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->removable, false);
    EXPECT_EQ(data->internal, true);
    EXPECT_EQ(data->localizedName, "SYSTEM");

    const auto stick = volumes.describe("/media/stick");
    ASSERT_TRUE(stick);
    EXPECT_EQ(stick->removable, false);
    EXPECT_EQ(stick->internal, false);

    // A mount that is not listed can still be described. Having no block device, the share leaves
    // removable unset instead of claiming false.
    const auto share = volumes.describe("/mnt/share");
    ASSERT_TRUE(share);
    EXPECT_EQ(share->local, false);
    EXPECT_EQ(share->removable, std::nullopt);

    EXPECT_EQ(volumes.describe("/media/not-mounted"), std::nullopt);
}

TEST(LinuxVolumesFacts, MissingTableListsNothingAndEjectWithoutEjectorFails) {
    TemporaryFolder empty;
    LinuxFiles files;
    LinuxVolumes volumes(files, nullptr, nullptr, {.procRoot = empty / "proc"});
    EXPECT_TRUE(volumes.localMountPoints().empty());
    EXPECT_FALSE(volumes.watchMounts([] {}).active());
    std::optional<std::string> error;
    // The error is looked at right after the call, so without an ejector the callback has to run
    // before eject returns.
    volumes.eject("/media/x", [&](std::optional<std::string> e) { error = e; });
    EXPECT_TRUE(error);
}

TEST(LinuxVolumesWatch, TheLiveTableCanBeWatchedOnTheMainLoop) {
    LinuxFiles files;
    LinuxMainLoop loop;
    LinuxVolumes volumes(files, &loop, nullptr);
    // The kernel's table: no mount changes here, only that the loop takes its notice.
    const Subscription watch = volumes.watchMounts([] {});
    EXPECT_TRUE(watch.active());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
