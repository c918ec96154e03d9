#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarrow {

// Drive types with the values the rest of the program knows them by.
enum class DriveType { Unknown = 0, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

// One mounted file system that a user would call a drive.
struct MountEntry {
    std::string mountPoint; // as the mount table gives it, "/" for the root
    std::string fsType;
    std::string source; // device or remote, as the mount table gives it
};

// The local machine as the local enumerators see it: its drives, their types and labels, and
// the user's documents folder. Everything is read afresh on every call. Tests point it at a
// recorded mount table and a home of their own, or override single probes.
class LocalSystem {
public:
    struct Sources {
        std::string mountInfo = "/proc/self/mountinfo";
        bool liveMountTable = true; // skip mount points that are not folders (file bind mounts)
        std::string home;           // $HOME
        std::string configHome;     // $XDG_CONFIG_HOME, or home/.config when empty
    };

    // Reads the mount table and home from this process's environment.
    static Sources SourcesFromEnvironment();

    explicit LocalSystem(Sources sources = SourcesFromEnvironment());
    virtual ~LocalSystem() = default;
    LocalSystem(const LocalSystem&) = delete;
    LocalSystem& operator=(const LocalSystem&) = delete;

    // The drives in mount-table order; a mount point mounted over is listed once, as the
    // file system now visible there.
    [[nodiscard]] virtual std::vector<MountEntry> Drives() const;

    // The type of a drive; reads /sys only for block devices.
    [[nodiscard]] virtual DriveType TypeOf(const MountEntry& drive) const;

    // The volume label of a drive, if it has one that fits bufferSize bytes with its
    // terminator.
    [[nodiscard]] virtual std::optional<std::string> VolumeLabel(const MountEntry& drive,
                                                                 size_t bufferSize) const;

    // The user's documents folder from user-dirs.dirs, with $HOME expanded; none when the file
    // or its XDG_DOCUMENTS_DIR entry is missing or empty.
    [[nodiscard]] virtual std::optional<std::string> DocumentsFolder() const;

    [[nodiscard]] const Sources& sources() const { return sources_; }

private:
    Sources sources_;
};

// Whether a mounted file system counts as a drive, and its type before looking at the device.
bool IsDriveMount(const MountEntry& entry);
DriveType DriveTypeOfFileSystem(const MountEntry& entry);

// The value of XDG_DOCUMENTS_DIR in the text of a user-dirs.dirs file, $HOME expanded.
std::optional<std::string> ParseDocumentsDir(const std::string& userDirs, const std::string& home);

} // namespace quarrow
