/*
 * Lists the machine's drives from a mount table read through libmount, tells each drive's type
 * from its file system and, for a block device, from sysfs, finds volume labels through
 * /dev/disk/by-label links or libblkid, and reads the documents folder from user-dirs.dirs. Drives
 * filters the parsed mount entries with IsDriveMount and drops mount points that a later entry
 * covers; TypeOf and VolumeLabel take the entries Drives gives. Every path and environment value
 * comes from the Sources held in the object.
 */
#include "platform/LocalSystem.h"

#include "platform/LocalSystemLibraries.h"
#include "platform/RegularFile.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/stat.h>

namespace quarrow {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// True when path is folder or lies below it.
bool IsUnder(std::string_view path, std::string_view folder) {
    // The '/' check keeps a sibling out: "/procfs" starts with "/proc" but is not under it, while
    // "/proc/1" is.
    return path == folder ||
           (StartsWith(path, folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// Built once, on first use, and shared by every later call; these types count as drives and as
// Remote.
const std::set<std::string_view>& NetworkFileSystems() {
    static const std::set<std::string_view> types = {
        "nfs", "nfs4", "cifs", "smb3",        "smbfs", "fuse.sshfs",
        "9p",  "afs",  "ceph", "fuse.rclone", "davfs", "fuse.davfs2"};
    return types;
}

// File systems that never stand for a disk, even when their source looks like a device.
const std::set<std::string_view>& PseudoFileSystems() {
    static const std::set<std::string_view> types = {
        "proc",        "sysfs",           "cgroup",     "cgroup2",
        "devpts",      "devtmpfs",        "mqueue",     "debugfs",
        "tracefs",     "securityfs",      "pstore",     "bpf",
        "configfs",    "fusectl",         "hugetlbfs",  "autofs",
        "binfmt_misc", "efivarfs",        "rpc_pipefs", "nsfs",
        "selinuxfs",   "squashfs",        "overlay",    "nfsd",
        "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs"};
    return types;
}

bool IsRamFileSystem(std::string_view type) {
    return type == "tmpfs" || type == "ramfs";
}
bool IsCdFileSystem(std::string_view type) {
    return type == "iso9660" || type == "udf";
}
bool IsBlockDevice(const MountEntry& entry) {
    return StartsWith(entry.source, "/dev/");
}

// Falls back to the path as given when it cannot be resolved, so callers go on with the unresolved
// name instead of failing.
std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

// An empty string when the file cannot be opened or is empty; the line end is not included.
std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The /dev/disk/by-* links escape unusual bytes as \xHH.
std::string DecodeUdevName(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A sequence is decoded only when strtol reads both characters after \x as one hex number;
        // otherwise the backslash is copied as it is.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const std::string hex(text.substr(i + 2, 2));
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                out += static_cast<char>(value);
                // Together with the loop's ++i, this moves past all four bytes of the sequence.
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Looks for a by-label link whose resolved target equals device, which callers pass already
// resolved; the decoded link name is the label. None when the folder cannot be opened or no link
// matches.
std::optional<std::string> LabelFromByLabelLinks(const std::string& device) {
    const std::string folder = "/dev/disk/by-label";
    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
    if (!dir)
        return std::nullopt;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        if (RealPath(folder + "/" + entry->d_name) == device)
            return DecodeUdevName(entry->d_name);
    }
    return std::nullopt;
}

} // namespace

// An unset variable leaves its field empty; mountInfo and liveMountTable keep their defaults.
LocalSystem::Sources LocalSystem::SourcesFromEnvironment() {
    Sources sources;
    if (const char* home = std::getenv("HOME"))
        sources.home = home;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"))
        sources.configHome = config;
    return sources;
}

LocalSystem::LocalSystem(Sources sources) : sources_(std::move(sources)) {
}

bool IsDriveMount(const MountEntry& entry) {
    const std::string_view point = entry.mountPoint;
    const std::string_view type = entry.fsType;
    if (point == "/")
        return true;
    if (IsUnder(point, "/proc") || IsUnder(point, "/sys") || IsUnder(point, "/dev"))
        return false;
    // Checked before the block-device test, so a squashfs or overlay whose source is a /dev/ path
    // is still no drive.
    if (PseudoFileSystems().contains(type))
        return false;
    if (NetworkFileSystems().contains(type) || IsCdFileSystem(type))
        return true;
    // A RAM file system counts outside /run and under /run/media: tmpfs at /tmp counts, at
    // /run/user/1000 it does not.
    if (IsRamFileSystem(type))
        return !IsUnder(point, "/run") || IsUnder(point, "/run/media");
    return IsBlockDevice(entry);
}

// Decides by file system type alone; every type not named here, block devices included, is Fixed
// until TypeOf looks at the device.
DriveType DriveTypeOfFileSystem(const MountEntry& entry) {
    if (NetworkFileSystems().contains(entry.fsType))
        return DriveType::Remote;
    if (IsRamFileSystem(entry.fsType))
        return DriveType::RamDisk;
    if (IsCdFileSystem(entry.fsType))
        return DriveType::CdRom;
    return DriveType::Fixed;
}

std::vector<MountEntry> LocalSystem::Drives() const {
    std::vector<MountEntry> mounts;
    // Without libmount the list is empty rather than an error, as it is when the table cannot be
    // read.
    const MountLibrary* mount = LoadMountLibrary();
    if (mount == nullptr)
        return mounts;
    std::unique_ptr<libmnt_table, decltype(mount->unrefTable)> table(mount->newTable(),
                                                                     mount->unrefTable);
    if (!table || mount->tableParseFile(table.get(), sources_.mountInfo.c_str()) != 0)
        return mounts;
    std::unique_ptr<libmnt_iter, decltype(mount->freeIter)> iter(mount->newIter(MNT_ITER_FORWARD),
                                                                 mount->freeIter);
    libmnt_fs* fs = nullptr;
    while (iter && mount->tableNextFs(table.get(), iter.get(), &fs) == 0) {
        const char* target = mount->fsGetTarget(fs);
        const char* type = mount->fsGetFstype(fs);
        const char* source = mount->fsGetSource(fs);
        // Entries without a target are skipped; a missing type or source becomes "" so no string
        // is built from null.
        if (target != nullptr)
            mounts.push_back({target, type ? type : "", source ? source : ""});
    }
    // A mount point mounted over shows only its last file system, which may be no drive.
    std::vector<MountEntry> drives;
    // With tmpfs and then ext4 mounted at /mnt, the tmpfs entry is hidden by the later one and
    // only the ext4 entry is tested.
    for (size_t i = 0; i < mounts.size(); ++i) {
        bool hidden = false;
        for (size_t j = i + 1; j < mounts.size() && !hidden; ++j)
            hidden = mounts[j].mountPoint == mounts[i].mountPoint;
        if (hidden || !IsDriveMount(mounts[i]))
            continue;
        // Only for a live table: the mount points of a recorded table need not exist on this
        // machine.
        if (sources_.liveMountTable) {
            struct stat info {};
            if (::stat(mounts[i].mountPoint.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                continue;
        }
        drives.push_back(mounts[i]);
    }
    return drives;
}

DriveType LocalSystem::TypeOf(const MountEntry& drive) const {
    const DriveType type = DriveTypeOfFileSystem(drive);
    // Network, RAM and CD types are final; a Fixed type is looked at further only when the source
    // is a /dev/ path.
    if (type != DriveType::Fixed || !IsBlockDevice(drive))
        return type;
    // A partition's removable flag sits on its whole disk, one folder up in sysfs.
    const std::string device = RealPath(drive.source);
    // After RealPath a link such as one under /dev/disk/by-uuid becomes /dev/sda1, whose last
    // component sda1 names it in sysfs.
    const std::string name = device.substr(device.rfind('/') + 1);
    std::string sysfs = RealPath("/sys/class/block/" + name);
    struct stat info {};
    // For a partition, /sys/class/block/sda1 resolves into its disk's folder, such as
    // .../block/sda/sda1, and holds a partition file; cutting the last component leaves
    // .../block/sda, whose removable flag is read.
    if (::stat((sysfs + "/partition").c_str(), &info) == 0)
        sysfs = sysfs.substr(0, sysfs.rfind('/'));
    // Any value but "1", an unreadable file included, counts as Fixed.
    return ReadFirstLine(sysfs + "/removable") == "1" ? DriveType::Removable : DriveType::Fixed;
}

std::optional<std::string> LocalSystem::VolumeLabel(const MountEntry& drive,
                                                    size_t bufferSize) const {
    if (!IsBlockDevice(drive))
        return std::nullopt;
    const std::string device = RealPath(drive.source);
    std::optional<std::string> label = LabelFromByLabelLinks(device);
    // libblkid is asked only when no by-label link matched; without libblkid the label stays
    // absent.
    if (const BlkidLibrary* blkid = LoadBlkidLibrary(); !label && blkid != nullptr) {
        std::unique_ptr<char, decltype(&std::free)> value(
            blkid->getTagValue(nullptr, "LABEL", device.c_str()), &std::free);
        if (value)
            label = std::string(value.get());
    }
    // An empty label counts as none, and the label must fit with its terminator: "DATA" needs 5
    // bytes, so a bufferSize of 4 gives none.
    if (!label || label->empty() || label->size() + 1 > bufferSize)
        return std::nullopt;
    return label;
}

// Takes each non-comment line starting, after blanks, with XDG_DOCUMENTS_DIR=, strips the quotes,
// drops each backslash before the byte it escapes, expands a leading $HOME and puts home before a
// relative value: with home /home/a, both "$HOME/Docs" and Docs give /home/a/Docs.
std::optional<std::string> ParseDocumentsDir(const std::string& userDirs, const std::string& home) {
    std::istringstream lines(userDirs);
    std::string line;
    std::optional<std::string> found;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const std::string_view key = "XDG_DOCUMENTS_DIR=";
        if (line.compare(start, key.size(), key) != 0)
            continue;
        std::string_view raw = std::string_view(line).substr(start + key.size());
        if (!raw.empty() && raw.front() == '"') {
            raw.remove_prefix(1);
            // The last quote on the line closes the value; with no closing quote the rest of the
            // line is taken.
            const size_t close = raw.rfind('"');
            raw = raw.substr(0, close == std::string_view::npos ? raw.size() : close);
        }
        std::string value;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size())
                ++i;
            value += raw[i];
        }
        // "$HOME" is five bytes, so substr(5) keeps the "/..." that follows, or nothing.
        if (value == "$HOME" || value.starts_with("$HOME/"))
            value = home + value.substr(5);
        else if (!value.empty() && value.front() != '/')
            value = home + "/" + value;
        found = value; // the last assignment wins, as in a shell
    }
    // Pointing the entry at the home folder itself is how the format turns it off.
    if (!found || found->empty() || *found == home || *found == home + "/")
        return std::nullopt;
    return found;
}

std::optional<std::string> LocalSystem::DocumentsFolder() const {
    const std::string configHome =
        sources_.configHome.empty() ? sources_.home + "/.config" : sources_.configHome;
    // A FIFO or a device in its place must not stall every listing of the Desktop.
    std::string text;
    std::string reason;
    // Any failure to read the file, with 64 KiB as the limit passed, means no documents folder;
    // the reason is not used.
    if (!ReadRegularFile(configHome + "/user-dirs.dirs", 64 * 1024, text, reason))
        return std::nullopt;
    return ParseDocumentsDir(text, sources_.home);
}

} // namespace quarrow
