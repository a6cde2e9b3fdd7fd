/*
 * Turns the text of the kernel's mount table into entries and answers each question from them.
 * Listing the mount points and describing one both read the table afresh and parse it, so no
 * result is kept between calls and a table that cannot be read looks like one with no mounts.
 * Listing then filters by type and place, while describing follows the entry's device number into
 * the sys folder for its attributes and compares kernel names with the label links. Watching holds
 * its own descriptor on the table, and ejecting is passed on.
 */
#include "platform/linux/LinuxVolumes.h"

#include "platform/files/Files.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace moorlane::platform {

namespace {
namespace mount_table {

// Names are compared whole. The stated size must equal the number of names: a larger one would
// leave empty strings at the end, which would match an entry with an empty type.
constexpr std::array<std::string_view, 12> networkTypes = {"nfs",       "nfs4",  "cifs", "smb3",
                                                           "smbfs",     "ncpfs", "afs",  "ceph",
                                                           "glusterfs", "9p",    "coda", "davfs"};

constexpr std::array<std::string_view, 28> pseudoTypes = {
    "proc",       "sysfs",    "tmpfs",   "devtmpfs",    "devpts",      "cgroup",          "cgroup2",
    "securityfs", "debugfs",  "tracefs", "mqueue",      "hugetlbfs",   "pstore",          "bpf",
    "configfs",   "fusectl",  "autofs",  "binfmt_misc", "efivarfs",    "rpc_pipefs",      "nsfs",
    "ramfs",      "squashfs", "overlay", "selinuxfs",   "fuse.portal", "fuse.gvfsd-fuse", "nfsd"};

// Mounts below these are the system's own, never shown by a file viewer.
constexpr std::array<std::string_view, 6> hiddenPrefixes = {"/proc", "/sys",  "/dev",
                                                            "/run",  "/boot", "/snap"};

// Exact match only, which is why isListed tests the sshfs types by prefix in addition.
bool contains(auto &list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The character after the folder must be a slash, so "/run/media" is below "/run" but "/running"
// is not. The size test comes first and keeps that index inside the path.
bool isBelow(std::string_view path, std::string_view folder) {
    return path == folder ||
           (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// The table's escapes: a backslash and three octal digits stand for one byte.
std::string unescapeOctal(std::string_view field) {
    if (field.find('\\') == std::string_view::npos) {
        return std::string(field);
    }
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        // Three more characters must follow the backslash, or the digit tests would read past the
        // end. A backslash that starts no valid escape is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            if (octal(i + 1) && octal(i + 2) && octal(i + 3)) {
                // For "\040" this gives 0 * 64 + 4 * 8 + 0 = 32, a space. Three octal digits reach
                // 511, so values above 255 are not taken as a byte.
                const int value =
                    (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
                if (value <= 0xFF) {
                    out.push_back(static_cast<char>(value));
                    i += 3;
                    continue;
                }
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// udev's escapes in link names: "\xNN" stands for one byte.
std::string unescapeHex(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned value = 0;
        // from_chars must stop exactly behind the second digit, so both have to be hexadecimal:
        // "\x20" becomes a space, while "\x2g" stays as written.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::from_chars(name.data() + i + 2, name.data() + i + 4, value, 16).ptr ==
                name.data() + i + 4) {
            out.push_back(static_cast<char>(value));
            i += 3;
            continue;
        }
        out.push_back(name[i]);
    }
    return out;
}

// The line's fields into `out`, which keeps its storage from line to line.
void fields(std::string_view line, std::vector<std::string_view> &out) {
    out.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        // Without a further space find gives npos, and min turns that into the end of the line.
        // Runs of spaces add no empty field.
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) {
            out.push_back(line.substr(at, end - at));
        }
        at = end + 1;
    }
}

std::optional<std::string> realPath(const Path &path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    return std::string(resolved);
}

std::optional<std::string> linkTarget(const Path &path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    // readlink adds no terminating zero and cuts a long target silently, so a result that fills
    // the whole buffer counts as a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return std::nullopt;
    }
    return std::string(target, static_cast<std::size_t>(length));
}

// "../../sdb1" gives "sdb1"; a path without a slash is returned whole, and one ending in a slash
// gives an empty string.
std::string lastComponent(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace mount_table
} // namespace

using namespace mount_table;

LinuxVolumes::LinuxVolumes(Files &files, MainLoop *loop, std::shared_ptr<VolumeEjector> ejector)
    : LinuxVolumes(files, loop, std::move(ejector), Roots{}) {}

LinuxVolumes::LinuxVolumes(Files &files, MainLoop *loop, std::shared_ptr<VolumeEjector> ejector,
                           Roots roots)
    : files_(files), loop_(loop), ejector_(std::move(ejector)), roots_(std::move(roots)) {}

LinuxVolumes::~LinuxVolumes() = default;

std::vector<LinuxVolumes::MountEntry> LinuxVolumes::parseMountInfo(std::string_view table) {
    std::vector<MountEntry> entries;
    // These views point into `table` and are refilled for each line; the entries get their own
    // strings from unescapeOctal.
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at < table.size()) {
        const std::size_t end = std::min(table.find('\n', at), table.size());
        fields(table.substr(at, end - at), parts);
        at = end + 1;
        // id, parent, major:minor, root, mount point, options, optional fields, "-", type,
        // source, super options.
        const auto separator = std::find(parts.begin(), parts.end(), std::string_view("-"));
        // The number of optional fields varies, so type and source are found from the "-" and not
        // from the start. In "41 25 8:17 / /media/u/My\040Disk rw - ext4 /dev/sdb1 rw" it has
        // index 6, the lowest allowed, and two fields must follow it.
        if (parts.size() < 6 || separator == parts.end() || separator - parts.begin() < 6 ||
            parts.end() - separator < 3) {
            continue;
        }
        const std::string_view device = parts[2];
        const std::size_t colon = device.find(':');
        MountEntry entry;
        // The missing colon is tested first, because the pointers after it are built from its
        // position. Each number must be read up to its end, so "8:17x" drops the line.
        if (colon == std::string_view::npos ||
            std::from_chars(device.data(), device.data() + colon, entry.major).ptr !=
                device.data() + colon ||
            std::from_chars(device.data() + colon + 1, device.data() + device.size(), entry.minor)
                    .ptr != device.data() + device.size()) {
            continue;
        }
        entry.mountPoint = Path(unescapeOctal(parts[4]));
        entry.fileSystemType = unescapeOctal(separator[1]);
        entry.source = unescapeOctal(separator[2]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool LinuxVolumes::isListed(const MountEntry &entry) {
    const std::string_view point = entry.mountPoint.native();
    if (point == "/" || contains(networkTypes, entry.fileSystemType) ||
        entry.fileSystemType.starts_with("fuse.sshfs") ||
        contains(pseudoTypes, entry.fileSystemType)) {
        return false;
    }
    // Must come before the hidden prefixes: "/run/media/u/Disk" is also below "/run" and would be
    // left out there.
    if (isBelow(point, "/run/media") || isBelow(point, "/media") || isBelow(point, "/mnt")) {
        return true;
    }
    return std::none_of(hiddenPrefixes.begin(), hiddenPrefixes.end(),
                        [&](std::string_view prefix) { return isBelow(point, prefix); });
}

std::vector<LinuxVolumes::MountEntry> LinuxVolumes::readTable() {
    const Result<Bytes> bytes = files_.read(roots_.procRoot / "self" / "mountinfo", maxTableBytes);
    if (!bytes) {
        return {};
    }
    return parseMountInfo(
        std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
}

std::vector<Path> LinuxVolumes::localMountPoints() {
    std::vector<Path> points;
    for (MountEntry &entry : readTable()) {
        if (isListed(entry)) {
            points.push_back(std::move(entry.mountPoint));
        }
    }
    return points;
}

std::optional<VolumeFacts> LinuxVolumes::describe(const Path &mountPoint) {
    // Searches the whole table, not just the listed mounts, so "/" can be described too.
    const std::vector<MountEntry> table = readTable();
    // The last mount on a point is the one that shows there.
    const auto found = std::find_if(table.rbegin(), table.rend(), [&](const MountEntry &entry) {
        return entry.mountPoint.native() == mountPoint.native();
    });
    if (found == table.rend()) {
        return std::nullopt;
    }
    VolumeFacts facts;
    facts.rootFileSystem = mountPoint.native() == "/";
    facts.local = !contains(networkTypes, found->fileSystemType);
    const Path deviceLink = roots_.sysRoot / "dev" / "block" /
                            (std::to_string(found->major) + ":" + std::to_string(found->minor));
    const std::optional<std::string> device = realPath(deviceLink);
    // A file system without a block device has no such link. The facts then carry just the root
    // and local answers.
    if (!device) {
        return facts;
    }
    // An empty optional means the attribute could not be read, which differs from a readable "0"
    // and lets the caller try the parent folder.
    const auto removableIn = [&](const Path &folder) -> std::optional<bool> {
        const Result<Bytes> bytes = files_.read(folder / "removable", 16);
        if (!bytes || bytes->empty()) {
            return std::nullopt;
        }
        return (*bytes)[0] == '1';
    };
    // For 8:17 the link may resolve to ".../block/sdb/sdb1". The partition's folder has no such
    // attribute, so the disk's folder "sdb" above it is asked next; if neither answers, the volume
    // counts as not removable.
    std::optional<bool> removable = removableIn(*device);
    if (!removable) {
        removable = removableIn(Path(*device).parent_path());
    }
    facts.removable = removable.value_or(false);
    facts.ejectable = facts.removable;
    facts.internal = !*facts.removable && device->find("/usb") == std::string::npos;

    const std::string kernelName = lastComponent(*device);
    const Path labels = roots_.devRoot / "disk" / "by-label";
    if (const auto entries = files_.list(labels)) {
        for (const DirEntry &entry : *entries) {
            // The links are relative, such as "../../sdb1", so only their last part is compared
            // with the kernel's name. The first match wins.
            const std::optional<std::string> target = linkTarget(labels / entry.rawName);
            if (target && lastComponent(*target) == kernelName) {
                facts.localizedName = unescapeHex(entry.rawName);
                break;
            }
        }
    }
    return facts;
}

Subscription LinuxVolumes::watchMounts(std::function<void()> changed) {
    if (!loop_) {
        return {};
    }
    const Path table = roots_.procRoot / "self" / "mountinfo";
    const int fd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    // Shared, so that the closure below keeps the loop's subscription alive as long as the
    // returned one. It does not capture this object.
    auto watch = std::make_shared<Subscription>();
    try {
        // The kernel reports each change once, at the next poll after it: nothing to drain.
        *watch = loop_->watchPriority(fd, std::move(changed));
    } catch (...) {
        ::close(fd);
        return {};
    }
    return Subscription([watch, fd] {
        // The loop must stop watching before the descriptor is closed; otherwise it could poll a
        // number that has already been given to another file.
        watch->reset();
        ::close(fd);
    });
}

void LinuxVolumes::eject(const Path &mountPoint, Completion completion) {
    // Without an ejector the completion runs before eject returns, with the message as its error;
    // an empty completion is allowed here.
    if (!ejector_) {
        if (completion) {
            completion(std::string("Ejecting is not available"));
        }
        return;
    }
    ejector_->eject(mountPoint, std::move(completion));
}

} // namespace moorlane::platform
